#pragma once
// Bulge polylines, circular arcs and circles: the workhorse curves of the system.

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::geom {

// One polyline vertex. The bulge describes the piece from this vertex to the next:
// tan(θ/4) of the included angle, positive for a counter-clockwise arc, 0 for a straight piece.
struct BulgeVertex {
  Vec2 p;
  double bulge = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  friend bool operator==(const BulgeVertex&, const BulgeVertex&) = default;
};

// A closed polyline has a piece from the last vertex back to the first (with the last bulge).
struct BulgePolyline {
  std::vector<BulgeVertex> vertices;
  bool closed = false;
  friend bool operator==(const BulgePolyline&, const BulgePolyline&) = default;
};

// Runs counter-clockwise from start_angle to end_angle; a sweep of at most 1e-9 is the full circle.
struct CircularArc {
  Vec2 center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  friend bool operator==(const CircularArc&, const CircularArc&) = default;
};

struct Circle2 {
  Vec2 center;
  double radius = 0.0;
  friend bool operator==(const Circle2&, const Circle2&) = default;
};

struct LineSegment {
  Vec2 start;
  Vec2 end;
  friend bool operator==(const LineSegment&, const LineSegment&) = default;
};

// `ccw` true: travel from start_angle to end_angle (positive bulge); false: from end_angle back
// to start_angle. The geometry is the same either way.
struct ArcSegment {
  CircularArc arc;
  bool ccw = true;
  friend bool operator==(const ArcSegment&, const ArcSegment&) = default;
};

// One piece of a polyline.
using PolylineSegment = std::variant<LineSegment, ArcSegment>;

// Every arc flattener stops at this many chords.
inline constexpr std::size_t kMaxChords = 4096;
// The point budget `flatten_polyline_default` starts with.
inline constexpr std::size_t kDefaultFlattenBudget = 4'000'000;

// ---- polylines ---------------------------------------------------------------------------

// One vertex per point, all bulges and widths 0.
BulgePolyline polyline_from_points(std::span<const Vec2> points, bool closed);
// The line and arc pieces in vertex order. A piece with a chord of at most 1e-9 and no bulge is
// skipped; one with a bulge but no usable arc becomes a Line (possibly of zero length).
std::vector<PolylineSegment> polyline_segments(const BulgePolyline& poly);
double polyline_length(const BulgePolyline& poly) noexcept;
// Signed area, positive for counter-clockwise order. An open polyline is closed by a straight
// chord from its last vertex to its first.
double polyline_area(const BulgePolyline& poly) noexcept;
// Centroid of the region `polyline_area` measures; none when that area is (relatively) zero.
std::optional<Vec2> polyline_centroid(const BulgePolyline& poly) noexcept;
// The empty box for a polyline without (finite) points.
Box2 polyline_extents(const BulgePolyline& poly) noexcept;
// Points along the polyline within the chord tolerance. `budget` is the number of points still
// allowed: each flattened piece uses up the points it produced, and once it is 0 every piece
// gives only its two ends. Consecutive points within 1e-9 appear once.
std::vector<Vec2> flatten_polyline(const BulgePolyline& poly, double tolerance, std::size_t& budget);
// `flatten_polyline` with a fresh budget of 4,000,000 points.
std::vector<Vec2> flatten_polyline_default(const BulgePolyline& poly, double tolerance);

// ---- pieces and arcs ---------------------------------------------------------------------

// Sweep of a counter-clockwise run from `start` to `end`: normalize_angle(end − start), where a
// sweep of at most 1e-9 is the full turn 2π.
double ccw_sweep(double start, double end) noexcept;

// The arc of a bulge from p0 to p1, with ccw = (bulge > 0); none for a (nearly) zero or
// non-finite bulge or a chord of at most 1e-9.
std::optional<ArcSegment> bulge_arc(Vec2 p0, Vec2 p1, double bulge) noexcept;
// tan(θ/4) of the included angle θ.
double bulge_from_angle(double included_angle) noexcept;

// Chords for an arc of radius r and sweep |sweep| whose sagitta stays within the tolerance
// (never finer than 1e-6 of the radius): 1 to 4096.
std::size_t chord_count(double radius, double sweep, double tolerance) noexcept;
// Appends the points of the arc counter-clockwise from start_angle, both ends included.
void flatten_arc(const CircularArc& arc, double tolerance, std::vector<Vec2>& out);
// Appends the points of the piece in its direction of travel, both ends included.
void flatten_segment(const PolylineSegment& seg, double tolerance, std::vector<Vec2>& out);

// t = 0 is the start of travel, t = 1 its end.
Vec2 segment_point_at(const PolylineSegment& seg, double t) noexcept;
// Unit tangent at the start of travel (zero for a degenerate piece).
Vec2 segment_start_tangent(const PolylineSegment& seg) noexcept;
double segment_length(const PolylineSegment& seg) noexcept;
Vec2 segment_midpoint(const PolylineSegment& seg) noexcept;
Box2 segment_extents(const PolylineSegment& seg) noexcept;
Vec2 segment_nearest_point(const PolylineSegment& seg, Vec2 q) noexcept;
// A positive distance moves the piece to the left of travel; none when an arc would be left
// with a radius of at most 1e-9.
std::optional<PolylineSegment> offset_polyline_segment(const PolylineSegment& seg, double distance) noexcept;

// Whether the angle lies on the arc, with a slack of 1e-12 at both ends.
bool arc_contains_angle(const CircularArc& arc, double angle) noexcept;
double arc_length(const CircularArc& arc) noexcept;
Vec2 arc_midpoint(const CircularArc& arc) noexcept;
Box2 arc_extents(const CircularArc& arc) noexcept;
Vec2 nearest_point_on_arc(const CircularArc& arc, Vec2 q) noexcept;

// None for non-finite or (relatively) collinear points.
std::optional<Circle2> circle_through_points(Vec2 p1, Vec2 p2, Vec2 p3) noexcept;
// The counter-clockwise arc of the circle through the three points that holds the middle one.
std::optional<CircularArc> arc_through_points(Vec2 start, Vec2 middle, Vec2 end) noexcept;
// Counter-clockwise from start to the direction of end; the radius is |start − centre|.
CircularArc arc_from_start_center_end(Vec2 start, Vec2 centre, Vec2 end) noexcept;

}  // namespace ovik::geom
