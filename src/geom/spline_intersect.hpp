#pragma once
// Where a spline meets a straight segment, and where two splines meet. Both searches sample the
// first curve at its seed parameters, bisect every sign change of a signed distance, then look
// for places where the curves only touch; every hit is checked against a distance tolerance
// relative to the curves' size and merged with hits found before. Loops are bounded (80
// bisection steps, 48 golden-section steps, 24 alternating projections, 4 touch candidates).

#include <vector>

#include "geom/intersect.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The points where the spline meets the segment from a to b with their fraction along it (0 at
// a, 1 at b), in the order found. Empty for a
// spline the searches do not accept (spline_searchable), a non-finite end, a segment not longer
// than 1e-9, or a spline that is not finite at one of its seeds.
std::vector<LineHit> spline_segment_intersections(const Spline& s, Vec2 a, Vec2 b);

// The points where two splines meet, in the order found along the first. Empty when either is
// not searchable or both are the same spline (same degree, knots, control points and weights).
std::vector<Vec2> spline_spline_intersections(const Spline& first, const Spline& second);

}  // namespace ovik::geom
