#pragma once
// What the draw commands share: reading points given as JSON, the drawing settings the
// commands start from, and the answer of tools not built yet. New objects are placed with
// session_add_entity (engine/document/edit.hpp).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/command/error.hpp"
#include "engine/json_args.hpp"

namespace ovik::engine {

struct Session;

// A header variable of the active drawing as a real (integer converted, text parsed); the
// fallback when there is no drawing or the value is missing, unreadable or not finite.
double draw_setting_real(const Session& session, std::string_view name, double fallback);

// A typed count: white space trimmed, an optional "+", then decimal digits only, from lo to hi.
std::optional<std::int64_t> typed_count(std::string_view text, std::int64_t lo, std::int64_t hi);

// "5.0000": current values in prompts and messages.
std::string four_decimals(double value);

// Runs an edit of the active drawing that counts only whole: when it fails, the drawing and the
// selection go back to what they were, so nothing made before the failure stays behind.
CommandResult<nlohmann::json> edit_whole(Session& session, const std::function<CommandResult<nlohmann::json>()>& edit);

// The answer of a draw command whose interactive form is not built yet.
CommandError draw_command_not_yet(std::string_view id);

}  // namespace ovik::engine
