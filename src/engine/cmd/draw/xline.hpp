#pragma once
// XLINE: construction lines (infinite lines) through points, at fixed or typed angles or at an
// angle to a picked line, as bisectors of angles, and parallel to picked lines at a distance or
// through a point; at the command line and as the `xline` tool.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// Adds a construction line through the base point along the direction (normalised);
// Failed "Invalid direction." for a direction of 1e-9 or less or a base that is not finite.
CommandResult<doc::Handle> add_xline(Session& session, geom::Vec2 base, geom::Vec2 direction);
// The unit bisector of the angle at the vertex from the start point to the end point; a quarter
// turn from the start's direction for a straight angle; none when either arm has no length.
std::optional<geom::Vec2> bisector_direction(geom::Vec2 vertex, geom::Vec2 start, geom::Vec2 end);
// A point and the unit direction of a line, ray or construction line, or of a straight segment of
// a polyline (the segment nearest the pick, else the first); Failed "Select a line object." for
// anything else.
CommandResult<std::pair<geom::Vec2, geom::Vec2>> line_of_object(const Session& session, doc::Handle handle,
                                                                std::optional<geom::Vec2> pick);

// What XLINE asks for next.
enum class XlineStep : std::uint8_t {
  Point,
  ThroughAtAngle,
  Angle,
  ReferenceLine,
  ReferenceAngle,
  Bisect,
  OffsetDistance,
  OffsetLine,
  OffsetSide,
};

class XlineCommand final : public CommandMachine {
 public:

  std::optional<geom::Vec2> first;
  std::optional<double> distance;  // none: through a point
  std::optional<std::pair<geom::Vec2, geom::Vec2>> line;  // origin and unit direction
  XlineStep step = XlineStep::Point;
  double angle = 0.0;
  std::vector<geom::Vec2> bisect;  // the vertex, then the start point

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

MachinePtr new_xline_command();

// {base, through} | {base, angle} | {base, hor|ver: true} | {vertex, start, end} |
// {handle, distance, side} | {handle, through} -> {"handle": ...}.
CommandResult<nlohmann::json> xline_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
