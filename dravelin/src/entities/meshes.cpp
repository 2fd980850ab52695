#include "dravelin/src/entities/meshes.hpp"

#include <algorithm>
#include <cstdlib>

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

namespace {

// |magnitude| carrying the sign of `sign_of`.
std::int16_t with_sign(std::int16_t magnitude, std::int16_t sign_of) noexcept {
  const int m = std::abs(int{magnitude});
  return static_cast<std::int16_t>(sign_of < 0 ? -m : m);
}

}  // namespace

PolyfaceMesh new_polyface_mesh() { return {}; }
PolygonMesh new_polygon_mesh() { return {}; }

void reverse_face_vertex_order(PolyfaceFace& face) noexcept {
  const auto [a, b, c, d] = face.indices;
  const bool triangle = d == 0 || std::abs(int{d}) == std::abs(int{c});
  if (triangle) {
    face.indices = {with_sign(c, b), with_sign(b, a), with_sign(a, c), 0};
  } else {
    face.indices = {with_sign(d, c), with_sign(c, b), with_sign(b, a), with_sign(a, d)};
  }
}

BoundingBox bounding_box(const PolyfaceMesh& e) noexcept { return location_box(e.vertices); }
BoundingBox bounding_box(const PolygonMesh& e) noexcept { return location_box(e.vertices); }

void translate(PolyfaceMesh& e, const Vector3& v) noexcept { move_locations(e.vertices, v); }
void translate(PolygonMesh& e, const Vector3& v) noexcept { move_locations(e.vertices, v); }

void apply_matrix(PolyfaceMesh& e, const Matrix4& m) noexcept { transform_polyface_mesh(e, m); }
void apply_matrix(PolygonMesh& e, const Matrix4& m) noexcept { transform_polygon_mesh(e, m); }

void transform_polyface_mesh_checked(PolyfaceMesh& e, const Matrix4& m) noexcept {
  if (!check_matrix_finite(m)) return;
  transform_polyface_mesh(e, m);
  if (m.linear_determinant() < 0) {
    for (PolyfaceFace& f : e.faces) {
      reverse_face_vertex_order(f);
      f.common.raw_record.reset();
    }
  }
  for (PolyfaceVertex& v : e.vertices) v.common.raw_record.reset();
  e.common.raw_record.reset();
}

void transform_polygon_mesh_checked(PolygonMesh& e, const Matrix4& m) noexcept {
  if (!check_matrix_finite(m)) return;
  transform_polygon_mesh(e, m);
  const auto columns = static_cast<std::int16_t>(e.n_vertex_count);
  if (m.linear_determinant() < 0 && columns > 0) {
    // Each row of the grid runs the other way; the rows keep their order, and vertices past
    // the last whole row stay where they are.
    const auto n = static_cast<std::size_t>(columns);
    for (std::size_t start = 0; start + n <= e.vertices.size(); start += n) {
      std::reverse(e.vertices.begin() + static_cast<std::ptrdiff_t>(start),
                   e.vertices.begin() + static_cast<std::ptrdiff_t>(start + n));
    }
  }
  e.common.raw_record.reset();
}

}  // namespace dravelin
