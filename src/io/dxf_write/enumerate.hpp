#pragma once
// The orders in which the DXF writer walks a drawing's entities: model space, then the layouts
// in the drawing's layout-list order, then the block definitions in name order; inside each,
// store order.

#include <bitset>
#include <vector>

#include "doc/drawing.hpp"

namespace ovik::io {

// Which kinds of entity a drawing holds in its spaces and blocks: the planning steps that only
// look for a few kinds are skipped when none is there. A large drawing is read on all cores.
struct KindCensus {
  std::bitset<256> present;
  bool has(doc::KindIndex k) const noexcept { return present.test(static_cast<std::uint8_t>(k)); }
};
KindCensus drawing_kind_census(const doc::Drawing& d);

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
