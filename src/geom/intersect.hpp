#pragma once
// Closed-form intersections of the two simple curve pieces: straight pieces (a segment, or the
// infinite line through its two points) and circular pieces (an arc, or its whole circle).
// Degenerate or non-finite input gives no result, never a point with a NaN in it.

#include <optional>
#include <vector>

#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// A point of a line p0 + t·(p1 − p0); t is not limited to [0, 1].
struct LineHit {
  Vec2 point;
  double t = 0.0;
  friend bool operator==(const LineHit&, const LineHit&) = default;
};

// The crossing of two infinite lines with the parameter on each.
struct LinesHit {
  Vec2 point;
  double t = 0.0;  // on the first line
  double u = 0.0;  // on the second line
  friend bool operator==(const LinesHit&, const LinesHit&) = default;
};

// Whether the directions count as parallel: |dA × dB| < max(|dA|·|dB|, 1e-300) · 1e-14. A zero
// direction is parallel to everything.
bool directions_parallel(Vec2 da, Vec2 db) noexcept;

// The line through p0 and p1 with the circle: no hit, one (a tangency within 1e-12·r² of the
// squared radius, at the foot of the perpendicular) or two, by ascending t. No hit for a line
// shorter than 1e-9.
std::vector<LineHit> intersect_line_circle(Vec2 p0, Vec2 p1, const Circle2& circle);

// Zero, one (touching) or two points; with two, the one left of the line from the first centre
// to the second comes first. Concentric circles and negative radii give none.
std::vector<Vec2> intersect_circles(const Circle2& c1, const Circle2& c2);

// The infinite lines a0a1 and b0b1; none when parallel.
std::optional<LinesHit> intersect_lines(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) noexcept;

// The segments a0a1 and b0b1, with a slack of 1e-9 on both normalised parameters; collinear
// segments, overlapping or not, give none.
std::optional<Vec2> intersect_segments(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) noexcept;

// Zero to two points where the pieces meet. An arc covers start_angle counter-clockwise to
// end_angle whatever its travel direction, with |radius|. Unbounded: a line stands for its
// infinite line and an arc for its whole circle. A line's points come in its direction,
// whichever argument it is; two arcs' points in the order of `intersect_circles`.
std::vector<Vec2> intersect_curve_pair(const PolylineSegment& first, const PolylineSegment& second, bool unbounded);

}  // namespace ovik::geom
