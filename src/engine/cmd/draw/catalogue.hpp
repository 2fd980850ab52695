#pragma once
// The draw commands and tools as the action registry lists them: the draw family's registrars.

#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

// The draw commands in the registry's order.
std::vector<ActionDescriptor> register_draw_commands();
// The variants of the draw commands (command-line forms and dotted variants).
std::vector<ActionDescriptor> register_draw_variant_commands();

// mline, mlstyle, mledit.
std::vector<ActionDescriptor> register_mline_commands();
// breakline alone (the variant registrar appends the same descriptor itself).
std::vector<ActionDescriptor> register_breakline_command();

}  // namespace ovik::engine
