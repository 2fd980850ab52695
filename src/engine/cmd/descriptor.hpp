#pragma once
// What the registrars of the drawing-editing families share when they describe a command.

#include <string_view>
#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

// A command that edits the drawing, needs an open drawing, has no shortcut and is not
// transparent.
ActionDescriptor editing_descriptor(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                                    std::vector<std::string_view> aliases, std::string_view params,
                                    MachineFactory factory, ActionHandler handler);

// The factory of a machine that needs nothing of the session to start.
MachineFactory machine_of(MachinePtr (*make)());

}  // namespace ovik::engine
