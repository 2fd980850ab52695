#include "geom/point_boxes.hpp"

#include <cmath>

namespace ovik::geom {

Box2 box_of_point(Vec2 p) noexcept {
  Box2 b;
  b.add(p);
  return b;
}

Box2 box_of_points4(const std::array<Vec2, 4>& points) noexcept { return box_of_points(points); }

Box2 box_of_points5(const std::array<Vec2, 5>& points) noexcept { return box_of_points(points); }

Box2 box_of_points(std::span<const Vec2> points) noexcept {
  Box2 b;
  for (const Vec2 p : points) b.add(p);
  return b;
}

Box2 box_of_transformed_points(std::span<const Vec2> points, const Affine2& m) noexcept {
  Box2 b;
  for (const Vec2 p : points) b.add(m.apply(p));
  return b;
}

std::array<Vec2, 4> transform_points4(const std::array<Vec2, 4>& points, const Affine2& m) noexcept {
  return {m.apply(points[0]), m.apply(points[1]), m.apply(points[2]), m.apply(points[3])};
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
