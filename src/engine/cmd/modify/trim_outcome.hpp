#pragma once
// What trimming one object at one pick gives: the pieces that remain (kind data only; the
// caller keeps the first under the object's handle and adds the others), nothing to do, or a
// failure whose reason callers test and whose message the command line shows.

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/entity.hpp"
#include "engine/command/error.hpp"

namespace ovik::engine {

enum class TrimFailure : std::uint8_t {
  SplineNeedsTwoCuts,   // "Spline must intersect cutting edges at two or more points."
  CannotTrimSpline,     // "Cannot trim that spline."
  MissesEdges,          // "Object does not intersect a cutting edge."
  PickOnCut,            // "The pick is on the cut: nothing to trim."
  CircleNeedsTwoCuts,   // "Circle must intersect cutting edges at two or more points."
  EllipseNeedsTwoCuts,  // "Ellipse must intersect cutting edges at two or more points."
  CurveNeedsTwoCuts,    // "Curve must intersect cutting edges at least twice."
  InvalidSpline,        // "Invalid spline."
  CannotTrimObject,     // "Cannot trim that object."
  TooManySegments,      // "Too many segments to trim the polyline where it crosses itself."
  TooManyCrossings,     // "Too many crossings to trim the polyline where it crosses itself."
};
std::string_view message(TrimFailure reason) noexcept;
// Whether the failure says the object reaches no cutting edge at all (or too few to cut a closed
// curve), so that Quick mode may erase it. A closed polyline cut at one place only is not such a
// miss: it does reach an edge.
bool misses_all_edges(TrimFailure reason) noexcept;
// The Failed command error with the reason's message.
CommandError trim_error(TrimFailure reason);

struct TrimOutcome {
  // What remains of the object, in order; empty when nothing does.
  struct Pieces {
    std::vector<doc::EntityKind> kinds;
  };
  // Nothing to trim at this pick: the object stays and no message is shown.
  struct Nothing {};
  struct Failure {
    TrimFailure reason;
    std::string_view message() const noexcept { return engine::message(reason); }
  };
  std::variant<Pieces, Nothing, Failure> value;
};

}  // namespace ovik::engine
