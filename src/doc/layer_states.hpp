#pragma once
// Saved layer states of a drawing and the layer-name references kept beside the layer table:
// finding a state by name, making one, putting a saved copy of layers back over the table, and
// following a layer rename in the records that name layers by text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/drawing.hpp"

namespace ovik::doc {

// Every property bit a layer state can restore (the default mask).
inline constexpr std::uint32_t kLayerStateAllBits = 2047;

// The state whose name equals the name byte for byte; else the first equal ignoring ASCII case.
std::optional<std::size_t> find_layer_state(const Drawing& d, std::string_view name);
// A state of those layers and current layer, restoring every property.
LayerState new_layer_state(std::string name, std::vector<Layer> layers, std::string current);

// Lower-cased (ASCII) layer name -> the position of the first layer that has it.
std::unordered_map<std::string, std::size_t> layer_index_by_lower_name(const Drawing& d);

// Each given record replaces, whole, the layer of the same name (ASCII case ignored); records
// naming no layer are dropped and layers not given stay.
void restore_layer_snapshot(Drawing& d, std::vector<Layer> layers);

// The layer name, ignoring ASCII case, becomes `to` in the drawing's list of layer names and in
// the graphics of unmodelled objects (model space, layouts, block definitions; a block is taken
// for change only when one of its objects needs it). The objects' own layers are not touched.
void rename_layer_references(Drawing& d, std::string_view from, std::string_view to);

}  // namespace ovik::doc
