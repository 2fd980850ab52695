#pragma once
// The short dialogue that builds one polyline segment from an option: in arc mode Angle, CEnter,
// Direction, Radius or Second pt, in line mode Length. PLINE drives it, and so will the
// polyline-like point input of DIST and AREA. Each answer moves the dialogue to its next
// sub-step, finishes one segment (the next vertex and the bulge of the piece leading to it),
// leaves it, or fails and asks the same sub-step again.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/cmd/draw/arc_construct.hpp"
#include "engine/command/command.hpp"
#include "engine/command/prompt.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// A sub-step (0 to 16) and what it carries: an angle, a radius, or a point or direction as two
// numbers.
//   0 included angle              1 end point (angle)          2 centre (angle)
//   3 radius (angle)              4 chord direction (angle, radius)
//   5 centre                      6 end point (centre)         7 included angle (centre)
//   8 chord length (centre)       9 start tangent direction   10 end point (unit direction)
//  11 radius                     12 end point (signed radius) 13 included angle (radius)
//  14 second point on the arc    15 end point (second point)  16 length of line
struct PlineArcStep {
  std::uint8_t step = 0;
  std::array<double, 2> data{};
  friend bool operator==(const PlineArcStep&, const PlineArcStep&) = default;
};

// The sub-dialogue is given up; the caller goes back to its own prompt.
struct PlineArcLeave {
  friend bool operator==(const PlineArcLeave&, const PlineArcLeave&) = default;
};

// The next sub-step, a finished segment, or leaving.
using PlineArcOutcome = std::variant<PlineArcStep, BulgeStep, PlineArcLeave>;

// The first sub-step of an option keyword: in arc mode "Angle" 0, "CEnter" 5, "Direction" 9,
// "Radius" 11, "Second pt" 14; in line mode "Length" 16; none for anything else.
std::optional<PlineArcStep> pline_arc_keyword_step(std::string_view keyword, bool arc_mode);

// The prompt of a sub-step, from the last vertex S with the direction D of travel there.
Prompt pline_arc_prompt(const PlineArcStep& step, geom::Vec2 s, geom::Vec2 d, const Session& session);

// One input at a sub-step. A failure leaves the step as it was.
CommandResult<PlineArcOutcome> pline_arc_input(const PlineArcStep& step, geom::Vec2 s, geom::Vec2 d,
                                               const Session& session, const CommandInput& input);

// The segment a point would finish at this sub-step (previews); none where a point finishes
// nothing or makes no arc.
std::optional<BulgeStep> pline_arc_from_point(const PlineArcStep& step, geom::Vec2 s, geom::Vec2 d, geom::Vec2 p);

}  // namespace ovik::engine
