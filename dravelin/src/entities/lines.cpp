#include "dravelin/src/entities/lines.hpp"

#include <array>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

namespace {

// How far the box of a ray or construction line reaches along its direction.
constexpr double kInfiniteLineReach = 1e10;

}  // namespace

RayEntity new_ray_entity(const Vector3& base_point, const Vector3& direction) {
  RayEntity e;
  e.base_point = base_point;
  e.direction = normalized(direction);
  return e;
}

XLineEntity new_xline_entity(const Vector3& base_point, const Vector3& direction) {
  XLineEntity e;
  e.base_point = base_point;
  e.direction = normalized(direction);
  return e;
}

LineEntity line_from_ocs_segment(const CadEntityCommon& source, const Vector3& normal, double elevation,
                                 const Vector2& start, const Vector2& end) {
  LineEntity e;
  e.common = source;
  e.start = ocs_point_to_wcs(normal, {start.x, start.y, elevation});
  e.end = ocs_point_to_wcs(normal, {end.x, end.y, elevation});
  return e;
}

BoundingBox bounding_box(const PointEntity& e) noexcept { return BoundingBox::at(e.location); }

BoundingBox bounding_box(const LineEntity& e) noexcept {
  const std::array points{e.start, e.end};
  return bbox_or_zero(points);
}

BoundingBox bounding_box(const RayEntity& e) noexcept {
  const std::array points{e.base_point, e.base_point + e.direction * kInfiniteLineReach};
  return bbox_or_zero(points);
}

BoundingBox bounding_box(const XLineEntity& e) noexcept {
  const std::array points{e.base_point - e.direction * kInfiniteLineReach,
                          e.base_point + e.direction * kInfiniteLineReach};
  return bbox_or_zero(points);
}

void translate(PointEntity& e, const Vector3& v) noexcept { e.location += v; }

void translate(LineEntity& e, const Vector3& v) noexcept {
  e.start += v;
  e.end += v;
}

void translate(RayEntity& e, const Vector3& v) noexcept { e.base_point += v; }

void translate(XLineEntity& e, const Vector3& v) noexcept { e.base_point += v; }

void apply_matrix(PointEntity& e, const Matrix4& m) noexcept { transform_point_entity(e, m); }
void apply_matrix(LineEntity& e, const Matrix4& m) noexcept { transform_line(e, m); }
void apply_matrix(RayEntity& e, const Matrix4& m) noexcept { transform_ray(e, m); }
void apply_matrix(XLineEntity& e, const Matrix4& m) noexcept { transform_ray(e, m); }

}  // namespace dravelin
