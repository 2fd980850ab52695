#include "io/dxf_write/blocks.hpp"

#include <unordered_map>

#include "base/strings.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/enumerate.hpp"

namespace ovik::io {

namespace {

void write_block_end_marks(DxfTagWriter& w, std::string_view owner, bool paper_space) {
  write_text_group(w, 330, owner);
  write_text_group(w, 100, "AcDbEntity");
  if (paper_space) write_int_group(w, 67, 1);
  write_text_group(w, 8, "0");
}

std::vector<const doc::Entity*> block_store_entities(const doc::EntityStore& s) {
  std::vector<const doc::Entity*> out;
  out.reserve(s.size());
  for (const auto& e : s) out.push_back(&e);
  return out;
}

std::vector<const doc::Entity*> generated_entity_pointers(const std::vector<doc::Entity>& list) {
  std::vector<const doc::Entity*> out;
  out.reserve(list.size());
  for (const auto& e : list) out.push_back(&e);
  return out;
}

}  // namespace

void write_dxf_block(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, std::string_view name,
                     std::string_view description, std::string_view owner, const geom::Vec3& base, std::int64_t flags,
                     std::span<const doc::Entity* const> entities, bool paper_space) {
  const std::uint64_t h = allocate_handle(w);
  write_text_group(w, 0, "BLOCK");
  write_handle_group(w, 5, h);
  write_block_end_marks(w, owner, paper_space);
  write_text_group(w, 100, "AcDbBlockBegin");
  write_text_group(w, 2, name);
  write_int_group(w, 70, flags);
  write_point_groups(w, 10, base);
  write_text_group(w, 3, name);
  write_text_group(w, 1, "");
  if (!description.empty()) write_text_group(w, 4, description);
  for (const doc::Entity* e : entities) write_dxf_entity(w, d, *e, owner, false, ctx);
  const std::uint64_t end = allocate_handle(w);
  write_text_group(w, 0, "ENDBLK");
  write_handle_group(w, 5, end);
  write_block_end_marks(w, owner, paper_space);
  write_text_group(w, 100, "AcDbBlockEnd");
}

void write_blocks_section(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, const BlocksInput& in,
                          GeneratedPlans& generated) {
  const geom::Vec3 origin{0.0, 0.0, 0.0};
  write_text_group(w, 0, "SECTION");
  write_text_group(w, 2, "BLOCKS");
  write_dxf_block(w, d, ctx, "*Model_Space", "", in.model_handle, origin, 0, {}, false);
  for (std::size_t i = 0; i < in.layouts.size(); ++i) {
    const PaperSpaceBlock& p = in.layouts[i];
    // The first layout's entities are written in the ENTITIES section.
    std::vector<const doc::Entity*> entities;
    if (i > 0 && p.layout) entities = layout_entities_viewport_first(p.layout->entities);
    write_dxf_block(w, d, ctx, p.name, "", p.handle, origin, 0, entities, true);
  }
  for (const UserBlock& b : in.blocks) {
    const auto entities = block_store_entities(b.block->entities);
    write_dxf_block(w, d, ctx, b.name, b.block->description, b.handle, b.block->base,
                    b.block->anonymous ? 1 : 0, entities, false);
  }
  for (auto* list : {&generated.dimension_blocks, &generated.arrowhead_blocks, &generated.table_blocks})
    for (auto& block : *list)
      for (auto& e : block.entities)
        if (e.handle.is_null()) e.handle = doc::Handle{allocate_handle(w)};
  for (const GeneratedBlock& b : generated.dimension_blocks) {
    const doc::Block* def = d.blocks.find(b.name);
    const auto entities = generated_entity_pointers(b.entities);
    if (def && !base::istarts_with_ascii(b.name, "*D")) {
      const geom::Vec3 base = def->entities.empty() ? origin : def->base;
      write_dxf_block(w, d, ctx, b.name, def->description, b.record_handle, base, def->anonymous ? 1 : 0, entities, false);
    } else {
      write_dxf_block(w, d, ctx, b.name, "", b.record_handle, origin, 1, entities, false);
    }
  }
  for (const GeneratedBlock& b : generated.arrowhead_blocks)
    write_dxf_block(w, d, ctx, b.name, "", b.record_handle, origin, 0, generated_entity_pointers(b.entities), false);
  for (const GeneratedBlock& b : generated.table_blocks)
    write_dxf_block(w, d, ctx, b.name, "", b.record_handle, origin, 1, generated_entity_pointers(b.entities), false);
  write_text_group(w, 0, "ENDSEC");
}

void write_entities_section(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, const BlocksInput& in) {
  write_text_group(w, 0, "SECTION");
  write_text_group(w, 2, "ENTITIES");
  for (const auto& e : d.model_space) write_dxf_entity(w, d, e, in.model_handle, false, ctx);
  if (!in.layouts.empty() && in.layouts.front().layout) {
    const PaperSpaceBlock& first = in.layouts.front();
    for (const doc::Entity* e : layout_entities_viewport_first(first.layout->entities))
      write_dxf_entity(w, d, *e, first.handle, true, ctx);
  }
  write_text_group(w, 0, "ENDSEC");
}

void mark_xref_blocks(std::vector<DxfTag>& tags, const doc::Drawing& d) {
  struct XrefMark {
    std::string path;
    std::int64_t flags;
  };
  std::unordered_map<std::string, XrefMark> marks;
  for (const auto& [name, b] : d.blocks)
    if (b->xrefPath) marks.emplace(base::to_ascii_upper(name), XrefMark{*b->xrefPath, b->xrefOverlay ? 12 : 4});
  if (marks.empty() || tags.empty()) return;
  bool in_block = false;
  const XrefMark* match = nullptr;
  for (auto& t : tags) {
    if (t.code == 0) {
      in_block = t.value.is_text() && t.value.text() == "BLOCK";
      match = nullptr;
      continue;
    }
    if (!in_block) continue;
    if (!match) {
      if (t.code == 2) {
        auto it = marks.find(base::to_ascii_upper(dxf::dxf_value_to_string(t.value)));
        if (it != marks.end()) match = &it->second;
      }
      continue;
    }
    if (t.code == 1) t.value = DxfValue::from_text(match->path);
    else if (t.code == 70) t.value = DxfValue::from_integer(dxf::dxf_value_as_i64(t.value) | match->flags);
  }
}

}  // namespace ovik::io
