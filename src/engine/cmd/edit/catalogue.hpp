#pragma once
// The edit family as the action registry lists it: the history commands first; the clipboard
// and selection tools follow them in the same registrar once they are built.

#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

// u, undo, redo, mredo.
std::vector<ActionDescriptor> register_edit_commands();

}  // namespace ovik::engine
