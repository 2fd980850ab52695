#pragma once
// The lightweight polyline: planar vertices inside the entity, at one elevation in the OCS of
// its normal.

#include <cstdint>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

struct LwVertex {
  double x = 0.0;  // OCS
  double y = 0.0;
  double bulge = 0.0;  // negative = clockwise
  double start_width = 0.0;
  double end_width = 0.0;
  std::int32_t id = 0;

  friend bool operator==(const LwVertex&, const LwVertex&) = default;
};

struct LwPolyline {
  CadEntityCommon common;
  std::vector<LwVertex> vertices;
  double constant_width = 0.0;
  double elevation = 0.0;  // OCS z of every vertex
  double thickness = 0.0;
  Vector3 normal = kWorldZ;
  bool closed = false;
  bool continuous_linetype = false;

  friend bool operator==(const LwPolyline&, const LwPolyline&) = default;
};

// The vertices at the elevation, mapped from the OCS; widths and bulges do not widen it.
BoundingBox bounding_box(const LwPolyline& e) noexcept;
void translate(LwPolyline& e, const Vector3& v) noexcept;
void apply_matrix(LwPolyline& e, const Matrix4& m) noexcept;
inline void transform_with_options(LwPolyline& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}

}  // namespace dravelin
