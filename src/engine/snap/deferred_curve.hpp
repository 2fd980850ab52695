#pragma once
// The curve a deferred tangent or perpendicular pick stands on, so that the command can finish
// the construction once its other point is known. Angles in radians, counter-clockwise from
// start to end.

#include <variant>

namespace ovik::engine {

// The curve a deferred tangent or perpendicular pick was made on.
struct SnapCircle {
  double cx = 0.0, cy = 0.0, radius = 0.0;
  friend bool operator==(const SnapCircle&, const SnapCircle&) = default;
};
struct SnapArc {
  double cx = 0.0, cy = 0.0, radius = 0.0, start_angle = 0.0, end_angle = 0.0;
  friend bool operator==(const SnapArc&, const SnapArc&) = default;
};
struct SnapLine {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  friend bool operator==(const SnapLine&, const SnapLine&) = default;
};
using DeferredCurve = std::variant<SnapCircle, SnapArc, SnapLine>;

}  // namespace ovik::engine
