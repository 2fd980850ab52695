#include "dravelin/src/entities/viewport.hpp"

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

Viewport new_viewport_entity() { return Viewport{}; }

BoundingBox bounding_box(const Viewport& e) noexcept {
  const double hw = e.width / 2;
  const double hh = e.height / 2;
  return {{e.center.x - hw, e.center.y - hh, 0.0}, {e.center.x + hw, e.center.y + hh, 0.0}};
}

void translate(Viewport& e, const Vector3& v) noexcept { e.center += v; }

void apply_matrix(Viewport& e, const Matrix4& m) noexcept { transform_viewport(e, m); }

}  // namespace dravelin
