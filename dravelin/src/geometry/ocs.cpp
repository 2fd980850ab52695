#include "dravelin/src/geometry/ocs.hpp"

#include <array>
#include <cmath>

namespace dravelin {

OcsBasis ocs_basis_from_normal(const Vector3& normal) noexcept {
  const Vector3 n = normalized(normal);
  const bool near_z = std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit;
  const Vector3 x = normalized(cross(near_z ? Vector3{0, 1, 0} : Vector3{0, 0, 1}, n));
  const Vector3 y = normalized(cross(n, x));
  return {x, y, n};
}

Vector3 ocs_point_to_wcs(const Vector3& normal, const Vector3& point) noexcept {
  const Vector3 n = normalized(normal);
  if (length(n - kWorldZ) <= 1e-12) return point;
  return ocs_basis_from_normal(n).to_world(point);
}

BoundingBox ocs_box_to_wcs(const BoundingBox& box, const Vector3& normal) noexcept {
  if (normal == kWorldZ) return {min_number(box.min, box.max), max_number(box.min, box.max)};
  const OcsBasis basis = ocs_basis_from_normal(normal);
  std::array<Vector3, 8> corners;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    corners[i] = basis.to_world({(i & 1) != 0 ? box.max.x : box.min.x, (i & 2) != 0 ? box.max.y : box.min.y,
                                 (i & 4) != 0 ? box.max.z : box.min.z});
  }
  return bbox_or_zero(corners);
}

}  // namespace dravelin
