#pragma once
// How a picked object takes part in a tangency: lines, rays, construction lines and the straight
// segments of 2D polylines as infinite lines; circles, arcs and arc segments as whole circles. The
// tangent circles and FILLET of lines, arcs and circles use it.

#include <optional>

#include "doc/entity.hpp"
#include "geom/tangent.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The target of the object at the pick point; a polyline gives its segment nearest the pick (the
// earlier one on ties). None for other kinds, a line of 1e-9 or less and a polyline without
// segments.
std::optional<geom::TangentTarget> tangent_target_of(const doc::EntityKind& kind, geom::Vec2 pick);

}  // namespace ovik::engine
