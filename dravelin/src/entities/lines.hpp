#pragma once
// Points, lines, rays and construction lines: world-coordinate kinds of one or two points.

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

struct PointEntity {
  CadEntityCommon common;
  Vector3 location;
  double thickness = 0.0;
  Vector3 normal = kWorldZ;
  // Radians, in the plane of the normal: the X axis of the system the point was drawn in. Its
  // DXF group is in degrees and converted like every other angle.
  double x_axis_angle = 0.0;

  friend bool operator==(const PointEntity&, const PointEntity&) = default;
};

struct LineEntity {
  CadEntityCommon common;
  Vector3 start;
  Vector3 end;
  double thickness = 0.0;
  Vector3 normal = kWorldZ;

  friend bool operator==(const LineEntity&, const LineEntity&) = default;
};

// A half-infinite line from the base point.
struct RayEntity {
  CadEntityCommon common;
  Vector3 base_point;
  Vector3 direction{1.0, 0.0, 0.0};  // a unit vector as built by the codec

  friend bool operator==(const RayEntity&, const RayEntity&) = default;
};

// An infinite construction line through the base point.
struct XLineEntity {
  CadEntityCommon common;
  Vector3 base_point;
  Vector3 direction{1.0, 0.0, 0.0};

  friend bool operator==(const XLineEntity&, const XLineEntity&) = default;
};

// The direction is made a unit vector when it has a length.
RayEntity new_ray_entity(const Vector3& base_point, const Vector3& direction);
XLineEntity new_xline_entity(const Vector3& base_point, const Vector3& direction);

// A LINE between two points of another entity's OCS at its elevation, with a copy of that
// entity's common data; for writers that put an entity out as separate lines.
LineEntity line_from_ocs_segment(const CadEntityCommon& source, const Vector3& normal, double elevation,
                                 const Vector2& start, const Vector2& end);

BoundingBox bounding_box(const PointEntity& e) noexcept;
BoundingBox bounding_box(const LineEntity& e) noexcept;
BoundingBox bounding_box(const RayEntity& e) noexcept;
BoundingBox bounding_box(const XLineEntity& e) noexcept;

void translate(PointEntity& e, const Vector3& v) noexcept;
void translate(LineEntity& e, const Vector3& v) noexcept;
void translate(RayEntity& e, const Vector3& v) noexcept;
void translate(XLineEntity& e, const Vector3& v) noexcept;

void apply_matrix(PointEntity& e, const Matrix4& m) noexcept;
void apply_matrix(LineEntity& e, const Matrix4& m) noexcept;
void apply_matrix(RayEntity& e, const Matrix4& m) noexcept;
void apply_matrix(XLineEntity& e, const Matrix4& m) noexcept;

inline void transform_with_options(PointEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(LineEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(RayEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(XLineEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}

}  // namespace dravelin
