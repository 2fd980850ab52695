#include "dravelin/src/geometry/bounding_box.hpp"

namespace dravelin {

std::optional<BoundingBox> bbox_of_points(std::span<const Vector3> points) noexcept {
  if (points.empty()) return std::nullopt;
  BoundingBox box = BoundingBox::at(points.front());
  for (const Vector3& p : points.subspan(1)) include(box, p);
  return box;
}

}  // namespace dravelin
