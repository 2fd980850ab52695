#pragma once
// The orders in which the DXF writer walks a drawing's entities: model space, then the layouts
// in the drawing's layout-list order, then the block definitions in name order; inside each,
// store order.

#include <bitset>
#include <vector>

#include "doc/drawing.hpp"

namespace ovik::io {

// What one read of every entity of a drawing's spaces and blocks tells the writer: the kinds it
// holds (the planning steps that only look for a few kinds are skipped when none is there) and
// about how many groups and new handles the entity records take. A large drawing is read on all
// cores.
struct EntityCensus {
  std::bitset<256> present;
  std::size_t groups = 0;
  std::size_t fresh_handles = 0;
  bool has(doc::KindIndex k) const noexcept { return present.test(static_cast<std::uint8_t>(k)); }
};
EntityCensus drawing_entity_census(const doc::Drawing& d);

// The chunks of the stores in the order of `all_drawing_entities`: model space, the layouts,
// then the blocks; a long walk over them is cut at chunk boundaries for the cores.
std::vector<const doc::EntityStore::Chunk*> drawing_chunks(const doc::Drawing& d);

// Calls f with each entity handle of the spaces and blocks, read from the stores' own handle
// lists (no entity is read).
template <class F>
void for_each_entity_handle(const doc::Drawing& d, F&& f) {
  const auto visit = [&](const doc::EntityStore& s) {
    for (const auto& c : s.chunks())
      for (std::size_t i = 0; i < c->size(); ++i) f(c->handle_at(i).value);
  };
  visit(d.model_space);
  for (const auto& l : d.layouts) visit(l.entities);
  for (const auto& [name, b] : d.blocks) visit(b->entities);
}

// Model space's store, then each layout's store in layout-list order.
std::vector<const doc::EntityStore*> space_stores(const doc::Drawing& d);

// Every entity of the stores in order, then of every block definition in name order.
std::vector<const doc::Entity*> all_drawing_entities(const std::vector<const doc::EntityStore*>& stores,
                                                     const doc::BlockMap<doc::Block>& blocks);

// The store's viewports numbered 1 first, then every other entity, each part in store order.
std::vector<const doc::Entity*> layout_entities_viewport_first(const doc::EntityStore& store);

// Deep copies of the store's entities in store order, handles kept.
std::vector<doc::Entity> clone_store_entities(const doc::EntityStore& store);

}  // namespace ovik::io
