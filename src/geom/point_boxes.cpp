#include "geom/point_boxes.hpp"

#include <cmath>

namespace ovik::geom {

Box2 finite_points_box(std::span<const Vec2> points) noexcept {
  Box2 b;
  for (const Vec2 p : points) b.add(p);
  return b;
}

Box2 affine_points_box(std::span<const Vec2> points, const Affine2& m) noexcept {
  Box2 b;
  for (const Vec2 p : points) b.add(m.apply(p));
  return b;
}

Box2 rotated_points_box(std::span<const Vec2> first, std::span<const std::vector<Vec2>> middle,
                        std::span<const Vec2> last, double theta) noexcept {
  const double c = std::cos(theta), s = std::sin(theta);
  Box2 b;
  const auto take = [&](std::span<const Vec2> points) {
    for (const Vec2 p : points) {
      if (!p.is_finite()) continue;
      b.add({p.x * c + p.y * s, p.y * c - p.x * s});
    }
  };
  take(first);
  for (const auto& list : middle) take(list);
  take(last);
  return b;
}

}  // namespace ovik::geom
