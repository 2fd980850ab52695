#pragma once
// FILLET and CHAMFER: rounding or bevelling the corner between two objects, or every corner of
// a 2D polyline at once; the automation tools and the interactive command.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <utility>
#include <variant>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// How a chamfer is sized: two distances from the corner along the first and the second object,
// or a distance along the first object and the angle (radians) the bevel makes with it.
struct ChamferDistances {
  double d1 = 0.0;
  double d2 = 0.0;
};
struct ChamferLengthAngle {
  double length = 0.0;
  double angle = 0.0;
};
using ChamferParams = std::variant<ChamferDistances, ChamferLengthAngle>;

// The two cut distances at a corner whose legs leave it along the unit directions. Failed
// "The chamfer angle does not fit this corner." when the bevel cannot meet the second leg.
CommandResult<std::pair<double, double>> chamfer_distances(const ChamferParams& params, geom::Vec2 first,
                                                           geom::Vec2 second);

// Joins two objects of the active drawing with a fillet arc (no chamfer parameters) or a bevel
// line, trimming or extending both to the joint; each pick point tells which side to keep. With
// `trim` false both objects keep their geometry and only the joining object is added. The
// handle of the arc or line made, none when the objects only met at their corner.
CommandResult<std::optional<doc::Handle>> fillet_or_chamfer_objects(Session& session, doc::Handle first,
                                                                    geom::Vec2 first_pick, doc::Handle second,
                                                                    geom::Vec2 second_pick, double radius,
                                                                    const std::optional<ChamferParams>& chamfer,
                                                                    bool trim);

// Every corner of a 2D polyline between two straight segments rounded with the radius; the
// number of corners rounded.
CommandResult<std::size_t> fillet_polyline_vertices(Session& session, doc::Handle handle, double radius);
// The same with a bevel at every corner; a corner the bevel does not fit stays sharp.
CommandResult<std::size_t> chamfer_polyline(Session& session, doc::Handle handle, const ChamferParams& params);

// The tools: {"arc": hex|null} or {"filleted": n}; {"line": hex|null} or {"chamfered": n}.
CommandResult<nlohmann::json> fillet_action(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> chamfer_action(Session& session, const nlohmann::json& args);

// The interactive commands.
MachinePtr new_fillet_machine();
MachinePtr new_chamfer_machine();

}  // namespace ovik::engine
