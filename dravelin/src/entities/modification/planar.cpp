// The bodies of the polylines, meshes and four-cornered faces.

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

void transform_lwpolyline(LwPolyline& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const OcsBasis from = ocs_basis_from_normal(e.normal);
  const OcsBasis to = ocs_basis_from_normal(map_direction(m, e.normal));
  for (LwVertex& v : e.vertices) {
    const Vector3 p = map_ocs_point(from, to, m, {v.x, v.y, e.elevation});
    v.x = p.x;
    v.y = p.y;
  }
  if (m.linear_determinant() < 0) {
    for (LwVertex& v : e.vertices) v.bulge = -v.bulge;
  }
  e.elevation = map_ocs_point(from, to, m, {0.0, 0.0, e.elevation}).z;
  e.normal = to.normal;
}

void transform_simple_polyline_3d(SimplePolyline3D& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  for (SimpleVertex3D& v : e.vertices) v.location = m.transform_point(v.location);
}

void transform_polyline_2d(Polyline2D& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const OcsBasis from = ocs_basis_from_normal(e.normal);
  const OcsBasis to = ocs_basis_from_normal(map_direction(m, e.normal));
  for (Vertex2D& v : e.vertices) v.location = map_ocs_point(from, to, m, v.location);
  if (m.linear_determinant() < 0) {
    for (Vertex2D& v : e.vertices) v.bulge = -v.bulge;
  }
  // The elevation is the polyline's height in its OCS and goes with the vertices, as that of
  // the lightweight form does: a writer of that form puts the polyline where it now is.
  e.elevation = map_ocs_point(from, to, m, {0.0, 0.0, e.elevation}).z;
  e.normal = to.normal;
}

void transform_polyline_3d(Polyline3D& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  for (Vertex3D& v : e.vertices) v.location = m.transform_point(v.location);
}

// The vertex records are written as records of their own: a moved vertex must not be copied
// out from the bytes it was read from.
void transform_polyface_mesh(PolyfaceMesh& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  for (PolyfaceVertex& v : e.vertices) {
    v.common.raw_record.reset();
    v.location = m.transform_point(v.location);
  }
  e.normal = map_direction(m, e.normal);
}

void transform_polygon_mesh(PolygonMesh& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  for (PolygonMeshVertex& v : e.vertices) {
    v.common.raw_record.reset();
    v.location = m.transform_point(v.location);
  }
  e.normal = map_direction(m, e.normal);
}

void transform_solid_trace(Solid& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const OcsBasis from = ocs_basis_from_normal(e.normal);
  const OcsBasis to = ocs_basis_from_normal(map_direction(m, e.normal));
  for (Vector3* c : {&e.corner1, &e.corner2, &e.corner3, &e.corner4}) *c = map_ocs_point(from, to, m, *c);
  e.normal = to.normal;
}

void transform_face3d(Face3d& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  for (Vector3* c : {&e.corner1, &e.corner2, &e.corner3, &e.corner4}) *c = m.transform_point(*c);
}

}  // namespace dravelin
