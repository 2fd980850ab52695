#include "dravelin/src/entities/faces.hpp"

#include <utility>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

namespace {

// Corners closer than this count as one.
constexpr double kCornerTolerance = 1e-10;

bool distinct(const Vector3& a, const Vector3& b) noexcept { return length(a - b) >= kCornerTolerance; }

template <class F>
F with_corners(const Vector3& c1, const Vector3& c2, const Vector3& c3, const Vector3& c4) {
  F e;
  e.corner1 = c1;
  e.corner2 = c2;
  e.corner3 = c3;
  e.corner4 = c4;
  return e;
}

}  // namespace

Solid new_solid_from_corners(const Vector3& c1, const Vector3& c2, const Vector3& c3, const Vector3& c4) {
  return with_corners<Solid>(c1, c2, c3, c4);
}

Solid new_solid_from_three_corners(const Vector3& c1, const Vector3& c2, const Vector3& c3) {
  return new_solid_from_corners(c1, c2, c3, c3);
}

Face3d new_3dface(const Vector3& c1, const Vector3& c2, const Vector3& c3, const Vector3& c4) {
  return with_corners<Face3d>(c1, c2, c3, c4);
}

Face3d new_3dface_from_three_corners(const Vector3& c1, const Vector3& c2, const Vector3& c3) {
  return new_3dface(c1, c2, c3, c3);
}

std::vector<Vector3> solid_outline_points(const Solid& e) {
  std::vector<Vector3> points{e.corner1, e.corner2, e.corner3};
  if (distinct(e.corner4, e.corner3)) points.push_back(e.corner4);
  return points;
}

std::vector<Vector3> face3d_outline_points(const Face3d& e) {
  std::vector<Vector3> points{e.corner1};
  for (const Vector3& c : {e.corner2, e.corner3, e.corner4}) {
    if (distinct(c, points.back())) points.push_back(c);
  }
  if (points.size() >= 2 && !distinct(points.back(), points.front())) points.pop_back();
  return points;
}

BoundingBox bounding_box(const Solid& e) noexcept {
  const std::vector<Vector3> points = solid_outline_points(e);
  return ocs_box_to_wcs(bbox_or_zero(points), e.normal);
}

BoundingBox bounding_box(const Face3d& e) noexcept {
  const std::vector<Vector3> points = face3d_outline_points(e);
  return bbox_or_zero(points);
}

void translate(Solid& e, const Vector3& v) noexcept {
  const Vector3 d = ocs_basis_from_normal(e.normal).to_ocs(v);
  for (Vector3* c : {&e.corner1, &e.corner2, &e.corner3, &e.corner4}) *c += d;
}

void translate(Face3d& e, const Vector3& v) noexcept {
  for (Vector3* c : {&e.corner1, &e.corner2, &e.corner3, &e.corner4}) *c += v;
}

void apply_matrix(Solid& e, const Matrix4& m) noexcept { transform_solid_trace(e, m); }
void apply_matrix(Face3d& e, const Matrix4& m) noexcept { transform_face3d(e, m); }

void transform_face3d_checked(Face3d& e, const Matrix4& m) noexcept {
  if (!check_matrix_finite(m)) return;
  transform_face3d(e, m);
  if (m.linear_determinant() < 0) {
    std::swap(e.corner1, e.corner4);
    std::swap(e.corner2, e.corner3);
    // Edge 1 (corners 1-2) is now edge 3 (corners 3-4) and the other way round; edges 2 and 4
    // keep their corners.
    const std::uint8_t edge1 = e.invisible_edges & 1;
    const std::uint8_t edge3 = (e.invisible_edges >> 2) & 1;
    e.invisible_edges = static_cast<std::uint8_t>((e.invisible_edges & ~0b101) | (edge1 << 2) | edge3);
  }
  e.common.raw_record.reset();
}

}  // namespace dravelin
