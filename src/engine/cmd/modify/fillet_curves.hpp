#pragma once
// The fillet of two objects that are not both lines: lines, arcs and circles with one another.

#include <optional>

#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// Joins the two objects with an arc of the radius (or, with a radius of 0, trims or extends
// them to the crossing nearest the picks), in the space of the first object. The arc's handle.
// What cutting one object at its tangent point gives: new kind data, no change, or a failure;
// and the unit direction in which the kept part runs out through the tangent point, when the
// object was changed.
struct TangentCut {
  enum class Status : std::uint8_t { Changed, Unchanged, Failed };
  Status status = Status::Unchanged;
  std::optional<doc::EntityKind> kind;
  std::optional<geom::Vec2> direction;
};
// A line keeps its end on the pick's side and ends at the tangent point; an arc's start or end
// moves to it (the side of the pick stays, a short arc grows); a circle stays whole. Anything
// else fails.
TangentCut trim_simple_curve_at_tangent(const doc::EntityKind& kind, geom::Vec2 pick, geom::Vec2 tangent_point);
// The same for ellipses (cut, or grown when the point lies beyond the arc; a whole ellipse stays)
// and open splines (cut at the parameter; a closed spline stays); other kinds as above.
TangentCut trim_curve_at_tangent(const doc::EntityKind& kind, geom::Vec2 pick, double param,
                                 geom::Vec2 tangent_point);

// The fillet of two objects of which one at least is an ellipse or a spline (the other may be a
// line, an arc or a circle): the arc of the radius touching both nearest the picks, both objects
// cut or extended to it. With radius 0 both meet at their crossing nearest the picks.
CommandResult<std::optional<doc::Handle>> fillet_ellipse_spline(Session& session, doc::Handle first,
                                                                geom::Vec2 first_pick, doc::Handle second,
                                                                geom::Vec2 second_pick, double radius,
                                                                const doc::Entity& first_object,
                                                                const doc::Entity& second_object);

CommandResult<std::optional<doc::Handle>> fillet_simple_objects(Session& session, doc::Handle first,
                                                                geom::Vec2 first_pick, doc::Handle second,
                                                                geom::Vec2 second_pick, double radius);

}  // namespace ovik::engine
