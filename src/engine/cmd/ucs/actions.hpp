#pragma once
// The UCS family's actions: `ucs` with its options as JSON (points in world coordinates), the
// menu variants `ucs.world`, `ucs.origin`, `ucs.3point`, `ucs.view` and `ucs.z`, and `ucsicon`.
// Each answers {"ucs": {name, origin, xAxis, yAxis, world}} after the change.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

CommandResult<nlohmann::json> ucs_action(Session& session, const nlohmann::json& args);
// A copy of the arguments (an empty object unless they are one) with "option" set to the word.
nlohmann::json args_with_option(const nlohmann::json& args, std::string_view option);
// None when absent or null; [x, y(, z)] or {x, y(, z)} with finite numbers; otherwise
// InvalidParams "`key` must be a finite point [x, y] or [x, y, z]".
CommandResult<std::optional<geom::Vec3>> point3_arg(const nlohmann::json& args, std::string_view key);
// {name, origin, xAxis, yAxis, world} of the current UCS.
nlohmann::json current_ucs_json(const Session& session);

std::vector<ActionDescriptor> register_ucs_actions();

}  // namespace ovik::engine
