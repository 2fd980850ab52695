#include "io/dxf_write/generated_blocks.hpp"

#include <algorithm>

#include "base/strings.hpp"
#include "doc/dimstyle.hpp"
#include <map>

#include "doc/kinds/image.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/unknown.hpp"
#include "io/dxf_write/arrowheads.hpp"
#include "io/dxf_write/dim_assoc_records.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {
namespace {

// The block name of a kept dimension record: its first group 2 after the "AcDbDimension"
// marker, before the next subclass marker.
std::optional<std::string> kept_dimension_block(const doc::Unknown& u) {
  bool in_dimension = false;
  for (const auto& g : u.tags) {
    if (g.code == 100) {
      if (in_dimension) return std::nullopt;
      in_dimension = base::trim(g.value) == "AcDbDimension";
      continue;
    }
    if (in_dimension && g.code == 2) {
      const std::string_view name = base::trim(g.value);
      if (name.empty()) return std::nullopt;
      return std::string(name);
    }
  }
  return std::nullopt;
}

// "*T1", "*D7", ...: the first free name of the prefix from the counter on; the counter moves
// past every number looked at.
std::string next_free_name(const doc::Drawing& d, std::string_view prefix, std::uint64_t& counter) {
  for (;;) {
    std::string name = std::string(prefix) + std::to_string(counter);
    ++counter;
    if (!d.blocks.find(name)) return name;
  }
}

// The file name of a path without its folders and its extension, trimmed.
std::string file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(base::trim(name));
}

// Unique definition names: the base itself, then base_2, base_3, ...; the next number is kept
// per upper-cased base.
class DefinitionNames {
 public:
  std::string take(const std::string& base_name) {
    const std::string key = base::to_ascii_upper(base_name);
    std::uint64_t& next = next_[key];
    if (next == 0) {
      next = 2;
      if (used_.insert(key).second) return base_name;
    }
    for (;;) {
      std::string candidate = base_name + "_" + std::to_string(next++);
      if (used_.insert(base::to_ascii_upper(candidate)).second) return candidate;
    }
  }

 private:
  std::unordered_set<std::string> used_;
  std::unordered_map<std::string, std::uint64_t> next_;
};

bool is_arrow_field(std::string_view field) { return field.starts_with("arrowBlock") || field == "leaderArrowBlock"; }

}  // namespace

void collect_referenced_block_names(const doc::Entity& e, bool in_block, std::unordered_set<std::string>& out) {
  if (const auto* ins = doc::kind_if<doc::Insert>(e.kind)) {
    out.insert(base::to_ascii_upper(ins->block));
  } else if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind)) {
    if (in_block && dim->block) out.insert(base::to_ascii_upper(*dim->block));
  } else if (const auto* ml = doc::kind_if<doc::MLeader>(e.kind)) {
    for (const auto& b : ml->blocks) out.insert(base::to_ascii_upper(b.block));
  } else if (const auto* u = doc::kind_if<doc::Unknown>(e.kind)) {
    if (auto name = kept_dimension_block(*u)) out.insert(base::to_ascii_upper(*name));
  }
}

DimensionBlockPlan plan_dimension_blocks(const doc::Drawing& d) {
  DimensionBlockPlan plan;
  const auto stores = space_stores(d);
  std::unordered_set<std::string> referenced;
  for (const auto* s : stores)
    for (const auto& e : *s) collect_referenced_block_names(e, false, referenced);
  for (const auto& [name, block] : d.blocks)
    for (const auto& e : block->entities) collect_referenced_block_names(e, true, referenced);
  std::unordered_set<std::string> top_level;
  for (const auto* s : stores)
    for (const auto& e : *s)
      if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind); dim && dim->block)
        top_level.insert(base::to_ascii_upper(*dim->block));
  for (const auto& [name, block] : d.blocks) {
    std::string u = base::to_ascii_upper(name);
    const bool qualifies = (u.size() >= 2 && u.starts_with("*D")) || top_level.contains(u);
    if (qualifies && !referenced.contains(u)) plan.dimension_only.insert(std::move(u));
  }
  std::unordered_set<std::string> claimed;
  for (const auto* s : stores) {
    for (const auto& e : *s) {
      const auto* dim = doc::kind_if<doc::Dimension>(e.kind);
      if (!dim || !dim->block) continue;
      auto it = d.blocks.map().find(*dim->block);
      if (it == d.blocks.map().end()) {
        const doc::Block* found = d.blocks.find(*dim->block);
        if (!found) continue;
        it = d.blocks.map().find(found->name);
        if (it == d.blocks.map().end()) continue;
      }
      std::string u = base::to_ascii_upper(it->second->name);
      if (plan.dimension_only.contains(u) && claimed.insert(u).second) plan.reuse.emplace(e.handle.value, it->second);
    }
  }
  return plan;
}

