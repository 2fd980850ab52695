#pragma once
// Where a spline meets a straight segment, and where two splines meet. Both curves are cut into
// their Bézier pieces; pairs of pieces whose boxes meet are halved until both are flat, and
// every flat pair is refined from the closest points of its chords, which finds crossings and
// places where the curves only touch alike. A point counts when the curves come within a
// distance relative to their size, and is merged with one found before it nearby. Work is
// bounded: 60 halvings along one path, 400,000 pairs of pieces, 4,096 points.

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
