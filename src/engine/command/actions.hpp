#pragma once
// JSON action execution: runs a command or tool by id with JSON arguments, without prompts.
// It applies the same availability checks, drawing checks, upkeep and undo recording as an
// interactive command gets, so an automation call and a typed command leave the drawing and its
// history in the same state.

#include <nlohmann/json_fwd.hpp>

#include <string_view>

#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

// The handler's JSON result, or the error. An editing action records one undo step when it
// changed the drawing (also when it then failed, so the partial change can be undone); an
// exception thrown by the handler puts the drawing and selection back and gives Internal.
CommandResult<nlohmann::json> execute_action(Session& session, std::string_view id, const nlohmann::json& args);

}  // namespace ovik::engine
