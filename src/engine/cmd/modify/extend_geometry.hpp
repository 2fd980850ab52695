#pragma once
// The geometry of EXTEND: one object's kind data lengthened, at the end nearer the pick, to the
// nearest boundary ahead of that end. Reads nothing from the drawing.

#include <optional>
#include <span>

#include "doc/entity.hpp"
#include "engine/command/error.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// "Object does not intersect an edge."
CommandError no_edge_intersection_error();
bool is_no_edge_intersection(const CommandError& error);

// Lines, arcs and open polylines of two or more vertices here; ellipses and splines through
// extend_ellipse_or_spline. The object keeps its z: a line's moved end is taken along the line,
// an arc's or ellipse's centre stays where it was.
CommandResult<doc::EntityKind> extend_geometry(const doc::EntityKind& kind, geom::Vec2 pick,
                                               std::span<const geom::PolylineSegment> boundary);
// Elliptical arcs and splines; any other kind fails with "Cannot extend that object.".
CommandResult<doc::EntityKind> extend_ellipse_or_spline(const doc::EntityKind& kind,
                                                        std::span<const geom::PolylineSegment> boundary,
                                                        geom::Vec2 pick);

// Where a boundary must lie to be of use to extend_geometry at this pick: the objects whose boxes
// miss it cannot stop the extension. None when the extension may reach anywhere.
std::optional<geom::Box2> extend_reach_box(const doc::EntityKind& kind, geom::Vec2 pick);

}  // namespace ovik::engine
