#include "io/dxf_read/small_passes.hpp"

#include <algorithm>

#include "base/strings.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/text_snapshots.hpp"

namespace ovik::io {

namespace {

// The dimension block a proxy's kept groups name, or empty.
std::string_view proxy_dimension_block(const std::vector<doc::DxfGroup>& groups) {
  std::size_t i = 0;
  while (i < groups.size() && !(groups[i].code == 100 && groups[i].value == "AcDbDimension")) ++i;
  for (++i; i < groups.size() && groups[i].code != 100; ++i)
    if (groups[i].code == 2) return groups[i].value;
  return {};
}

doc::Entity dimension_block_reference(const doc::Block& block) {
  doc::Insert insert;
  insert.block = block.name;
  insert.insert = block.base;
  doc::Entity e = doc::entity_from_kind(doc::make_kind(std::move(insert)));
  e.common = doc::entity_common_default();
  e.common.layer = "0";
  e.common.linetype = "ByBlock";
  e.common.plotStyle = "ByBlock";
  e.common.color = colour::ByBlock{};
  e.common.lineweight = doc::LineweightByBlock{};
  e.common.transparency = doc::TransparencyByBlock{};
  return e;
}

void apply_pairs(doc::EntityStore& store, std::vector<std::pair<doc::Handle, doc::Entity>> pairs) {
  for (auto& [handle, graphics] : pairs) set_proxy_graphics(store, handle, std::move(graphics));
}

doc::EntityStore& layout_store(doc::Drawing& d, std::size_t i) { return d.layouts.records_mut()[i].entities; }

}  // namespace

std::vector<std::pair<doc::Handle, doc::Entity>> proxy_dimension_graphics(const doc::EntityStore& store,
                                                                          const doc::Drawing& d) {
  std::vector<std::pair<doc::Handle, doc::Entity>> out;
  for (const doc::Entity* kept : doc::store_entities_of_kinds(store, {doc::KindIndex::Unknown})) {
    const doc::Entity& e = *kept;
    const auto* proxy = doc::kind_if<doc::Unknown>(e.kind);
    const std::string_view name = proxy_dimension_block(proxy->tags);
    if (name.empty()) continue;
    const doc::Block* block = d.blocks.find(name);
    if (!block || block->entities.empty()) continue;
    out.emplace_back(e.handle, dimension_block_reference(*block));
  }
  return out;
}

bool set_proxy_graphics(doc::EntityStore& store, doc::Handle handle, doc::Entity graphics) {
  doc::Entity* e = doc::store_get_mut(store, handle);
  if (!e) return false;
  if (auto* proxy = doc::kind_if<doc::Unknown>(e->kind)) {
    proxy->graphics.clear();
    proxy->graphics.push_back(std::move(graphics));
  }
  return true;
}

void apply_proxy_dimension_graphics(doc::Drawing& d) {
  apply_pairs(d.model_space, proxy_dimension_graphics(d.model_space, d));
  for (std::size_t i = 0; i < d.layouts.size(); ++i) {
    auto pairs = proxy_dimension_graphics(d.layouts.records()[i].entities, d);
    if (!pairs.empty()) apply_pairs(layout_store(d, i), std::move(pairs));
  }
  std::vector<std::pair<std::string, std::vector<std::pair<doc::Handle, doc::Entity>>>> by_block;
  for (const auto& [name, block] : d.blocks) {
    auto pairs = proxy_dimension_graphics(block->entities, d);
    if (!pairs.empty()) by_block.emplace_back(name, std::move(pairs));
  }
  for (auto& [name, pairs] : by_block)
    if (doc::Block* block = d.blocks.block_mut(name)) apply_pairs(block->entities, std::move(pairs));
}

std::vector<doc::Entity> layout_viewports(const doc::EntityStore& store) {
  std::vector<doc::Entity> out;
  for (const doc::Entity* e : doc::store_entities_of_kinds(store, {doc::KindIndex::Viewport})) out.push_back(*e);
  return out;
}

void number_paper_viewports(doc::Drawing& d, const std::unordered_set<std::size_t>& skipped) {
  for (std::size_t i = 0; i < d.layouts.size(); ++i) {
    if (skipped.contains(i)) continue;
    std::vector<doc::Entity> viewports = layout_viewports(d.layouts.records()[i].entities);
    if (viewports.empty()) continue;
    const auto id = [](doc::Entity& e) -> std::uint32_t& { return doc::kind_if<doc::Viewport>(e.kind)->id; };
    std::vector<doc::Entity*> changed;
    if (std::all_of(viewports.begin(), viewports.end(), [&](doc::Entity& e) { return id(e) == 0; })) {
      std::uint32_t next = 1;
      for (auto& v : viewports) {
        id(v) = next++;
        changed.push_back(&v);
      }
    } else if (id(viewports.front()) == 0 &&
               std::none_of(viewports.begin(), viewports.end(), [&](doc::Entity& e) { return id(e) == 1; })) {
      id(viewports.front()) = 1;
      changed.push_back(&viewports.front());
    }
    if (changed.empty()) continue;
    doc::EntityStore& store = layout_store(d, i);
    for (doc::Entity* v : changed) (void)doc::store_replace(store, std::move(*v));
  }
}

std::vector<doc::Handle> mline_handles(const doc::EntityStore& store) {
  std::vector<doc::Handle> out;
  for (const doc::Entity* e : doc::store_entities_of_kinds(store, {doc::KindIndex::MLine})) out.push_back(e->handle);
  return out;
}

bool apply_mline_style(doc::EntityStore& store, doc::Handle handle, const MLineStyleMap& styles) {
  const doc::Entity* found = doc::store_find(store, handle);
  if (!found) return false;
  const auto* m = doc::kind_if<doc::MLine>(found->kind);
  if (!m) return true;
  const auto it = styles.find(base::to_ascii_upper(m->style));
  if (it == styles.end() || it->second->elements.size() != m->def.elements.size() || m->def == *it->second) return true;
  doc::Entity* e = doc::store_get_mut(store, handle);
  doc::kind_if<doc::MLine>(e->kind)->def = *it->second;
  return true;
}

void refresh_mline_styles(doc::EntityStore& store, const MLineStyleMap& styles) {
  for (const doc::Handle h : mline_handles(store)) apply_mline_style(store, h, styles);
}

void refresh_drawing_mlines(doc::Drawing& d) {
  if (d.mline_styles.empty()) return;
  MLineStyleMap styles;
  for (const auto& s : d.mline_styles) styles.insert_or_assign(base::to_ascii_upper(s.name), &s);
  refresh_mline_styles(d.model_space, styles);
  for (std::size_t i = 0; i < d.layouts.size(); ++i)
    if (!mline_handles(d.layouts.records()[i].entities).empty()) refresh_mline_styles(layout_store(d, i), styles);
  std::vector<std::string> names;
  for (const auto& [name, block] : d.blocks)
    if (!mline_handles(block->entities).empty()) names.push_back(name);
  for (const auto& name : names)
    if (doc::Block* block = d.blocks.block_mut(name)) refresh_mline_styles(block->entities, styles);
}

void rebuild_text_snapshots(doc::Drawing& d) {
  doc::TextSnapshotMap map;
  const doc::TextStyle standard = doc::standard_text_style();
  const auto snapshot = [&](const doc::Text& t) {
    const doc::TextStyle* style = doc::find_text_style(d.text_styles, t.style);
    return doc::TextSnapshot{t, style ? *style : standard};
  };
  const auto selected = [](const doc::Text& t) {
    return t.halign == doc::HAlign::Aligned || t.halign == doc::HAlign::Fit;
  };
  const auto visit = [&](const doc::EntityStore& store) {
    for (const doc::Entity* found :
         doc::store_entities_of_kinds(store, {doc::KindIndex::Text, doc::KindIndex::AttDef, doc::KindIndex::Insert})) {
      const doc::Entity& e = *found;
      std::vector<const doc::Text*> records;
      if (const auto* t = doc::kind_if<doc::Text>(e.kind)) records.push_back(t);
      else if (const auto* a = doc::kind_if<doc::AttDef>(e.kind)) records.push_back(&a->text);
      else if (const auto* r = doc::kind_if<doc::Insert>(e.kind))
        for (const auto& attribute : r->attribs) records.push_back(&attribute.text);
      if (std::none_of(records.begin(), records.end(), [&](const doc::Text* t) { return selected(*t); })) continue;
      std::vector<doc::TextSnapshot> list;
      list.reserve(records.size());
      for (const doc::Text* t : records) list.push_back(snapshot(*t));
      map.insert_or_assign(e.handle, std::move(list));
    }
  };
  visit(d.model_space);
  for (const auto& layout : d.layouts.records()) visit(layout.entities);
  for (const auto& [name, block] : d.blocks) visit(block->entities);
  d.text_snapshots = map.empty() ? nullptr : std::make_shared<const doc::TextSnapshotMap>(std::move(map));
}

}  // namespace ovik::io
