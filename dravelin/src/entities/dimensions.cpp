#include "dravelin/src/entities/dimensions.hpp"

#include <cmath>

namespace dravelin {

namespace {

// A zero vector is kept as it is.
Vector3 unit_or_same(const Vector3& v) noexcept {
  const double length = std::sqrt(dot(v, v));
  return length > 0 ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

}  // namespace

double ordinate_measurement(const DimensionGeometry& g) noexcept {
  const Vector3 n = unit_or_same(g.normal);
  // The arbitrary axis of the plane.
  constexpr double kNearPole = 1.0 / 64.0;
  const Vector3 ax = unit_or_same(std::fabs(n.x) < kNearPole && std::fabs(n.y) < kNearPole
                                      ? cross(Vector3{0, 1, 0}, n)
                                      : cross(Vector3{0, 0, 1}, n));
  const Vector3 ay = unit_or_same(cross(n, ax));
  const Vector3 d = g.first_point - g.definition_point;
  const double u = dot(d, ax);
  const double v = dot(d, ay);
  const double s = std::sin(g.horizontal_direction);
  const double c = std::cos(g.horizontal_direction);
  return (g.flags & kOrdinateXType) ? std::fabs(u * c - v * s) : std::fabs(u * s + v * c);
}

double update_ordinate_measurement(DimensionGeometry& g) noexcept { return g.measurement = ordinate_measurement(g); }

}  // namespace dravelin
