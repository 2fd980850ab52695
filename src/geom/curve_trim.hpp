#pragma once
// Curve routines of trimming and extending: where a line or arc piece meets a spline, where a
// point lies along a piece, and an open spline extended to the nearest boundary ahead of one of
// its ends.

#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "geom/polyline.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The points where the piece meets the spline. An arc is taken as its exact rational spline
// (a whole circle when its sweep is at most 1e-9); an arc without a finite centre and angles
// and a finite radius above 1e-9 meets nothing.
std::vector<Vec2> curve_spline_intersections(const PolylineSegment& segment, const Spline& s);

// Where the point lies along the piece, 0 at the start of travel and 1 at its end. A line
// projects the point and clamps; a zero-length line gives 0. On an arc, the angle about the
// centre: a point outside the sweep counts as the nearer end (by angle). A non-finite point
// gives 0.
double segment_fraction_at(const PolylineSegment& segment, Vec2 p) noexcept;

enum class ExtendSplineError {
  Closed,        // "Cannot extend a closed spline."
  Invalid,       // "Invalid spline."
  NoDirection,   // "The spline has no direction at that end."
  NoEdgeAhead,   // "Object does not intersect an edge."
  CannotExtend,  // "Cannot extend that spline."
};
std::string_view message(ExtendSplineError error) noexcept;

// The spline lengthened, at the end nearer the pick (the domain end on a tie), along its end
// tangent to the nearest boundary ahead of it. The old curve is kept as it was. A non-finite
// pick chooses no end: CannotExtend.
std::expected<Spline, ExtendSplineError> extend_spline_to_edges(const Spline& s, std::span<const PolylineSegment> edges,
                                                                Vec2 pick);

}  // namespace ovik::geom
