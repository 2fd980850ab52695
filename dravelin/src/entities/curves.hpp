#pragma once
// Circles and arcs, kept in the OCS of their normal, and ellipses, kept in world coordinates.

#include <numbers>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

struct CircleEntity {
  CadEntityCommon common;
  Vector3 center;  // OCS
  double radius = 1.0;
  double thickness = 0.0;
  Vector3 normal = kWorldZ;

  friend bool operator==(const CircleEntity&, const CircleEntity&) = default;
};

// Counter-clockwise from start to end about the normal; angles in radians from the OCS X axis.
struct ArcEntity {
  CadEntityCommon common;
  Vector3 center;  // OCS
  double radius = 1.0;
  double start_angle = 0.0;
  double end_angle = std::numbers::pi / 2;
  double thickness = 0.0;
  Vector3 normal = kWorldZ;

  friend bool operator==(const ArcEntity&, const ArcEntity&) = default;
};

struct EllipseEntity {
  CadEntityCommon common;
  Vector3 center;                    // world
  Vector3 major_axis{1.0, 0.0, 0.0};  // from the centre to the end of the major axis, world
  double axis_ratio = 0.5;           // minor / major
  double start_parameter = 0.0;
  double end_parameter = 2 * std::numbers::pi;
  Vector3 normal = kWorldZ;

  friend bool operator==(const EllipseEntity&, const EllipseEntity&) = default;
};

BoundingBox bounding_box(const CircleEntity& e) noexcept;
BoundingBox bounding_box(const ArcEntity& e) noexcept;
// A coarse square in the plane of the centre: the major length, or the minor one when the ratio
// makes it longer, each way.
BoundingBox bounding_box(const EllipseEntity& e) noexcept;

void translate(CircleEntity& e, const Vector3& v) noexcept;
void translate(ArcEntity& e, const Vector3& v) noexcept;
void translate(EllipseEntity& e, const Vector3& v) noexcept;

void apply_matrix(CircleEntity& e, const Matrix4& m) noexcept;
void apply_matrix(ArcEntity& e, const Matrix4& m) noexcept;
void apply_matrix(EllipseEntity& e, const Matrix4& m) noexcept;

inline void transform_with_options(CircleEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(ArcEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(EllipseEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}

}  // namespace dravelin
