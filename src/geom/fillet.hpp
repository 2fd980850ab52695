#pragma once
// Rounding and bevelling of corners: the arc that joins two straight legs meeting at a corner,
// and the same applied at once to every corner of a bulge polyline whose two segments are
// straight. Angles are in radians, arcs run counter-clockwise from start to end.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The fillet arc between two legs that leave `corner` along the unit directions `d1`, `d2`.
struct CornerFillet {
  Vec2 tangent1;  // on the first leg
  Vec2 tangent2;  // on the second leg
  Vec2 centre;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
};
// None when the legs are (nearly) parallel: the sine of the half angle below 1e-12.
std::optional<CornerFillet> fillet_corner(Vec2 corner, Vec2 d1, Vec2 d2, double radius);

// Every corner of the polyline rounded with one radius: each corner whose two segments are
// straight becomes the two tangent points, the first with the bulge of the arc between them.
// Corners that fold back or run straight through are passed over, and two neighbours whose trim
// lengths do not fit on the segment between them both stay sharp.
struct CornerRounding {
  std::vector<BulgeVertex> vertices;
  std::size_t count = 0;
};
CornerRounding fillet_polyline_corners(std::span<const BulgeVertex> vertices, bool closed, double radius);

// Every corner cut by a straight bevel. `cuts` gives, for the unit directions towards the
// previous vertex (u) and the next one (v), the distances along each, or none where the bevel
// does not fit that corner. Overlapping neighbours both stay sharp.
struct CornerCuts {
  double along_previous = 0.0;
  double along_next = 0.0;
};
CornerRounding chamfer_polyline_corners(std::span<const BulgeVertex> vertices, bool closed,
                                        const std::function<std::optional<CornerCuts>(Vec2, Vec2)>& cuts);

}  // namespace ovik::geom
