#pragma once
// The in-window menu bar and tool bar: two session settings that a front end with a window
// honours; the headless program only stores and reports them. MENUBAR and TOOLBAR (-TOOLBAR)
// read or change them, as commands and as the tools `menubar` and `toolbar`.

#include <nlohmann/json_fwd.hpp>

#include <vector>

#include "engine/command/registry.hpp"

namespace ovik::engine {

struct Session;

// `menubar`, then `toolbar`.
std::vector<ActionDescriptor> register_interface_bar_commands();

// {"value": 0 or 1}: sets the menu bar's visibility from `value` (a non-negative integer, or
// text of an optional "+" and digits), or reports it when `value` is absent or null.
// InvalidParams "`value` must be 0 or 1".
CommandResult<nlohmann::json> menubar_tool(Session& session, const nlohmann::json& args);
// {"show": bool}: sets the tool bar's visibility, or reports it when `show` is absent or null.
// InvalidParams "`show` must be true or false".
CommandResult<nlohmann::json> toolbar_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
