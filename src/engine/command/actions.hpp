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

// The handler's JSON result, or the error. An editing action (one with the records-undo flag)
// records one undo step when it changed the drawing; when it fails or throws, its drawing and
// selection are put back and nothing is recorded (a throw gives Internal). An action without
// the flag records nothing and is not put back.
CommandResult<nlohmann::json> execute_action(Session& session, std::string_view id, const nlohmann::json& args);

}  // namespace ovik::engine
