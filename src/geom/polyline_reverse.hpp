#pragma once
// A bulge polyline traversed the other way round.

#include <span>
#include <vector>

#include "geom/polyline.hpp"

namespace ovik::geom {

// The vertices in the opposite order describing the same shape: each segment's bulge and widths
// move to its new start vertex, the bulge negated and the widths swapped. The last vertex of an
// open polyline starts no segment and gets bulge and widths 0.
std::vector<BulgeVertex> reverse_polyline_vertices(std::span<const BulgeVertex> vertices, bool closed);

}  // namespace ovik::geom
