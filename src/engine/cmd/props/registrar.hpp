#pragma once
// The property family's catalogue: properties, the property tools, the current colour, line
// type, line weight, line-type scale and thickness, drawing units, limits, point style, the
// text, dimension, table and multileader style tools and renaming.

#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

// The family's 32 descriptors in catalogue order.
std::vector<ActionDescriptor> register_properties_commands();

}  // namespace ovik::engine
