#pragma once
// Clipping display-list geometry to an axis-aligned rectangle, for writers whose coordinates
// have a range: polylines into the runs inside, triangle lists into triangles inside,
// polygons into the polygon inside, and infinite lines and rays into a segment.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::render {

using geom::Vec2;

// Min x, min y, max x, max y.
struct ClipBounds {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  bool valid() const noexcept { return x1 >= x0 && y1 >= y0; }
  bool contains(Vec2 p) const noexcept { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// The parameters t0 <= t1 of the part of segment a-b inside the rectangle; false when the
// segment misses it or a parameter is not finite.
bool clip_segment_to_rect(Vec2 a, Vec2 b, const ClipBounds& rect, double& t0, double& t1) noexcept;

// The runs of the polyline inside the rectangle; a polyline wholly inside comes back whole.
// Nothing for an invalid rectangle.
std::vector<std::vector<Vec2>> clip_polyline_to_rect(std::span<const Vec2> points, const ClipBounds& rect);
// The part of a triangle list (three points each) inside: triangles wholly inside stay as they
// are, the others are clipped and fanned.
std::vector<Vec2> clip_triangles_to_rect(std::span<const Vec2> triangles, const ClipBounds& rect);
// The part of the polygon inside, as one polygon; empty when nothing lies inside.
std::vector<Vec2> clip_polygon_to_rect(std::span<const Vec2> polygon, const ClipBounds& rect);
// The segment of a line (both ways) or ray (from the base) inside the rectangle; none when the
// rectangle is invalid, a coordinate is not finite, the direction is zero or the line misses.
std::optional<std::array<Vec2, 2>> clip_infinite_line_to_rect(Vec2 base, Vec2 direction, bool ray, const ClipBounds& rect);

}  // namespace ovik::render
