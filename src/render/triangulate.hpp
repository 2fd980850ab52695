#pragma once
// Filling closed rings by the even-odd rule as a flat list of triangles: every fill in a display
// list is handed to writers this way, so no writer needs a polygon filler of its own.

#include <span>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::render {

// Most edges a triangulation takes; more give no triangles.
inline constexpr std::size_t kMaxTriangulatedEdges = 200'000;
// The run stops once the output holds more points than this.
inline constexpr std::size_t kMaxTriangulatedPoints = 6'000'000;

// Triangles (three points each) covering exactly the area the rings enclose by the even-odd
// rule: a ring inside another is a hole, overlapping rings leave their overlap empty, a
// self-crossing ring is split at its crossings. Rings of fewer than 3 points and edges with a
// non-finite end are ignored. The plane is cut into slabs between vertex heights; in each slab
// the edges, sorted by x, are paired left to right.
std::vector<geom::Vec2> triangulate_even_odd(std::span<const std::vector<geom::Vec2>> rings);

}  // namespace ovik::render
