#pragma once
// The draw commands and tools as the action registry lists them. `register_draw_commands` and
// `register_draw_variant_commands` are declared with the other registrars (engine/registrars.hpp);
// the multiline and break-line registrars are declared here.

#include <vector>

#include "engine/registry.hpp"

namespace ovik::engine {

// mline, mlstyle, mledit.
std::vector<ActionDescriptor> register_mline_commands();
// breakline alone (the variant registrar appends the same descriptor itself).
std::vector<ActionDescriptor> register_breakline_command();

}  // namespace ovik::engine
