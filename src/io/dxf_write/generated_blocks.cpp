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

GeneratedPlans plan_generated_blocks(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx) {
  GeneratedPlans plans;
  if (entity_kind_has_writer(doc::KindIndex::Dimension)) {
    plan_dimension_graphics(d, w, ctx, plans.dimension_blocks, plans.dimension_only_names);
    plan_dim_assoc(d, w, ctx);
  }
  return plans;
}

}  // namespace ovik::io
