// The bodies of the polylines, meshes and four-cornered faces.

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

namespace {

// The planar polylines: vertices from the old OCS into the new one, bulges turned the other way
// by a mirror, and the elevation, the height of the OCS plane, carried the same way as the
// vertices, so that a writer of the lightweight form puts the polyline where it now is.
template <class P, class MapVertex>
void transform_ocs_polyline(P& e, const Matrix4& m, MapVertex map_vertex) noexcept {
  e.common.raw_record.reset();
  const OcsBasis from = ocs_basis_from_normal(e.normal);
  const OcsBasis to = ocs_basis_from_normal(map_direction(m, e.normal));
  const bool mirrored = m.linear_determinant() < 0;
  for (auto& v : e.vertices) {
    map_vertex(v, from, to);
    if (mirrored) v.bulge = -v.bulge;
  }
  e.elevation = map_ocs_point(from, to, m, {0.0, 0.0, e.elevation}).z;
  e.normal = to.normal;
}

template <class Mesh>
void transform_vertex_records(Mesh& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  for (auto& v : e.vertices) {
    // The vertex records are written as records of their own: a moved vertex must not be
    // copied out from the bytes it was read from.
    v.common.raw_record.reset();
    v.location = m.transform_point(v.location);
  }
  e.normal = map_direction(m, e.normal);
}

}  // namespace

void transform_lwpolyline(LwPolyline& e, const Matrix4& m) noexcept {
  transform_ocs_polyline(e, m, [&](LwVertex& v, const OcsBasis& from, const OcsBasis& to) {
    const Vector3 p = map_ocs_point(from, to, m, {v.x, v.y, e.elevation});
    v.x = p.x;
    v.y = p.y;
  });
}

void transform_simple_polyline_3d(SimplePolyline3D& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  map_locations(e.vertices, m);
}

void transform_polyline_2d(Polyline2D& e, const Matrix4& m) noexcept {
  transform_ocs_polyline(e, m, [&](Vertex2D& v, const OcsBasis& from, const OcsBasis& to) {
    v.location = map_ocs_point(from, to, m, v.location);
  });
}

void transform_polyline_3d(Polyline3D& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  map_locations(e.vertices, m);
}

void transform_polyface_mesh(PolyfaceMesh& e, const Matrix4& m) noexcept { transform_vertex_records(e, m); }
void transform_polygon_mesh(PolygonMesh& e, const Matrix4& m) noexcept { transform_vertex_records(e, m); }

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
