#pragma once
// Four-cornered faces: the filled SOLID (also TRACE) in the OCS of its normal, and the 3DFACE in
// world coordinates with hidden edges.

#include <cstdint>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

// The outline runs corners 1, 2, 4, 3; a triangle repeats corner 3 as corner 4.
struct Solid {
  CadEntityCommon common;
  Vector3 corner1;  // OCS
  Vector3 corner2;
  Vector3 corner3;
  Vector3 corner4;
  Vector3 normal = kWorldZ;
  double thickness = 0.0;
  bool is_trace = false;  // written as TRACE

  friend bool operator==(const Solid&, const Solid&) = default;
};

// Bits of `invisible_edges`: edge 1 runs from corner 1 to 2, ... edge 4 from corner 4 to 1.
struct Face3d {
  CadEntityCommon common;
  Vector3 corner1;  // world
  Vector3 corner2;
  Vector3 corner3;
  Vector3 corner4;
  std::uint8_t invisible_edges = 0;

  friend bool operator==(const Face3d&, const Face3d&) = default;
};

Solid new_solid_from_corners(const Vector3& c1, const Vector3& c2, const Vector3& c3, const Vector3& c4);
Solid new_solid_from_three_corners(const Vector3& c1, const Vector3& c2, const Vector3& c3);
Face3d new_3dface(const Vector3& c1, const Vector3& c2, const Vector3& c3, const Vector3& c4);
Face3d new_3dface_from_three_corners(const Vector3& c1, const Vector3& c2, const Vector3& c3);

// Corners 1-3, and corner 4 when it lies 1e-10 or more from corner 3.
std::vector<Vector3> solid_outline_points(const Solid& e);
// The corners without repeats of the previous one, and without a last one that closes on the first.
std::vector<Vector3> face3d_outline_points(const Face3d& e);

BoundingBox bounding_box(const Solid& e) noexcept;
BoundingBox bounding_box(const Face3d& e) noexcept;
void translate(Solid& e, const Vector3& v) noexcept;
void translate(Face3d& e, const Vector3& v) noexcept;
void apply_matrix(Solid& e, const Matrix4& m) noexcept;
void apply_matrix(Face3d& e, const Matrix4& m) noexcept;

// The checked transform of a face: a mirror reverses the corner order and moves the hidden
// flags of edges 1 and 3 with their edges, so that the face keeps its facing.
void transform_face3d_checked(Face3d& e, const Matrix4& m) noexcept;

inline void transform_with_options(Solid& e, const Matrix4& m, const TransformOptions&) noexcept {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(Face3d& e, const Matrix4& m, const TransformOptions&) noexcept {
  transform_face3d_checked(e, m);
}

}  // namespace dravelin
