#pragma once
// Bulge polylines, circular arcs and circles: the workhorse curves of the system.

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

}  // namespace ovik::geom
