#pragma once
// The drafting-settings family: the drafting switches, object snap and drafting settings (to
// come), isometric drafting (to come) and the system-variable tools setvar, getvar and sysvars.

#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

// The family's descriptors in their fixed order.
std::vector<ActionDescriptor> register_drafting_commands();

}  // namespace ovik::engine
