#include "dravelin/src/entities/dimensions.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <type_traits>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

namespace {

constexpr double kDimensionTurn = 2 * std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The z term added to the sum of the y and x terms.
double point_distance(const Vector3& a, const Vector3& b) noexcept {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dz * dz + (dy * dy + dx * dx));
}

// The angle between two directions in [0, π]; 0 when either has no length.
double direction_angle(const Vector3& u, const Vector3& v) noexcept {
  return std::atan2(length(cross(u, v)), dot(u, v));
}

template <class F>
decltype(auto) visit_kind(DimensionType& d, F&& f) {
  return std::visit(std::forward<F>(f), d.kind);
}

constexpr std::array<std::string_view, 9> kTypeNames = {
    "DIMENSION_ALIGNED",       "DIMENSION_LINEAR",        "DIMENSION_RADIUS",
    "DIMENSION_DIAMETER",      "DIMENSION_ANGULAR_2LINE", "DIMENSION_ANGULAR_3POINT",
    "DIMENSION_ORDINATE",      "ARC_DIMENSION",           "LARGE_RADIAL_DIMENSION",
};

}  // namespace

DimensionType new_dimension_entity(std::uint8_t dimension_type) {
  DimensionType d;
  switch (dimension_type) {
    case 0: d.kind = LinearDimension{}; break;
    case 2: d.kind = Angular2LineDimension{}; break;
    case 3: d.kind = DiametricDimension{}; break;
    case 4: d.kind = RadialDimension{}; break;
    case 5: d.kind = Angular3PointDimension{}; break;
    case 6: d.kind = OrdinateDimension{}; break;
    case 8: d.kind = ArcDimension{}; break;
    case 9: d.kind = LargeRadialDimension{}; break;
    default: d.kind = AlignedDimension{}; break;
  }
  dimension_geometry(d).dimension_type = dimension_type;
  return d;
}

DimensionType new_dimension_aligned(const Vector3& first_point, const Vector3& second_point) {
  DimensionType d = new_dimension_entity(1);
  auto& k = std::get<AlignedDimension>(d.kind);
  k.first_point = first_point;
  k.second_point = second_point;
  k.geometry.measurement = point_distance(first_point, second_point);
  return d;
}

DimensionType new_dimension_linear(const Vector3& first_point, const Vector3& second_point, double rotation) {
  DimensionType d = new_dimension_entity(0);
  auto& k = std::get<LinearDimension>(d.kind);
  k.first_point = first_point;
  k.second_point = second_point;
  k.rotation = rotation;
  k.geometry.measurement = point_distance(first_point, second_point);
  return d;
}

DimensionType new_dimension_radius(const Vector3& center, const Vector3& chord_point) {
  DimensionType d = new_dimension_entity(4);
  auto& k = std::get<RadialDimension>(d.kind);
  k.center = center;
  k.chord_point = chord_point;
  k.geometry.definition_point = chord_point;
  k.geometry.measurement = point_distance(center, chord_point);
  return d;
}

DimensionType new_dimension_diameter(const Vector3& chord_point, const Vector3& far_chord_point) {
  DimensionType d = new_dimension_entity(3);
  auto& k = std::get<DiametricDimension>(d.kind);
  k.chord_point = chord_point;
  k.far_chord_point = far_chord_point;
  k.geometry.definition_point = far_chord_point;
  k.geometry.measurement = point_distance(chord_point, far_chord_point);
  return d;
}

DimensionType new_dimension_ordinate(const Vector3& feature_location, const Vector3& leader_end, bool x_type) {
  DimensionType d = new_dimension_entity(6);
  auto& k = std::get<OrdinateDimension>(d.kind);
  k.feature_location = feature_location;
  k.leader_end = leader_end;
  k.x_type = x_type;
  k.geometry.measurement = ordinate_measurement(k);
  return d;
}

const DimensionGeometry& dimension_geometry(const DimensionType& d) noexcept {
  return std::visit([](const auto& k) -> const DimensionGeometry& { return k.geometry; }, d.kind);
}
DimensionGeometry& dimension_geometry(DimensionType& d) noexcept {
  return std::visit([](auto& k) -> DimensionGeometry& { return k.geometry; }, d.kind);
}

std::optional<std::string_view> effective_text(const DimensionGeometry& g) noexcept {
  if (g.text_override) return std::string_view(*g.text_override);
  if (!g.text.empty()) return std::string_view(g.text);
  return std::nullopt;
}

Vector3 primary_point(const DimensionType& d) noexcept {
  return std::visit([](const auto& k) { return primary_point_of(k); }, d.kind);
}

double ordinate_measurement(const DimensionGeometry& g, const Vector3& origin, const Vector3& feature_location,
                            bool x_type) noexcept {
  const OcsBasis ocs = ocs_basis_from_normal(g.normal);
  const Vector3 offset = feature_location - origin;
  const double x = dot(offset, ocs.x_axis);
  const double y = dot(offset, ocs.y_axis);
  const double s = std::sin(g.horizontal_direction);
  const double c = std::cos(g.horizontal_direction);
  return x_type ? std::fabs(x * c - y * s) : std::fabs(x * s + y * c);
}

