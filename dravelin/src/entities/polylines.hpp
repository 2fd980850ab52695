#pragma once
// The heavy polylines whose vertices are records of their own: the planar 2D polyline in the OCS
// of its normal, the 3D polyline in world coordinates, and the lean 3D polyline of bare points
// that code creating geometry builds.

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

// The curve or surface fitted through the vertices; readers map any other code to None.
enum class SmoothSurfaceType : std::uint8_t {
  None = 0,
  QuadraticBSpline = 5,
  CubicBSpline = 6,
  Bezier = 8,
};

struct SimpleVertex3D {
  Vector3 location;
  std::uint8_t flags = 0;  // kept for the DWG writer's conversion

  friend bool operator==(const SimpleVertex3D&, const SimpleVertex3D&) = default;
};

struct SimplePolyline3D {
  CadEntityCommon common;
  std::vector<SimpleVertex3D> vertices;
  std::uint16_t flags = 0;  // bit 0: closed

  friend bool operator==(const SimplePolyline3D&, const SimplePolyline3D&) = default;
};

struct Vertex2D {
  Vector3 location;  // OCS; z is the vertex's own height
  double start_width = 0.0;
  double end_width = 0.0;
  double bulge = 0.0;              // tan(included angle / 4) of the arc to the next vertex
  double tangent_direction = 0.0;  // curve-fit tangent, radians
  std::int32_t id = 0;
  std::uint8_t flags = 0;

  friend bool operator==(const Vertex2D&, const Vertex2D&) = default;
};

struct Polyline2D {
  CadEntityCommon common;
  std::vector<Vertex2D> vertices;
  double start_width = 0.0;
  double end_width = 0.0;
  double thickness = 0.0;
  // The OCS height of the polyline; moves with the vertices.
  double elevation = 0.0;
  Vector3 normal = kWorldZ;
  std::uint16_t flags = 0;  // 1 closed, 2 curve-fit, 4 spline-fit, 128 continuous line type
  SmoothSurfaceType smooth_surface = SmoothSurfaceType::None;

  friend bool operator==(const Polyline2D&, const Polyline2D&) = default;
};

struct Vertex3D {
  std::string layer;  // the vertex record's own layer
  Handle handle = 0;  // 0 = none yet; the writers then give the next free one
  Vector3 location;   // world
  std::uint16_t flags = 0;

  friend bool operator==(const Vertex3D&, const Vertex3D&) = default;
};

struct Polyline3D {
  CadEntityCommon common;
  std::vector<Vertex3D> vertices;
  double start_width = 0.0;
  double end_width = 0.0;
  double elevation = 0.0;
  Vector3 normal = kWorldZ;
  bool closed = false;
  bool spline_fit = false;
  bool is_3d = true;
  bool is_polygon_mesh = false;
  bool closed_n = false;
  bool is_polyface = false;
  bool continuous_linetype = false;
  SmoothSurfaceType smooth_surface = SmoothSurfaceType::None;

  friend bool operator==(const Polyline3D&, const Polyline3D&) = default;
};

inline Polyline2D new_polyline_2d() { return {}; }
inline Polyline3D new_polyline_3d() { return {}; }

// The 3D polyline the DWG writer puts out for a lean one: the common data copied, closed from
// bit 0 of the flags, each vertex on the polyline's layer with no handle yet.
Polyline3D polyline_3d_from_simple(const SimplePolyline3D& simple);

// The boxes of the vertices (mapped from the OCS for the 2D polyline); bulges do not widen them.
// No vertices give the zero box.
BoundingBox bounding_box(const SimplePolyline3D& e) noexcept;
BoundingBox bounding_box(const Polyline2D& e) noexcept;
BoundingBox bounding_box(const Polyline3D& e) noexcept;

void translate(SimplePolyline3D& e, const Vector3& v) noexcept;
// The offset expressed in the OCS moves every vertex and the elevation.
void translate(Polyline2D& e, const Vector3& v) noexcept;
void translate(Polyline3D& e, const Vector3& v) noexcept;

void apply_matrix(SimplePolyline3D& e, const Matrix4& m) noexcept;
void apply_matrix(Polyline2D& e, const Matrix4& m) noexcept;
void apply_matrix(Polyline3D& e, const Matrix4& m) noexcept;

inline void transform_with_options(SimplePolyline3D& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(Polyline2D& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(Polyline3D& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}

}  // namespace dravelin
