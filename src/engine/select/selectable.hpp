#pragma once
// Whether an object may be selected at all. Every pick, window, crossing, fence and polygon
// asks this before looking at where the object lies.

#include <span>
#include <string>

#include "doc/drawing.hpp"
#include "doc/entity_fwd.hpp"
#include "doc/names.hpp"
#include "doc/tables.hpp"

namespace ovik::engine {

// Visible, on a layer that is on and thawed (a layer the table does not hold excludes
// nothing; a locked layer does not prevent selection), not hidden, not on one of the excluded
// layers (the layers frozen in the active floating viewport), and not a proxy other than an OLE
// frame.
bool is_selectable(const doc::Drawing& d, const doc::Entity& e, std::span<const std::string> excluded_layers);

// A proxy entity whose DXF type name is not "OLE2FRAME" (ASCII case ignored).
bool is_foreign_proxy(const doc::Entity& e);

// The entity's layer name equals one of the names, ignoring ASCII case.
bool is_on_excluded_layer(std::span<const std::string> names, const doc::Entity& e);

// The names of the layers that are off or frozen, in table order.
std::vector<std::string> hidden_layer_names(const doc::NamedTable<doc::Layer>& layers);
// Whether `names` are still exactly (byte for byte, in table order) the layers that are off or
// frozen.
bool hidden_layers_unchanged(std::span<const std::string> names, const doc::NamedTable<doc::Layer>& layers);

}  // namespace ovik::engine
