// Boxes of point sets: non-finite points never spoil a box, a mapped point that overflows is
// left out, and a turned frame sees the points turned back.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geom/point_boxes.hpp"
#include "test_util.hpp"

using namespace ovik::geom;

namespace {
const Box2 kEmpty{};
}  // namespace

TEST(PointBoxes, NonFinitePointsAreSkipped) {
  EXPECT_EQ(box_of_points({}), kEmpty);
  EXPECT_EQ(kEmpty.min, (Vec2{kInf, kInf}));
  EXPECT_EQ(kEmpty.max, (Vec2{-kInf, -kInf}));
  const std::vector<Vec2> only_bad{{NAN, 0}, {1, kInf}};
  EXPECT_EQ(box_of_points(only_bad), kEmpty);
  EXPECT_EQ(box_of_point({NAN, 3}), kEmpty);
  EXPECT_EQ(box_of_point({2, 3}), (Box2{{2, 3}, {2, 3}}));

  const std::vector<Vec2> mixed{{1, 2}, {kInf, 0}, {3, -1}, {0, NAN}};
  EXPECT_EQ(box_of_points(mixed), (Box2{{1, -1}, {3, 2}}));
  EXPECT_EQ(box_of_points4({Vec2{1, 1}, {NAN, 0}, {3, -2}, {2, 5}}), (Box2{{1, -2}, {3, 5}}));
  EXPECT_EQ(box_of_points5({Vec2{1, 1}, {4, 0}, {3, -2}, {2, 5}, {1, 1}}), (Box2{{1, -2}, {4, 5}}));
}

TEST(PointBoxes, MappedPoints) {
  // A point whose image overflows is dropped although it was finite.
  const std::vector<Vec2> big{{1, 1}, {1e308, 0}};
  EXPECT_EQ(box_of_transformed_points(big, Affine2{10, 0, 0, 10, 0, 0}), (Box2{{10, 10}, {10, 10}}));

  // x' = a·x + c·y + e, y' = b·x + d·y + f.
  const Affine2 m{0, 1, -1, 0, 10, 5};  // a quarter turn, then moved by (10, 5)
  const auto mapped = transform_points4({Vec2{1, 0}, {0, 1}, {2, 3}, {NAN, 0}}, m);
  EXPECT_EQ(mapped[0], (Vec2{10, 6}));
  EXPECT_EQ(mapped[1], (Vec2{9, 5}));
  EXPECT_EQ(mapped[2], (Vec2{7, 7}));
  EXPECT_TRUE(std::isnan(mapped[3].x));
  EXPECT_EQ(box_of_points4(mapped), (Box2{{7, 5}, {10, 7}}));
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
