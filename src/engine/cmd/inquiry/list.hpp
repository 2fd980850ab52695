#pragma once
// LIST: prints the description of every object selected, in selection order. It takes a
// pick-first selection at once; otherwise it gathers objects with the usual selection entries
// until Enter.

#include <nlohmann/json_fwd.hpp>

#include "engine/command/command.hpp"

namespace ovik::engine {

// "Remove objects" in remove mode, else "Select object" or "Select objects"; a point, a
// selection or Enter.
Prompt list_prompt(const SelectObjectsState& state);
// One selection entry; when the selection ends, the descriptions are printed line by line.
CommandResult<bool> list_on_input(SelectObjectsState& state, Session& session, const CommandInput& input);

MachinePtr new_list_command();

// The `list` tool: {handles?} or {handle?} (else the current selection, without objects on
// layers frozen in the viewport worked in) → {message}: the descriptions in the order given,
// joined by one empty line; a handle that names nothing gives an empty description.
CommandResult<nlohmann::json> list_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
