#pragma once
// The two mesh forms of the heavy polyline: the polyface mesh (points and faces that name them)
// and the M x N polygon mesh. Their vertex and face records carry common data of their own.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

struct PolyfaceVertex {
  CadEntityCommon common;  // the record's own handle (0 = none yet) and layer
  Vector3 location;        // world
  std::uint16_t flags = 0;

  friend bool operator==(const PolyfaceVertex&, const PolyfaceVertex&) = default;
};

// Corners by 1-based vertex number; a negative number hides the edge that starts at that
// corner; a fourth index of 0 makes a triangle.
struct PolyfaceFace {
  CadEntityCommon common;
  std::optional<CadColor> color;
  std::uint16_t flags = 0;
  std::array<std::int16_t, 4> indices{};

  friend bool operator==(const PolyfaceFace&, const PolyfaceFace&) = default;
};

struct PolyfaceMesh {
  CadEntityCommon common;
  std::optional<Handle> seqend_handle;
  std::vector<PolyfaceVertex> vertices;
  std::vector<PolyfaceFace> faces;
  double elevation = 0.0;
  Vector3 normal = kWorldZ;
  std::uint16_t flags = 64;

  friend bool operator==(const PolyfaceMesh&, const PolyfaceMesh&) = default;
};

struct PolygonMeshVertex {
  CadEntityCommon common;
  Vector3 location;  // world
  std::int16_t flags = 0;

  friend bool operator==(const PolygonMeshVertex&, const PolygonMeshVertex&) = default;
};

// Row i, column j is vertex i·N + j.
struct PolygonMesh {
  CadEntityCommon common;
  std::vector<PolygonMeshVertex> vertices;
  double elevation = 0.0;
  Vector3 normal = kWorldZ;
  std::uint16_t smooth_surface = 0;  // 0 none, 5 quadratic, 6 cubic, 8 Bezier
  std::uint16_t flags = 16;          // 1 closed in M, 32 closed in N, 4 spline fit
  std::uint16_t m_vertex_count = 0;
  std::uint16_t n_vertex_count = 0;
  std::uint16_t m_density = 0;
  std::uint16_t n_density = 0;

  friend bool operator==(const PolygonMesh&, const PolygonMesh&) = default;
};

PolyfaceMesh new_polyface_mesh();
PolygonMesh new_polygon_mesh();

// Walks the face the other way round; each hidden-edge sign moves with its edge.
void reverse_face_vertex_order(PolyfaceFace& face) noexcept;

BoundingBox bounding_box(const PolyfaceMesh& e) noexcept;
BoundingBox bounding_box(const PolygonMesh& e) noexcept;
void translate(PolyfaceMesh& e, const Vector3& v) noexcept;
void translate(PolygonMesh& e, const Vector3& v) noexcept;
void apply_matrix(PolyfaceMesh& e, const Matrix4& m) noexcept;
void apply_matrix(PolygonMesh& e, const Matrix4& m) noexcept;

// The checked transforms keep the facing after a mirror: the faces (or the grid rows) are
// walked the other way.
void transform_polyface_mesh_checked(PolyfaceMesh& e, const Matrix4& m) noexcept;
void transform_polygon_mesh_checked(PolygonMesh& e, const Matrix4& m) noexcept;

inline void transform_with_options(PolyfaceMesh& e, const Matrix4& m, const TransformOptions&) noexcept {
  transform_polyface_mesh_checked(e, m);
}
inline void transform_with_options(PolygonMesh& e, const Matrix4& m, const TransformOptions&) noexcept {
  transform_polygon_mesh_checked(e, m);
}

}  // namespace dravelin
