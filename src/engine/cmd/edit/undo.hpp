#pragma once
// The commands that walk a document's undo history: U (one step back), UNDO (counts, marks,
// groups, Back and the control settings), REDO and MREDO. Each is an automation tool; UNDO and
// MREDO also have an interactive machine that turns prompt answers into the tool's arguments.
// None of them records a step itself (their descriptors have the records-undo flag off), and
// each checks its arguments before its first step, so a refused call changes nothing.
//
// Results: the step modes of `undo` answer {"undone": [labels in the order undone], "message":
// the labels joined by ", "}, or only "message" when nothing was left; the other modes answer
// the status {"message", "undoctl", "marks"} (Back adds "undone"). `redo` and `mredo` answer
// {"redone": [...], "message"}.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"

namespace ovik::engine {

struct Session;

// {count?: n} | {mode: mark|begin|end} | {mode: back, confirm?} | {mode: auto, on} |
// {mode: control, control, on?}. A running interactive command is cancelled first.
CommandResult<nlohmann::json> undo_tool(Session& session, const nlohmann::json& args);
// One step back, whatever the arguments.
CommandResult<nlohmann::json> u_tool(Session& session, const nlohmann::json& args);
// {count?: n}
CommandResult<nlohmann::json> redo_tool(Session& session, const nlohmann::json& args);
// {count?: n} | {all: true}
CommandResult<nlohmann::json> mredo_tool(Session& session, const nlohmann::json& args);
// Cancels a running interactive command, then redoes up to `count` steps.
CommandResult<nlohmann::json> redo_steps(Session& session, std::uint64_t count);

// A typed count: decimal digits with an optional leading "+"; none for anything else, or a
// value past 64 bits.
std::optional<std::uint64_t> parse_step_count(std::string_view text);

MachinePtr new_undo_command();
MachinePtr new_mredo_command();

// The rows of u, undo, redo and mredo, in that order.
std::vector<ActionDescriptor> undo_action_descriptors();

}  // namespace ovik::engine
