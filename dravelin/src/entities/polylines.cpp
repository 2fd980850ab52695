#include "dravelin/src/entities/polylines.hpp"

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

Polyline3D polyline_3d_from_simple(const SimplePolyline3D& simple) {
  Polyline3D p = new_polyline_3d();
  p.common = simple.common;
  p.closed = (simple.flags & 1) != 0;
  p.vertices.reserve(simple.vertices.size());
  for (const SimpleVertex3D& v : simple.vertices) p.vertices.push_back({simple.common.layer, 0, v.location, v.flags});
  return p;
}

BoundingBox bounding_box(const SimplePolyline3D& e) noexcept { return location_box(e.vertices); }

BoundingBox bounding_box(const Polyline2D& e) noexcept {
  if (e.vertices.empty()) return {};
  return ocs_box_to_wcs(location_box(e.vertices), e.normal);
}

BoundingBox bounding_box(const Polyline3D& e) noexcept { return location_box(e.vertices); }

void translate(SimplePolyline3D& e, const Vector3& v) noexcept { move_locations(e.vertices, v); }

void translate(Polyline2D& e, const Vector3& v) noexcept {
  const Vector3 d = ocs_basis_from_normal(e.normal).to_ocs(v);
  for (Vertex2D& p : e.vertices) p.location += d;
  // The elevation is the polyline's height in its OCS: it stays with the vertices, so that a
  // writer of the lightweight form puts the moved polyline at its new height.
  e.elevation += d.z;
}

void translate(Polyline3D& e, const Vector3& v) noexcept { move_locations(e.vertices, v); }

void apply_matrix(SimplePolyline3D& e, const Matrix4& m) noexcept { transform_simple_polyline_3d(e, m); }
void apply_matrix(Polyline2D& e, const Matrix4& m) noexcept { transform_polyline_2d(e, m); }
void apply_matrix(Polyline3D& e, const Matrix4& m) noexcept { transform_polyline_3d(e, m); }

}  // namespace dravelin
