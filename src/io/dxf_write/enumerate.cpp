#include "io/dxf_write/enumerate.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include "doc/kinds/viewport.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/shape_records.hpp"

namespace ovik::io {

namespace {

bool is_paper_viewport(const doc::Entity& e) {
  const auto* vp = doc::kind_if<doc::Viewport>(e.kind);
  return vp && vp->id == 1;
}

}  // namespace

std::vector<const doc::EntityStore::Chunk*> drawing_chunks(const doc::Drawing& d) {
  std::vector<const doc::EntityStore::Chunk*> chunks;
  const auto add = [&](const doc::EntityStore& s) {
    for (const auto& c : s.chunks()) chunks.push_back(c.get());
  };
  for (const auto* s : space_stores(d)) add(*s);
  for (const auto& [name, b] : d.blocks) add(b->entities);
  return chunks;
}

EntityCensus drawing_entity_census(const doc::Drawing& d) {
  const std::vector<const doc::EntityStore::Chunk*> chunks = drawing_chunks(d);
  const auto scan = [&](std::size_t from, std::size_t to, EntityCensus acc) {
    for (std::size_t i = from; i < to; ++i)
      for (const auto& e : chunks[i]->entities()) {
        acc.present.set(static_cast<std::uint8_t>(e->kind.index()));
        const RecordEstimate r = entity_record_estimate(*e);
        acc.groups += r.groups;
        acc.fresh_handles += r.fresh_handles;
      }
    return acc;
  };
  constexpr std::size_t kChunksPerRange = 16;
  if (chunks.size() < 4 * kChunksPerRange || tbb::this_task_arena::max_concurrency() < 2)
    return scan(0, chunks.size(), EntityCensus{});
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, chunks.size(), kChunksPerRange), EntityCensus{},
      [&](const tbb::blocked_range<std::size_t>& r, EntityCensus acc) { return scan(r.begin(), r.end(), acc); },
      [](EntityCensus a, const EntityCensus& b) {
        a.present |= b.present;
        a.groups += b.groups;
        a.fresh_handles += b.fresh_handles;
        return a;
      });
}

std::vector<const doc::EntityStore*> space_stores(const doc::Drawing& d) {
  std::vector<const doc::EntityStore*> out;
  out.reserve(d.layouts.size() + 1);
  out.push_back(&d.model_space);
  for (const auto& l : d.layouts) out.push_back(&l.entities);
  return out;
}

std::vector<const doc::Entity*> all_drawing_entities(const std::vector<const doc::EntityStore*>& stores,
                                                     const doc::BlockMap<doc::Block>& blocks) {
  std::size_t n = 0;
  for (const auto* s : stores) n += s->size();
  for (const auto& [name, b] : blocks) n += b->entities.size();
  std::vector<const doc::Entity*> out;
  out.reserve(n);
  for (const auto* s : stores)
    for (const auto& e : *s) out.push_back(&e);
  for (const auto& [name, b] : blocks)
    for (const auto& e : b->entities) out.push_back(&e);
  return out;
}

std::vector<const doc::Entity*> layout_entities_viewport_first(const doc::EntityStore& store) {
  std::vector<const doc::Entity*> out;
  out.reserve(store.size());
  for (const auto& e : store)
    if (is_paper_viewport(e)) out.push_back(&e);
  for (const auto& e : store)
    if (!is_paper_viewport(e)) out.push_back(&e);
  return out;
}

std::vector<doc::Entity> clone_store_entities(const doc::EntityStore& store) {
  std::vector<doc::Entity> out;
  out.reserve(store.size());
  for (const auto& e : store) out.push_back(e);
  return out;
}

}  // namespace ovik::io
