#include "dravelin/src/io/dwg/entity_constructors.hpp"

#include <cmath>

namespace dravelin {

BlockEnd new_block_end() { return BlockEnd{}; }

EntityType new_ray_xline(bool xline, const Vector3& base_point, const Vector3& direction) {
  const double squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  Vector3 unit = direction;
  if (squared > 0) {
    const double length = std::sqrt(squared);
    unit = {direction.x / length, direction.y / length, direction.z / length};
  }
  if (xline) {
    XLineEntity e;
    e.base_point = base_point;
    e.direction = unit;
    return e;
  }
  RayEntity e;
  e.base_point = base_point;
  e.direction = unit;
  return e;
}

Shape new_shape() { return Shape{}; }

}  // namespace dravelin
