#include "dravelin/src/entities/curves.hpp"

#include <cmath>
#include <vector>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

}  // namespace

BoundingBox bounding_box(const CircleEntity& e) noexcept {
  const OcsBasis ocs = ocs_basis_from_normal(e.normal);
  const Vector3 c = ocs.to_world(e.center);
  const Vector3 reach{e.radius * std::hypot(ocs.x_axis.x, ocs.y_axis.x),
                      e.radius * std::hypot(ocs.x_axis.y, ocs.y_axis.y),
                      e.radius * std::hypot(ocs.x_axis.z, ocs.y_axis.z)};
  const Vector3 top = c + ocs.normal * e.thickness;
  return {min_number(c - reach, top - reach), max_number(c + reach, top + reach)};
}

BoundingBox bounding_box(const ArcEntity& e) noexcept {
  const OcsBasis ocs = ocs_basis_from_normal(e.normal);
  std::vector<double> angles{e.start_angle, e.end_angle};
  // Where each world coordinate of the circle is greatest, and least half a turn on.
  const double extremes[] = {std::atan2(ocs.y_axis.x, ocs.x_axis.x), std::atan2(ocs.y_axis.y, ocs.x_axis.y),
                             std::atan2(ocs.y_axis.z, ocs.x_axis.z)};
  double sweep = e.end_angle - e.start_angle;
  if (sweep < 0) sweep += kTurn;
  const bool full = sweep >= kTurn - 1e-12;
  for (const double theta : extremes) {
    for (const double c : {theta, theta + std::numbers::pi}) {
      if (full || angle_in_turn(c - e.start_angle) <= sweep + 1e-12) angles.push_back(c);
    }
  }
  BoundingBox box;
  bool first = true;
  const auto take = [&](const Vector3& p) {
    if (first) {
      box = BoundingBox::at(p);
      first = false;
    } else {
      include(box, p);
    }
  };
  for (const double a : angles) {
    const Vector3 p =
        ocs.to_world({e.center.x + e.radius * std::cos(a), e.center.y + e.radius * std::sin(a), e.center.z});
    take(p);
    if (e.thickness != 0.0) take(p + ocs.normal * e.thickness);
  }
  return box;
}

BoundingBox bounding_box(const EllipseEntity& e) noexcept {
  const double major = length(e.major_axis);
  const double reach = std::fmax(major, e.axis_ratio * major);
  return {{e.center.x - reach, e.center.y - reach, e.center.z}, {e.center.x + reach, e.center.y + reach, e.center.z}};
}

void translate(CircleEntity& e, const Vector3& v) noexcept { e.center += ocs_basis_from_normal(e.normal).to_ocs(v); }

void translate(ArcEntity& e, const Vector3& v) noexcept { e.center += ocs_basis_from_normal(e.normal).to_ocs(v); }

void translate(EllipseEntity& e, const Vector3& v) noexcept { e.center += v; }

void apply_matrix(CircleEntity& e, const Matrix4& m) noexcept { transform_circle(e, m); }
void apply_matrix(ArcEntity& e, const Matrix4& m) noexcept { transform_arc(e, m); }
void apply_matrix(EllipseEntity& e, const Matrix4& m) noexcept { transform_ellipse(e, m); }

}  // namespace dravelin
