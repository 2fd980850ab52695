#pragma once
// An axis-aligned box and the number-preferring minimum and maximum that build it: a NaN
// operand never replaces a number.

#include <cmath>
#include <optional>
#include <span>

#include "dravelin/src/geometry/vector.hpp"

namespace dravelin {

struct BoundingBox {
  Vector3 min;
  Vector3 max;

  friend bool operator==(const BoundingBox&, const BoundingBox&) = default;

  static constexpr BoundingBox at(const Vector3& p) noexcept { return {p, p}; }
};

inline Vector3 min_number(const Vector3& a, const Vector3& b) noexcept {
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}

inline Vector3 max_number(const Vector3& a, const Vector3& b) noexcept {
  return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

// The box grown to take in the point.
inline void include(BoundingBox& box, const Vector3& p) noexcept {
  box.min = min_number(box.min, p);
  box.max = max_number(box.max, p);
}

// None for no points; otherwise the componentwise minimum and maximum.
std::optional<BoundingBox> bbox_of_points(std::span<const Vector3> points) noexcept;

// The box of the points, or the zero box when there are none.
inline BoundingBox bbox_or_zero(std::span<const Vector3> points) noexcept {
  return bbox_of_points(points).value_or(BoundingBox{});
}

}  // namespace dravelin
