// The body of the dimensions: every point moved, the angles carried from the plane of the old
// normal into that of the new one, and the measurement taken again from the moved points. The
// drawn block is left as it is.

#include <cmath>

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

double transform_angle_between_normals(double angle, const OcsBasis& from, const OcsBasis& to,
                                       const Matrix4& m) noexcept {
  const Vector3 d = m.transform_vector(from.x_axis * std::cos(angle) + from.y_axis * std::sin(angle));
  if (length_squared(d) <= 1e-24) return angle;
  return std::atan2(dot(to.y_axis, d), dot(to.x_axis, d));
}

namespace {

// The kind's points other than its primary one, each through the point transform.
struct MoveOthers {
  const Matrix4& m;
  void map(Vector3& p) const noexcept { p = m.transform_point(p); }
  void operator()(AlignedDimension& k) const noexcept { map(k.first_point), map(k.second_point); }
  void operator()(LinearDimension& k) const noexcept { map(k.first_point), map(k.second_point); }
  void operator()(RadialDimension& k) const noexcept { map(k.center); }
  void operator()(DiametricDimension& k) const noexcept { map(k.chord_point); }
  void operator()(Angular2LineDimension& k) const noexcept {
    map(k.first_line_start), map(k.first_line_end), map(k.second_line_start), map(k.arc_point);
  }
  void operator()(Angular3PointDimension& k) const noexcept {
    map(k.first_point), map(k.second_point), map(k.vertex);
  }
  void operator()(OrdinateDimension& k) const noexcept { map(k.feature_location), map(k.leader_end); }
  void operator()(ArcDimension& k) const noexcept {
    map(k.first_point), map(k.second_point), map(k.arc_center), map(k.first_leader_point),
        map(k.second_leader_point);
  }
  void operator()(LargeRadialDimension& k) const noexcept {
    map(k.chord_point), map(k.jog_point), map(k.override_center);
  }
};

// An ordinate dimension keeps its horizontal direction as the angle of a frame turned by −h, so
// that a rotation about its normal leaves the measurement and the text's own angle as they were.
void transform_ordinate(OrdinateDimension& k, const Matrix4& m) noexcept {
  DimensionGeometry& g = k.geometry;
  const double h = g.horizontal_direction;
  const double t = g.text_rotation;
  k.origin = m.transform_point(k.origin);
  g.definition_point = k.origin;
  MoveOthers{m}(k);
  g.text_middle_point = m.transform_point(g.text_middle_point);
  const OcsBasis from = ocs_basis_from_normal(g.normal);
  const Vector3 normal = transform_normal(m, g.normal);
  const OcsBasis to = ocs_basis_from_normal(normal);
  g.insertion_point = map_ocs_point(from, to, m, g.insertion_point);
  g.normal = normal;
  double e = -h;
  const Vector3 u = m.transform_vector(from.x_axis * std::cos(-h) + from.y_axis * std::sin(-h));
  if (length_squared(u) > 1e-24) {
    e = std::atan2(dot(to.y_axis, u), dot(to.x_axis, u));
    g.horizontal_direction = -e;
  }
  const Vector3 v = m.transform_vector(from.x_axis * std::cos(t - h) + from.y_axis * std::sin(t - h));
  if (length_squared(v) > 1e-24) {
    const double a = std::atan2(dot(to.y_axis, v), dot(to.x_axis, v));
    g.text_rotation = std::atan2(std::sin(a - e), std::cos(a - e));
  }
  g.measurement = ordinate_measurement(k);
}

}  // namespace

void transform_dimension(DimensionType& d, const Matrix4& m) noexcept {
  std::visit(
      [&](auto& k) {
        k.common.raw_record.reset();
        using K = std::remove_cvref_t<decltype(k)>;
        if constexpr (std::is_same_v<K, OrdinateDimension>) {
          transform_ordinate(k, m);
        } else {
          DimensionGeometry& g = k.geometry;
          const OcsBasis from = ocs_basis_from_normal(g.normal);
          const Vector3 normal = transform_normal(m, g.normal);
          const OcsBasis to = ocs_basis_from_normal(normal);
          const auto carry = [&](double a) { return transform_angle_between_normals(a, from, to, m); };
          // A mirror keeps the text's angles: the text stays readable.
          if (m.linear_determinant() >= 0) {
            if (g.text_rotation != 0.0) g.text_rotation = carry(g.text_rotation);
            g.horizontal_direction = carry(g.horizontal_direction);
          }
          g.insertion_rotation = carry(g.insertion_rotation);
          if constexpr (std::is_same_v<K, LinearDimension>) {
            k.rotation = carry(k.rotation);
            if (k.oblique_angle != 0.0) k.oblique_angle = carry(k.oblique_angle);
          }
          Vector3& primary = primary_point_of(k);
          primary = m.transform_point(primary);
          g.definition_point = primary;
          g.text_middle_point = m.transform_point(g.text_middle_point);
          g.insertion_point = map_ocs_point(from, to, m, g.insertion_point);
          g.normal = normal;
          MoveOthers{m}(k);
        }
      },
      d.kind);
  if (!std::holds_alternative<OrdinateDimension>(d.kind)) dimension_geometry(d).measurement = dimension_measurement(d);
}

}  // namespace dravelin
