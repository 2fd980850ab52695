#pragma once
// The object coordinate system of a normal by the arbitrary-axis rule, and the conversions of
// points and boxes between it and world coordinates.

#include "dravelin/src/geometry/bounding_box.hpp"
#include "dravelin/src/geometry/vector.hpp"

namespace dravelin {

// Below this magnitude of both the normal's X and Y the OCS X axis is taken from world Y.
inline constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

// The columns of the OCS: X axis, Y axis and the normal, each normalised where it has a length.
struct OcsBasis {
  Vector3 x_axis;
  Vector3 y_axis;
  Vector3 normal;

  // x·Ax + y·Ay + z·N.
  Vector3 to_world(const Vector3& p) const noexcept { return x_axis * p.x + y_axis * p.y + normal * p.z; }
  // The world point's components along the three axes.
  Vector3 to_ocs(const Vector3& w) const noexcept { return {dot(w, x_axis), dot(w, y_axis), dot(w, normal)}; }
};

OcsBasis ocs_basis_from_normal(const Vector3& normal) noexcept;

// The OCS point in world coordinates; unchanged when the normal is within 1e-12 of (0, 0, 1).
Vector3 ocs_point_to_wcs(const Vector3& normal, const Vector3& point) noexcept;

// The world box around an OCS box whose corners may come in either order: for the normal
// exactly (0, 0, 1) each coordinate's two values ordered, otherwise the box of its eight
// corners mapped to world coordinates.
BoundingBox ocs_box_to_wcs(const BoundingBox& box, const Vector3& normal) noexcept;

}  // namespace dravelin
