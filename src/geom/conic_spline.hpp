#pragma once
// Circular and elliptical arcs as exact rational quadratic splines, so that the spline
// machinery (intersections, trimming, joining) treats them like any other curve.

#include <optional>

#include "geom/ellipse.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The arc C + U·cos θ + V·sin θ for θ from `start` over the signed `sweep` (counter-clockwise
// when positive) as an open degree-2 rational spline: one piece per quarter turn or part of
// one, parameter running from 0 to about the arc length. U and V need not be perpendicular.
// None for non-finite input, |sweep| below 1e-12 or above a full turn plus 1e-9, or parallel
// axes. A circle of radius r has U = (r, 0), V = (0, r).
std::optional<Spline> arc_to_spline(Vec2 centre, Vec2 u, Vec2 v, double start, double sweep);

// The elliptical arc as arc_to_spline makes it (a sweep of at most 1e-9 being the whole
// ellipse), marked closed when it is the whole ellipse.
std::optional<Spline> ellipse_to_spline(const EllipticArc& e);

}  // namespace ovik::geom
