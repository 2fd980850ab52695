#pragma once
// The layer family's descriptors: the layer tools, layer states, the tools by object and layer
// merge and delete.

#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

std::vector<ActionDescriptor> register_layer_commands();

}  // namespace ovik::engine
