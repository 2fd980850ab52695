#pragma once
// The automation handlers of ERASE, MOVE, COPY, ROTATE, SCALE and MIRROR, and the two argument
// readers they share with STRETCH and the interactive SCALE.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// One placement of COPY may make at most this many objects.
inline constexpr std::uint64_t kCopyObjectLimit = 10'000'000;
// "The array would create N objects; the limit is 10000000. Use fewer items or select fewer
// objects."
std::string copy_limit_message(std::uint64_t objects);

// `delta` when it reads as a point, else `to` − `from` (both required, named for `command`).
CommandResult<geom::Vec2> displacement_arg(const Session& session, std::string_view command,
                                           const nlohmann::json& args);
// The objects a modify tool works on: `handles`, else `handle`, else the current selection
// (without objects on layers frozen in the current viewport).
CommandResult<std::vector<doc::Handle>> modify_objects_arg(const Session& session, const nlohmann::json& args);
// {"handles": ["1A", ...]}.
nlohmann::json handles_json(const std::vector<doc::Handle>& handles);

// (x, y) at the active drawing's ELEVATION (0 when it is missing, unreadable or not finite).
geom::Vec3 point_at_elevation(const Session& session, double x, double y);

// The reflection in the line through p1 and p2 (which must differ).
geom::Affine2 mirror_transform(geom::Vec2 p1, geom::Vec2 p2);
// The counter-clockwise rotation by `radians` about the base.
geom::Affine2 rotation_transform(geom::Vec2 base, double radians);

CommandResult<nlohmann::json> erase_action(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> move_action(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> copy_action(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> rotate_action(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> scale_action(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> mirror_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
