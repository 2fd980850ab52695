// The symbols of attached external references are the other file's, not this drawing's: a save
// leaves out bar-named blocks and styles and writes reference blocks without their contents.
// A bar-named block or style that a written entity still uses stays, so that no written record
// names a block or style the file lacks.

#include <unordered_set>

#include "base/strings.hpp"
#include "doc/kinds/all.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {

namespace {

bool has_bar(std::string_view name) noexcept { return name.find('|') != std::string_view::npos; }

// Lower-cased (ASCII) names of the blocks and styles that written entities use.
struct UsedNames {
  std::unordered_set<std::string> blocks;
  std::unordered_set<std::string> text_styles;
  std::unordered_set<std::string> dim_styles;
  std::unordered_set<std::string> mleader_styles;
  std::unordered_set<std::string> table_styles;
};

void note(std::unordered_set<std::string>& set, std::string_view name) {
  if (has_bar(name)) set.insert(base::to_ascii_lower(name));
}

void collect_insert(UsedNames& used, const doc::Insert& insert) {
  note(used.blocks, insert.block);
  for (const auto& a : insert.attribs) note(used.text_styles, a.text.style);
}

void collect_used(UsedNames& used, const doc::EntityStore& store) {
  for (const doc::Entity& e : store) {
    if (const auto* insert = doc::kind_if<doc::Insert>(e.kind)) collect_insert(used, *insert);
    else if (const auto* text = doc::kind_if<doc::Text>(e.kind)) note(used.text_styles, text->style);
    else if (const auto* mtext = doc::kind_if<doc::MText>(e.kind)) note(used.text_styles, mtext->style);
    else if (const auto* attdef = doc::kind_if<doc::AttDef>(e.kind)) note(used.text_styles, attdef->text.style);
    else if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind)) note(used.dim_styles, dim->style);
    else if (const auto* leader = doc::kind_if<doc::MLeader>(e.kind)) {
      note(used.mleader_styles, leader->style);
      for (const auto& b : leader->blocks) collect_insert(used, b);
    } else if (const auto* table = doc::kind_if<doc::Table>(e.kind)) note(used.table_styles, table->style);
  }
}

bool needs_change(const doc::Drawing& d) {
  for (const auto& [name, block] : d.blocks)
    if (has_bar(name) || (block && block->xrefPath)) return true;
  const auto any_bar = [](const auto& records) {
    for (const auto& r : records)
      if (has_bar(r.name)) return true;
    return false;
  };
  return any_bar(d.linetypes.records()) || any_bar(d.text_styles.records()) || any_bar(d.dim_styles.records()) ||
         any_bar(d.mleader_styles) || any_bar(d.table_styles);
}

template <class Records>
void remove_unused_bar_names(Records& records, const std::unordered_set<std::string>& used) {
  std::erase_if(records, [&](const auto& r) { return has_bar(r.name) && !used.contains(base::to_ascii_lower(r.name)); });
}

}  // namespace

std::optional<doc::Drawing> strip_xref_dependent_symbols(const doc::Drawing& d) {
  if (!needs_change(d)) return std::nullopt;
  doc::Drawing out = d;

  // What the written entities use: model space, the layouts, then every block that is written
  // with its contents (not a reference block, not a bar-named block unless something written
  // uses it, which may in turn use others).
  UsedNames used;
  collect_used(used, out.model_space);
  for (const auto& layout : out.layouts.records()) collect_used(used, layout.entities);
  std::unordered_set<std::string> scanned;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [name, block] : out.blocks) {
      if (!block || block->xrefPath) continue;
      const std::string key = base::to_ascii_lower(name);
      if (has_bar(name) && !used.blocks.contains(key)) continue;
      if (!scanned.insert(key).second) continue;
      collect_used(used, block->entities);
      grew = true;
    }
  }

  std::vector<std::string> removed;
  for (const auto& [name, block] : out.blocks)
    if (has_bar(name) && !used.blocks.contains(base::to_ascii_lower(name))) removed.push_back(name);
  for (const auto& name : removed) out.blocks.erase(name);
  std::vector<std::string> references;
  for (const auto& [name, block] : out.blocks)
    if (block && block->xrefPath && !block->entities.empty()) references.push_back(name);
  for (const auto& name : references)
    if (doc::Block* block = out.blocks.block_mut(name)) block->entities = doc::EntityStore{};

  std::unordered_set<std::string> layer_linetypes;
  for (const auto& layer : out.layers.records()) layer_linetypes.insert(base::to_ascii_lower(layer.linetype));
  remove_unused_bar_names(out.linetypes.records_mut(), layer_linetypes);
  remove_unused_bar_names(out.text_styles.records_mut(), used.text_styles);
  remove_unused_bar_names(out.dim_styles.records_mut(), used.dim_styles);
  remove_unused_bar_names(out.mleader_styles, used.mleader_styles);
  remove_unused_bar_names(out.table_styles, used.table_styles);
  return out;
}

}  // namespace ovik::io
