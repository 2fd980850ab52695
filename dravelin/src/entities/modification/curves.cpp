// The bodies of the point and curve kinds.

#include <cmath>
#include <numbers>

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

}  // namespace

Vector3 map_ocs_point(const OcsBasis& from, const OcsBasis& to, const Matrix4& m, const Vector3& p) noexcept {
  return to.to_ocs(m.transform_point(from.to_world(p)));
}

void transform_rotation_angle(double& angle, const Vector3& old_normal, const Matrix4& m) noexcept {
  const OcsBasis from = ocs_basis_from_normal(old_normal);
  const Vector3 d = m.transform_vector(from.x_axis * std::cos(angle) + from.y_axis * std::sin(angle));
  const OcsBasis to = ocs_basis_from_normal(map_direction(m, old_normal));
  const double x = dot(to.x_axis, d);
  const double y = dot(to.y_axis, d);
  if (x == 0.0 && y == 0.0) return;
  angle = std::atan2(y, x);
}

void transform_point_entity(PointEntity& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const Vector3 old_normal = e.normal;
  e.location = m.transform_point(e.location);
  e.normal = map_direction(m, old_normal);
  transform_rotation_angle(e.x_axis_angle, old_normal, m);
}

void transform_line(LineEntity& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  e.start = m.transform_point(e.start);
  e.end = m.transform_point(e.end);
  e.normal = map_direction(m, e.normal);
}

namespace {

template <class R>
void transform_infinite_line(R& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  e.base_point = m.transform_point(e.base_point);
  e.direction = map_direction(m, e.direction);
}

}  // namespace

void transform_ray(RayEntity& e, const Matrix4& m) noexcept { transform_infinite_line(e, m); }
void transform_ray(XLineEntity& e, const Matrix4& m) noexcept { transform_infinite_line(e, m); }

void transform_circle(CircleEntity& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const OcsBasis from = ocs_basis_from_normal(e.normal);
  e.normal = map_direction(m, e.normal);
  e.center = map_ocs_point(from, ocs_basis_from_normal(e.normal), m, e.center);
  e.radius *= m.x_scale();
}

void transform_arc(ArcEntity& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const OcsBasis from = ocs_basis_from_normal(e.normal);
  const Vector3 c = from.to_world(e.center);
  const Vector3 s = c + (from.x_axis * std::cos(e.start_angle) + from.y_axis * std::sin(e.start_angle)) * e.radius;
  const Vector3 t = c + (from.x_axis * std::cos(e.end_angle) + from.y_axis * std::sin(e.end_angle)) * e.radius;
  const Vector3 c2 = m.transform_point(c);
  const Vector3 s2 = m.transform_point(s) - c2;
  const Vector3 t2 = m.transform_point(t) - c2;
  e.normal = map_direction(m, e.normal);
  const OcsBasis to = ocs_basis_from_normal(e.normal);
  e.center = to.to_ocs(c2);
  const double alpha = std::atan2(dot(to.y_axis, s2), dot(to.x_axis, s2));
  const double beta = std::atan2(dot(to.y_axis, t2), dot(to.x_axis, t2));
  // A mirror reverses the winding: the arc still runs counter-clockwise from start to end.
  const bool mirrored = m.linear_determinant() < 0;
  const double sweep = e.end_angle - e.start_angle;
  if (sweep >= kFullTurn - 1e-12) {
    // A whole circle stored as an arc: both ends are one point, which alone would leave an
    // arc of no sweep. It stays whole from the image of that point.
    e.start_angle = alpha;
    e.end_angle = alpha + sweep;
  } else {
    e.start_angle = mirrored ? beta : alpha;
    e.end_angle = mirrored ? alpha : beta;
  }
  e.radius *= m.x_scale();
}

void transform_ellipse(EllipseEntity& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const auto degenerate = [&](const Vector3& major) {
    e.center = m.transform_point(e.center);
    e.major_axis = major;
    e.normal = map_direction(m, e.normal);
  };
  if (length(e.normal) <= 1e-12 || length(e.major_axis) <= 1e-12) {
    degenerate(m.transform_vector(e.major_axis));
    return;
  }
  const Vector3 n = normalized(e.normal);
  const Vector3 minor = cross(n, e.major_axis) * e.axis_ratio;
  const Vector3 u = m.transform_vector(e.major_axis);
  const Vector3 v = m.transform_vector(minor);
  // The principal semi-axes of the image of the conjugate pair (u, v).
  const double theta = 0.5 * std::atan2(2 * dot(u, v), length_squared(u) - length_squared(v));
  const Vector3 a = u * std::cos(theta) + v * std::sin(theta);
  const Vector3 b = v * std::cos(theta) - u * std::sin(theta);
  const Vector3 normal = cross(a, b);
  const double la = length(a);
  if (la <= 1e-12 || length(normal) <= 1e-12 * la * la) {
    degenerate(u);
    return;
  }
  e.center = m.transform_point(e.center);
  e.major_axis = a;
  e.normal = normal * (1.0 / length(normal));
  e.axis_ratio = std::fmin(length(b) / la, 1.0);
  if (std::fabs(e.end_parameter - e.start_parameter - kFullTurn) < 1e-10) return;
  double sweep = angle_in_turn(e.end_parameter - e.start_parameter);
  if (sweep <= 1e-12) sweep = kFullTurn;
  e.start_parameter = angle_in_turn(e.start_parameter - theta);
  e.end_parameter = e.start_parameter + sweep;
}

namespace {

// The factor tolerances scale by: the longest column of L when the columns are perpendicular to
// one another, else the root of the sum of the squares of all nine entries.
double tolerance_factor(const Matrix4& m) noexcept {
  const Vector3 c[3] = {{m.at(0, 0), m.at(1, 0), m.at(2, 0)},
                        {m.at(0, 1), m.at(1, 1), m.at(2, 1)},
                        {m.at(0, 2), m.at(1, 2), m.at(2, 2)}};
  const double g = std::fmax(std::fmax(length(c[0]), length(c[1])), length(c[2]));
  const double limit = g * g * 1e-12;
  const bool perpendicular = std::fabs(dot(c[0], c[1])) <= limit && std::fabs(dot(c[0], c[2])) <= limit &&
                             std::fabs(dot(c[1], c[2])) <= limit;
  if (perpendicular) return g;
  return std::sqrt(length_squared(c[0]) + length_squared(c[1]) + length_squared(c[2]));
}

}  // namespace

void transform_spline(SplineEntity& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  for (Vector3& p : e.control_points) p = m.transform_point(p);
  for (Vector3& p : e.fit_points) p = m.transform_point(p);
  e.start_tangent = m.transform_vector(e.start_tangent);
  e.end_tangent = m.transform_vector(e.end_tangent);
  const double f = tolerance_factor(m);
  e.control_point_tolerance *= f;
  e.fit_tolerance *= f;
  e.normal = transform_normal(m, e.normal);
}

void transform_helix(HelixEntity& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  transform_spline(e.spline, m);
  const Vector3 base = e.axis_base_point;
  const Vector3 start = e.start_point;
  e.axis_base_point = m.transform_point(base);
  e.start_point = m.transform_point(start);
  const Vector3 axis = m.transform_vector(normalized(e.axis_vector));
  e.axis_vector = normalized(axis);
  e.radius = length(m.transform_vector(start - base));
  e.turn_height *= length(axis);
  if (m.linear_determinant() < 0) e.handedness = e.handedness == 0 ? 1 : 0;
}

}  // namespace dravelin
