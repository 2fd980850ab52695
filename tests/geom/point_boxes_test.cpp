// Boxes of point sets: non-finite points never spoil a box, and a turned frame sees the points
// turned back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geom/point_boxes.hpp"

using namespace ovik::geom;

TEST(PointBoxes, NonFinitePointsAreSkipped) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(finite_points_box({}).is_valid());
  const std::vector<Vec2> only_bad{{NAN, 0}, {inf, 1}};
  EXPECT_FALSE(finite_points_box(only_bad).is_valid());
  const std::vector<Vec2> mixed{{1, 2}, {inf, 0}, {3, -1}, {0, NAN}};
  const Box2 b = finite_points_box(mixed);
  EXPECT_EQ(b.min, (Vec2{1, -1}));
  EXPECT_EQ(b.max, (Vec2{3, 2}));
  // A transform that overflows a point drops that point only.
  const std::vector<Vec2> big{{1, 1}, {1e308, 0}};
  const Box2 scaled = affine_points_box(big, Affine2{10, 0, 0, 10, 0, 0});
  EXPECT_EQ(scaled.min, (Vec2{10, 10}));
  EXPECT_EQ(scaled.max, (Vec2{10, 10}));
}

TEST(PointBoxes, TurnedFrame) {
  const std::vector<Vec2> first{{1, 0}};
  const std::vector<std::vector<Vec2>> middle{{{0, 1}}, {{NAN, 1}}};
  const Box2 b = rotated_points_box(first, middle, {}, std::numbers::pi / 2);
  EXPECT_NEAR(b.min.x, 0, 1e-12);
  EXPECT_NEAR(b.max.x, 1, 1e-12);
  EXPECT_NEAR(b.min.y, -1, 1e-12);
  EXPECT_NEAR(b.max.y, 0, 1e-12);
}