std::vector<doc::Entity> dimension_block_entities(const doc::Drawing&, const doc::Dimension&, std::string_view) {
  return {};
}

std::vector<doc::Entity> table_block_entities(const doc::Drawing&, const doc::Entity&) { return {}; }

void plan_dimension_graphics(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx,
                             std::vector<GeneratedBlock>& out, std::vector<std::string>& dimension_only) {
  // Most drawings hold no dimension: one look at the kinds spares the walks of the plan.
  const auto stores = space_stores(d);
  const bool any = std::any_of(stores.begin(), stores.end(), [](const doc::EntityStore* s) {
    return std::any_of(s->begin(), s->end(), [](const doc::Entity& e) { return e.kind.index() == doc::KindIndex::Dimension; });
  });
  if (!any) return;
  const DimensionBlockPlan plan = plan_dimension_blocks(d);
  std::unordered_set<std::string> claimed;
  std::uint64_t n = 1;
  for (const auto* s : space_stores(d)) {
    for (const auto& e : *s) {
      const auto* dim = doc::kind_if<doc::Dimension>(e.kind);
      if (!dim) continue;
      GeneratedBlock block;
      if (auto it = plan.reuse.find(e.handle.value); it != plan.reuse.end()) {
        block.name = it->second->name;
        claimed.insert(base::to_ascii_upper(block.name));
        block.entities = it->second->entities.empty() ? dimension_block_entities(d, *dim, e.common.layer)
                                                      : clone_store_entities(it->second->entities);
      } else {
        block.name = next_free_name(d, "*D", n);
        block.entities = dimension_block_entities(d, *dim, e.common.layer);
      }
      // Without the dimension's graphics the block stays empty: readers that draw dimensions
      // from their blocks show nothing for it until it is regenerated.
      if (block.entities.empty()) note_unwritten(w, UnwrittenReason::LeftOut, kEmptyDimensionGraphics, e.handle);
      block.record_handle = allocate_handle_text(w);
      ctx.dimension_blocks.insert_or_assign(e.handle.value, block.name);
      out.push_back(std::move(block));
    }
  }
  // A block that no dimension takes over stays an ordinary block: it may be the graphics of a
  // record kept from the file, and dropping it would lose it from the next read.
  for (const auto& name : claimed) dimension_only.push_back(name);
}

void plan_arrowhead_blocks(const doc::Drawing& d, const std::vector<const doc::Entity*>& entities, DxfTagWriter& w,
                           DxfWriteContext& ctx, std::vector<GeneratedBlock>& out) {
  std::vector<std::string> names;
  for (const auto& s : d.dim_styles)
    for (const std::string* n : {&s.arrowBlock, &s.arrowBlock1, &s.arrowBlock2, &s.leaderArrowBlock}) names.push_back(*n);
  for (const doc::Entity* e : entities) {
    const auto* dim = doc::kind_if<doc::Dimension>(e->kind);
    if (!dim) continue;
    for (const auto& [key, value] : dim->overrides) {
      const auto field = doc::dimvar_style_field(key);
      if (!field || !is_arrow_field(*field)) continue;
      if (const auto* text = std::get_if<std::string>(&value)) names.push_back(*text);
    }
  }
  for (const auto& raw : names) {
    const std::string_view trimmed = base::trim(raw);
    std::string key = upper_key(trimmed);
    if (key.empty() || ctx.block_record_handles.contains(key)) continue;
    if (auto it = ctx.user_block_handles.find(key); it != ctx.user_block_handles.end()) {
      ctx.block_record_handles.emplace(std::move(key), it->second);
      continue;
    }
    const auto arrow = normalise_arrow_block_name(trimmed);
    if (!arrow) continue;
    std::string handle;
    for (const auto& b : out)
      if (base::iequals_ascii(b.name, arrow->name)) handle = b.record_handle;
    if (handle.empty())
      if (auto it = ctx.user_block_handles.find(upper_key(arrow->name)); it != ctx.user_block_handles.end())
        handle = it->second;
    if (handle.empty()) {
      handle = allocate_handle_text(w);
      out.push_back(GeneratedBlock{arrow->name, handle, arrowhead_block_entities(arrow->kind)});
    }
    ctx.block_record_handles.emplace(std::move(key), std::move(handle));
  }
}

