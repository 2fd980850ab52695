#include "dravelin/src/io/dwg/entity_constructors.hpp"

#include <cmath>

namespace dravelin {

BlockEnd new_block_end() { return BlockEnd{}; }

EntityType new_ray_xline(bool xline, const Vector3& base_point, const Vector3& direction) {
  const double squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  Vector3 unit = direction;
  if (squared > 0) {
    const double length = std::sqrt(squared);
    unit = {direction.x / length, direction.y / length, direction.z / length};
  }
  if (xline) {
    XLineEntity e;
    e.base_point = base_point;
    e.direction = unit;
    return e;
  }
  RayEntity e;
  e.base_point = base_point;
  e.direction = unit;
  return e;
}

SplineEntity new_spline() { return SplineEntity{}; }

Shape new_shape() { return Shape{}; }

namespace {

// The z term added to the sum of the y and x terms.
double distance(const Vector3& a, const Vector3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dz * dz + (dy * dy + dx * dx));
}

DimensionType two_point_dimension(std::int16_t type, const Vector3& first, const Vector3& second) {
  DimensionType d = new_dimension_entity(type);
  DimensionGeometry& g = dimension_geometry(d);
  g.first_point = first;
  g.second_point = second;
  g.measurement = distance(first, second);
  return d;
}

}  // namespace

DimensionType new_dimension_entity(std::int16_t dimension_type) {
  DimensionType d;
  switch (dimension_type) {
    case 0: d.kind = LinearDimension{}; break;
    case 2: d.kind = Angular2LineDimension{}; break;
    case 3: d.kind = DiametricDimension{}; break;
    case 4: d.kind = RadialDimension{}; break;
    case 5: d.kind = Angular3PointDimension{}; break;
    case 6: d.kind = OrdinateDimension{}; break;
    default: d.kind = AlignedDimension{}; break;
  }
  dimension_geometry(d).flags = dimension_type;
  return d;
}

DimensionType new_dimension_aligned(const Vector3& first, const Vector3& second) {
  return two_point_dimension(1, first, second);
}
DimensionType new_dimension_linear(const Vector3& first, const Vector3& second) {
  return two_point_dimension(0, first, second);
}
DimensionType new_dimension_radius(const Vector3& first, const Vector3& second) {
  return two_point_dimension(4, first, second);
}
DimensionType new_dimension_diameter(const Vector3& first, const Vector3& second) {
  return two_point_dimension(3, first, second);
}

DimensionType new_dimension_ordinate(const Vector3& feature, const Vector3& leader_end, bool x_type) {
  DimensionType d = new_dimension_entity(6);
  DimensionGeometry& g = dimension_geometry(d);
  g.first_point = feature;
  g.second_point = leader_end;
  if (x_type) g.flags = static_cast<std::int16_t>(g.flags | kOrdinateXType);
  update_ordinate_measurement(g);
  return d;
}

const DimensionGeometry& dimension_geometry(const DimensionType& d) noexcept {
  return std::visit([](const auto& k) -> const DimensionGeometry& { return k.geometry; }, d.kind);
}
DimensionGeometry& dimension_geometry(DimensionType& d) noexcept {
  return std::visit([](auto& k) -> DimensionGeometry& { return k.geometry; }, d.kind);
}

}  // namespace dravelin
