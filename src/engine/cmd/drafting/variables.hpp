#pragma once
// The system-variable tools and the SETVAR command:
//   setvar  {name, value}  sets one variable (alias set; interactively it asks for the name and
//           then the value, showing the current one, and "?" lists every variable);
//   getvar  {name}         reads one variable;
//   sysvars                every readable variable and its value.
// Reading and setting are engine/sysvars; these only drive them.

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

// {"name": NAME, "value": the value after the change, or null}. InvalidParams "`name` is
// required" (a blank or non-text name too), "`value` is required"; the setter's errors as they
// are. A change adds 1 to the active document's change counter.
CommandResult<nlohmann::json> setvar_tool(Session& session, const nlohmann::json& args);
// {"name": NAME, "value": ...}. InvalidParams "`name` is required", "unknown variable `name`"
// (the name as written).
CommandResult<nlohmann::json> getvar_tool(Session& session, const nlohmann::json& args);
// The object of every readable variable, keys in byte order.
CommandResult<nlohmann::json> sysvars_tool(Session& session, const nlohmann::json& args);

// SETVAR with no name given yet.
CommandResult<MachinePtr> new_setvar_machine(Session& session);

// A value as SETVAR shows it: a text as it is, an array as its elements' texts joined with ","
// (0.5,0.5), anything else as its compact JSON text (5, 0.5, true).
std::string sysvar_value_text(const nlohmann::json& value);

}  // namespace ovik::engine