void plan_table_blocks(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx, std::vector<GeneratedBlock>& out) {
  std::uint64_t m = 1;
  for (const doc::Entity* e : all_drawing_entities(space_stores(d), d.blocks)) {
    if (!doc::kind_if<doc::Table>(e->kind) || ctx.table_blocks.contains(e->handle.value)) continue;
    GeneratedBlock block;
    block.name = next_free_name(d, "*T", m);
    block.record_handle = allocate_handle_text(w);
    block.entities = table_block_entities(d, *e);
    if (block.entities.empty()) note_unwritten(w, UnwrittenReason::LeftOut, kEmptyTableGraphics, e->handle);
    ctx.table_blocks.insert_or_assign(e->handle.value, std::pair{block.name, block.record_handle});
    out.push_back(std::move(block));
  }
}

void plan_image_definitions(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx) {
  std::map<std::pair<std::string, std::string>, std::size_t> by_key;
  DefinitionNames names;
  for (const auto& def : ctx.image_definitions) (void)names.take(def.name);
  for (const doc::Entity* e : all_drawing_entities(space_stores(d), d.blocks)) {
    const auto* image = doc::kind_if<doc::Image>(e->kind);
    if (!image || ctx.image_map.contains(e->handle.value)) continue;
    const auto key = std::pair{image->path, image->name};
    auto it = by_key.find(key);
    if (it == by_key.end()) {
      std::string base_name(base::trim(image->name));
      if (base_name.empty()) base_name = file_stem(image->path);
      if (base_name.empty()) base_name = "Image";
      DefinitionEntry def;
      def.name = names.take(base_name);
      def.path = image->path;
      def.handle = allocate_handle_text(w);
      ctx.image_definitions.push_back(std::move(def));
      it = by_key.emplace(key, ctx.image_definitions.size() - 1).first;
    }
    DefinitionEntry& def = ctx.image_definitions[it->second];
    std::string reactor = allocate_handle_text(w);
    def.users.emplace_back(reactor, e->handle.value);
    ctx.image_map.insert_or_assign(e->handle.value, std::pair{def.name, std::move(reactor)});
  }
  if (!ctx.image_definitions.empty() && ctx.image_dictionary.empty()) {
    ctx.image_dictionary = allocate_handle_text(w);
    ctx.image_variables = allocate_handle_text(w);
  }
}

void plan_underlay_definitions(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx) {
  std::map<std::pair<std::string, std::uint32_t>, std::size_t> by_key;
  DefinitionNames names;
  for (const auto& def : ctx.pdf_definitions) (void)names.take(def.name);
  for (const doc::Entity* e : all_drawing_entities(space_stores(d), d.blocks)) {
    const auto* underlay = doc::kind_if<doc::PdfUnderlay>(e->kind);
    if (!underlay || ctx.underlay_map.contains(e->handle.value)) continue;
    const std::uint32_t page = underlay->page == 0 ? 1 : underlay->page;
    const auto key = std::pair{underlay->path, page};
    auto it = by_key.find(key);
    if (it == by_key.end()) {
      std::string base_name(base::trim(underlay->name));
      if (base_name.empty()) {
        base_name = file_stem(underlay->path);
        if (base_name.empty()) base_name = "PDF";
        base_name += "_p" + std::to_string(page);
      }
      DefinitionEntry def;
      def.name = names.take(base_name);
      def.path = underlay->path;
      def.page = page;
      def.handle = allocate_handle_text(w);
      ctx.pdf_definitions.push_back(std::move(def));
      it = by_key.emplace(key, ctx.pdf_definitions.size() - 1).first;
    }
    DefinitionEntry& def = ctx.pdf_definitions[it->second];
    def.users.emplace_back(std::string(), e->handle.value);
    ctx.underlay_map.insert_or_assign(e->handle.value, def.handle);
  }
  if (!ctx.pdf_definitions.empty() && ctx.pdf_dictionary.empty()) ctx.pdf_dictionary = allocate_handle_text(w);
}

GeneratedPlans plan_generated_blocks(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx) {
  GeneratedPlans plans;
  if (entity_kind_has_writer(doc::KindIndex::Dimension)) {
    plan_dimension_graphics(d, w, ctx, plans.dimension_blocks, plans.dimension_only_names);
    plan_dim_assoc(d, w, ctx);
  }
  // Tables are planned once their records are written; a graphics block no record names would
  // be an orphan.
  if (entity_kind_has_writer(doc::KindIndex::Table)) plan_table_blocks(d, w, ctx, plans.table_blocks);
  // Likewise the definitions of images and underlays, once those records are written.
  if (entity_kind_has_writer(doc::KindIndex::Image)) plan_image_definitions(d, w, ctx);
  if (entity_kind_has_writer(doc::KindIndex::PdfUnderlay)) plan_underlay_definitions(d, w, ctx);
  return plans;
}

}  // namespace ovik::io
