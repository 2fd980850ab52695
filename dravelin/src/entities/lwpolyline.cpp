#include "dravelin/src/entities/lwpolyline.hpp"

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

BoundingBox bounding_box(const LwPolyline& e) noexcept {
  if (e.vertices.empty()) return {};
  BoundingBox box = BoundingBox::at({e.vertices.front().x, e.vertices.front().y, e.elevation});
  for (const LwVertex& v : e.vertices) include(box, {v.x, v.y, e.elevation});
  return ocs_box_to_wcs(box, e.normal);
}

void translate(LwPolyline& e, const Vector3& v) noexcept {
  const Vector3 d = ocs_basis_from_normal(e.normal).to_ocs(v);
  for (LwVertex& p : e.vertices) {
    p.x += d.x;
    p.y += d.y;
  }
  e.elevation += d.z;
}

void apply_matrix(LwPolyline& e, const Matrix4& m) noexcept { transform_lwpolyline(e, m); }

}  // namespace dravelin
