#pragma once
// Where one cutting edge (a line or arc piece) meets an ellipse.

#include <vector>

#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The points where the edge meets the elliptical arc: a line edge as its segment, an arc edge
// as the arc it covers.
std::vector<geom::Vec2> ellipse_edge_intersections(const geom::PolylineSegment& edge, const geom::EllipticArc& ellipse);

}  // namespace ovik::engine