double dimension_measurement(const DimensionType& d) noexcept {
  struct Measure {
    double operator()(const AlignedDimension& k) const noexcept {
      return point_distance(k.first_point, k.second_point);
    }
    double operator()(const LinearDimension& k) const noexcept {
      const OcsBasis ocs = ocs_basis_from_normal(k.geometry.normal);
      const Vector3 offset = k.second_point - k.first_point;
      const double r = std::isfinite(k.rotation) ? k.rotation : 0.0;
      return std::fabs(std::cos(r) * dot(offset, ocs.x_axis) + std::sin(r) * dot(offset, ocs.y_axis));
    }
    double operator()(const RadialDimension& k) const noexcept { return point_distance(k.center, k.chord_point); }
    double operator()(const DiametricDimension& k) const noexcept {
      return point_distance(k.chord_point, k.far_chord_point);
    }
    double operator()(const Angular2LineDimension& k) const noexcept {
      return direction_angle(k.first_line_end - k.first_line_start, k.second_line_end - k.second_line_start) *
             kDegreesPerRadian;
    }
    double operator()(const Angular3PointDimension& k) const noexcept {
      return direction_angle(k.first_point - k.vertex, k.second_point - k.vertex) * kDegreesPerRadian;
    }
    double operator()(const OrdinateDimension& k) const noexcept { return ordinate_measurement(k); }
    double operator()(const ArcDimension& k) const noexcept {
      const double span = k.end_parameter - k.start_parameter;
      double sweep = std::fmod(span, kDimensionTurn);
      if (sweep < 0) sweep += kDimensionTurn;
      if (sweep <= 1e-12 && std::fabs(span) > 1e-12) {
        sweep = kDimensionTurn;
      } else if (sweep <= 1e-12) {
        // No parameters to go by: the angle the arc's ends make about the centre.
        const OcsBasis ocs = ocs_basis_from_normal(k.geometry.normal);
        const Vector3 a = k.first_point - k.arc_center;
        const Vector3 b = k.second_point - k.arc_center;
        sweep = angle_in_turn(std::atan2(dot(b, ocs.y_axis), dot(b, ocs.x_axis)) -
                              std::atan2(dot(a, ocs.y_axis), dot(a, ocs.x_axis)));
      }
      return sweep * point_distance(k.arc_center, k.first_point);
    }
    double operator()(const LargeRadialDimension& k) const noexcept { return point_distance(k.center, k.chord_point); }
  };
  return std::visit(Measure{}, d.kind);
}

BoundingBox bounding_box(const DimensionType& d) noexcept {
  struct Points {
    std::array<Vector3, 6> p{};
    std::size_t n = 0;
    void add(const Vector3& v) noexcept { p[n++] = v; }
    void operator()(const AlignedDimension& k) noexcept {
      add(k.first_point), add(k.second_point), add(k.dimension_line_point);
    }
    void operator()(const LinearDimension& k) noexcept {
      add(k.first_point), add(k.second_point), add(k.dimension_line_point);
    }
    void operator()(const RadialDimension& k) noexcept { add(k.chord_point), add(k.center); }
    void operator()(const DiametricDimension& k) noexcept { add(k.far_chord_point), add(k.chord_point); }
    void operator()(const Angular2LineDimension& k) noexcept {
      add(k.arc_point), add(k.first_line_start), add(k.first_line_end), add(k.second_line_start),
          add(k.second_line_end);
    }
    void operator()(const Angular3PointDimension& k) noexcept {
      add(k.arc_point), add(k.first_point), add(k.second_point), add(k.vertex);
    }
    void operator()(const OrdinateDimension& k) noexcept { add(k.feature_location), add(k.leader_end); }
    void operator()(const ArcDimension& k) noexcept {
      add(k.arc_point), add(k.first_point), add(k.second_point), add(k.arc_center), add(k.first_leader_point),
          add(k.second_leader_point);
    }
    void operator()(const LargeRadialDimension& k) noexcept {
      add(k.center), add(k.chord_point), add(k.jog_point), add(k.override_center);
    }
  };
  Points points;
  std::visit(points, d.kind);
  return bbox_or_zero(std::span<const Vector3>(points.p.data(), points.n));
}

void translate(DimensionType& d, const Vector3& v) noexcept {
  struct Move {
    const Vector3& v;
    void operator()(AlignedDimension& k) const noexcept { k.first_point += v, k.second_point += v; }
    void operator()(LinearDimension& k) const noexcept { k.first_point += v, k.second_point += v; }
    void operator()(RadialDimension& k) const noexcept { k.center += v; }
    void operator()(DiametricDimension& k) const noexcept { k.chord_point += v; }
    void operator()(Angular2LineDimension& k) const noexcept {
      k.arc_point += v, k.first_line_start += v, k.first_line_end += v, k.second_line_start += v;
    }
    void operator()(Angular3PointDimension& k) const noexcept {
      k.first_point += v, k.second_point += v, k.vertex += v;
    }
    void operator()(OrdinateDimension& k) const noexcept { k.feature_location += v, k.leader_end += v; }
    void operator()(ArcDimension& k) const noexcept {
      k.first_point += v, k.second_point += v, k.arc_center += v, k.first_leader_point += v,
          k.second_leader_point += v;
    }
    void operator()(LargeRadialDimension& k) const noexcept {
      k.chord_point += v, k.jog_point += v, k.override_center += v;
    }
  };
  visit_kind(d, [&](auto& k) {
    Vector3& primary = primary_point_of(k);
    primary += v;
    k.geometry.definition_point = primary;
    k.geometry.text_middle_point += v;
    Move{v}(k);
  });
}

std::string_view dimension_type_name(const DimensionType& d) noexcept { return kTypeNames[d.kind.index()]; }

void apply_matrix(DimensionType& d, const Matrix4& m) noexcept { transform_dimension(d, m); }

}  // namespace dravelin
