#pragma once
// The modify commands and tools as the action registry lists them: the modify family's
// registrar.

#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

// extrim, erase, oops, move, copy, rotate, scale, mirror, stretch, offset, trim, extend, fillet,
// chamfer, explode, break, breakatpoint and join, in that order.
std::vector<ActionDescriptor> register_modify_commands();

}  // namespace ovik::engine
