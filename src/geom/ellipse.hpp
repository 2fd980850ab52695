#pragma once
// Elliptical arcs, and the closed-form operations on circles and ellipses.

#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// E(θ) = center + cos θ·major_axis + sin θ·m with m = ratio·(−major_axis.y, major_axis.x).
// Runs counter-clockwise in the parameter from start_param to end_param.
struct EllipticArc {
  Vec2 center;
  Vec2 major_axis{1.0, 0.0};
  double ratio = 1.0;
  double start_param = 0.0;
  double end_param = kTwoPi;
  friend bool operator==(const EllipticArc&, const EllipticArc&) = default;
};

}  // namespace ovik::geom
