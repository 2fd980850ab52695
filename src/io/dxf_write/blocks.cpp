#include "io/dxf_write/blocks.hpp"

#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <mutex>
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

// Kinds whose record writer only appends groups: it draws no handle and counts nothing left out,
// and reads no more of the writer than the drawing, the reactors and the plot-style handles.
bool record_writer_only_appends(doc::KindIndex kind) noexcept {
  switch (kind) {
    case doc::KindIndex::Line:
    case doc::KindIndex::Point:
    case doc::KindIndex::Circle:
    case doc::KindIndex::Arc:
    case doc::KindIndex::Ellipse:
    case doc::KindIndex::Ray:
    case doc::KindIndex::XLine:
    case doc::KindIndex::Text:
    case doc::KindIndex::LwPolyline:
    case doc::KindIndex::Solid:
    case doc::KindIndex::Trace:
    case doc::KindIndex::Face3d:
    case doc::KindIndex::Spline:
    case doc::KindIndex::Helix:
      return true;
    default:
      return false;
  }
}

constexpr std::size_t kEntitiesPerRange = 4096;

// The records of a list of entities, as one pass over it would append them. A long list is cut
// into ranges that go through a pipeline: a range holding a kind that draws handles or counts
// what it leaves out is written on the way in, in list order, with the shared writer, so that
// every handle and count comes out as in one pass; the other ranges are written on any core
// with a writer of their own; the groups are appended in list order. Only a few ranges are held
// at any time.
void write_entity_records(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx,
                          std::span<const doc::Entity* const> entities, std::string_view owner, bool paper_space) {
  const std::size_t ranges = (entities.size() + kEntitiesPerRange - 1) / kEntitiesPerRange;
  const int threads = tbb::this_task_arena::max_concurrency();
  if (ranges < 4 || threads < 2) {
    for (const doc::Entity* e : entities) write_dxf_entity(w, d, *e, owner, paper_space, ctx);
    return;
  }
  const auto range_at = [&](std::size_t i) {
    return entities.subspan(i * kEntitiesPerRange, std::min(kEntitiesPerRange, entities.size() - i * kEntitiesPerRange));
  };
  struct Range {
    std::span<const doc::Entity* const> entities;
    std::vector<DxfTag> tags;
    bool written = false;
  };
  using RangePtr = std::shared_ptr<Range>;
  // The shared writer's list is set aside: the first stage writes its ranges into their own lists.
  std::vector<DxfTag> all = std::move(w.tags);
  w.tags.clear();
  // Which ranges hold only kinds that append, found on all cores: the first stage, which runs on
  // one core at a time, then reads no entity of such a range.
  std::vector<char> appends_only(ranges);
  tbb::parallel_for(std::size_t{0}, ranges, [&](std::size_t i) {
    const auto part = range_at(i);
    appends_only[i] = std::all_of(part.begin(), part.end(),
                                  [](const doc::Entity* e) { return record_writer_only_appends(e->kind.index()); });
  });
  std::size_t next = 0;
  // The lists of the ranges are used again once appended: fresh memory for each would cost more
  // in page faults than the writing itself.
  std::mutex pool_mutex;
  std::vector<std::vector<DxfTag>> pool;
  const auto take_list = [&] {
    std::lock_guard lock(pool_mutex);
    std::vector<DxfTag> v;
    if (!pool.empty()) {
      v = std::move(pool.back());
      pool.pop_back();
    }
    return v;
  };
  tbb::parallel_pipeline(
      static_cast<std::size_t>(threads) * 2,
      tbb::make_filter<void, RangePtr>(tbb::filter_mode::serial_in_order,
                                       [&](tbb::flow_control& fc) -> RangePtr {
                                         if (next >= ranges) {
                                           fc.stop();
                                           return nullptr;
                                         }
                                         auto r = std::make_shared<Range>();
                                         const bool plain = appends_only[next] != 0;
                                         r->entities = range_at(next++);
                                         if (!plain) {
                                           r->tags = take_list();
                                           r->tags.clear();
                                           std::swap(w.tags, r->tags);
                                           for (const doc::Entity* e : r->entities)
                                             write_dxf_entity(w, d, *e, owner, paper_space, ctx);
                                           std::swap(w.tags, r->tags);
                                           r->written = true;
                                         }
                                         return r;
                                       }) &
          tbb::make_filter<RangePtr, RangePtr>(tbb::filter_mode::parallel,
                                               [&](RangePtr r) {
                                                 if (r->written) return r;
                                                 DxfTagWriter local;
                                                 local.drawing = w.drawing;
                                                 local.plot_style_handles = w.plot_style_handles;
                                                 if (!w.reactors.empty())
                                                   for (const doc::Entity* e : r->entities)
                                                     if (const auto it = w.reactors.find(e->handle.value); it != w.reactors.end())
                                                       local.reactors.insert(*it);
                                                 local.tags = take_list();
                                                 local.tags.clear();
                                                 local.tags.reserve(r->entities.size() * 16);
                                                 for (const doc::Entity* e : r->entities)
                                                   write_dxf_entity(local, d, *e, owner, paper_space, ctx);
                                                 r->tags = std::move(local.tags);
                                                 return r;
                                               }) &
          tbb::make_filter<RangePtr, void>(tbb::filter_mode::serial_in_order, [&](const RangePtr& r) {
            all.insert(all.end(), std::make_move_iterator(r->tags.begin()), std::make_move_iterator(r->tags.end()));
            // Emptied by whoever takes it next, on any core.
            std::lock_guard lock(pool_mutex);
            pool.push_back(std::move(r->tags));
          }));
  w.tags = std::move(all);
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
  write_entity_records(w, d, ctx, entities, owner, false);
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
  const std::size_t first = w.tags.size();
  write_entity_records(w, d, ctx, block_store_entities(d.model_space), in.model_handle, false);
  if (!in.layouts.empty() && in.layouts.front().layout) {
    const PaperSpaceBlock& first_layout = in.layouts.front();
    write_entity_records(w, d, ctx, layout_entities_viewport_first(first_layout.layout->entities), first_layout.handle,
                         true);
  }
  w.entity_records.emplace(first, w.tags.size());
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
