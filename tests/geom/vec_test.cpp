#include <gtest/gtest.h>

#include "geom_test_util.hpp"

#include <cmath>
#include <limits>

#include "geom/vec.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

}  // namespace

TEST(Angles, NormalizeAngle) {
  EXPECT_NEAR(normalize_angle(-kPi / 2), 3 * kPi / 2, 1e-15);
  EXPECT_EQ(normalize_angle(kTwoPi), 0.0);
  EXPECT_EQ(normalize_angle(kNaN), 0.0);
  EXPECT_EQ(normalize_angle(kInf), 0.0);
  EXPECT_EQ(normalize_angle(-kInf), 0.0);
  // A tiny negative angle rounds up to 2π and must come back as 0, never 2π.
  const double r = normalize_angle(-1e-300);
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, kTwoPi);
  EXPECT_NEAR(vec2_angle({0, -1}), 3 * kPi / 2, 1e-15);
  EXPECT_EQ(vec2_angle({0, 0}), 0.0);
  EXPECT_NEAR(segment_angle({1, 1}, {0, 1}), kPi, 1e-15);
}

TEST(Segments, DegenerateSegmentsHaveNoDirection) {
  EXPECT_EQ(segment_direction({0, 0}, {1e-10, 0}), (Vec2{0, 0}));
  auto [a, b] = offset_segment({0, 0}, {1e-10, 0}, 5.0);
  EXPECT_EQ(a, (Vec2{0, 0}));
  EXPECT_EQ(b, (Vec2{1e-10, 0}));
  auto [c, d] = offset_segment({0, 0}, {2, 0}, 1.0);  // positive offset goes left
  EXPECT_EQ(c, (Vec2{0, 1}));
  EXPECT_EQ(d, (Vec2{2, 1}));
  EXPECT_EQ(vec2_normalize({1e-10, 0}), (Vec2{0, 0}));
}

TEST(Segments, ClosestPointAndDistance) {
  EXPECT_EQ(closest_point_on_segment({0, 0}, {1, 0}, {5, 3}), (Vec2{1, 0}));
  EXPECT_EQ(closest_point_on_segment({0, 0}, {1, 0}, {0.25, 3}), (Vec2{0.25, 0}));
  // Squared length 1e-20: every point projects onto the start.
  EXPECT_EQ(closest_point_on_segment({2, 2}, {2 + 1e-10, 2}, {5, 6}), (Vec2{2, 2}));
  EXPECT_DOUBLE_EQ(distance_to_segment({2, 2}, {2 + 1e-10, 2}, {5, 6}), 5.0);
}

TEST(Mirror, PointsAndTransforms) {
  EXPECT_EQ(mirror_point({1, 1}, {0, 0}, {1, 0}), (Vec2{1, -1}));
  EXPECT_EQ(mirror_point({1, 1}, {3, 3}, {3, 3}), (Vec2{1, 1}));
  EXPECT_EQ(mirror_about_line({3, 3}, {3, 3}), Affine2::identity());
  EXPECT_EQ(mirror_about_line({0, 0}, {1, 0}), (Affine2{1, 0, 0, -1, 0, 0}));
  // Points on an oblique line stay; others land at their reflection.
  const Affine2 m = mirror_about_line({1, 2}, {4, 6});
  expect_near(m.apply({7, 10}), {7, 10});
  expect_near(m.apply({0, 5}), mirror_point({0, 5}, {1, 2}, {4, 6}));
}

TEST(Transforms, RotationScaleAndComposition) {
  const Affine2 r = rotation_about({1, 1}, kPi / 2);
  expect_near(r.apply({2, 1}), {1, 2});
  expect_near(r.apply({1, 1}), {1, 1});
  const Affine2 s = scale_about({1, 1}, 3);
  expect_near(s.apply({2, 1}), {4, 1});
  // Translation first, then rotation: the origin goes to (1, 0), then to (0, 1).
  const Affine2 t = affine_mul(Affine2::translation({1, 0}), rotation_about({0, 0}, kPi / 2));
  expect_near(t.apply({0, 0}), {0, 1});
  // Composition agrees with applying one after the other.
  const Affine2 f{1.5, 0.2, -0.7, 0.9, 3, -4};
  const Affine2 g = rotation_about({-2, 5}, 0.3);
  const Vec2 p{0.37, -8.1};
  expect_near(affine_mul(f, g).apply(p), g.apply(f.apply(p)), 1e-12);
}

TEST(Transforms, ConformalScale) {
  struct Case { Affine2 m; bool similar; double scale; };
  const Case cases[] = {
      {{2, 0, 0, 2, 5, 5}, true, 2},
      {{1, 0, 0, -1, 0, 0}, true, 1},
      {{1, 0, 0, 2, 0, 0}, false, 1},
      {{0, 0, 0, 0, 0, 0}, false, 0},
      {rotation_about({3, 4}, 0.7), true, 1},
  };
  for (const auto& c : cases) {
    auto r = conformal_scale(c.m);
    EXPECT_EQ(r.similarity, c.similar);
    EXPECT_NEAR(r.scale, c.scale, 1e-15);
  }
}

TEST(Ocs, ArbitraryAxisRule) {
  const Mat4 id{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(ocs_axes({0, 0, 1}), id);
  EXPECT_EQ(ocs_axes({0, 0, 5}), id);
  EXPECT_EQ(ocs_axes({0, 0, 0}), id);
  EXPECT_EQ(normalize3({0, 0, 1e-10}), (Vec3{0, 0, 0}));
  auto col = [](const Mat4& m, int c) { return Vec3{m[c], m[4 + c], m[8 + c]}; };
  const Mat4 down = ocs_axes({0, 0, -1});
  EXPECT_EQ(col(down, 0), (Vec3{-1, 0, 0}));
  EXPECT_EQ(col(down, 1), (Vec3{0, 1, 0}));
  const Mat4 side = ocs_axes({1, 0, 0});
  EXPECT_EQ(col(side, 0), (Vec3{0, 1, 0}));
  EXPECT_EQ(col(side, 1), (Vec3{0, 0, 1}));
  // Just under the 1/64 threshold the X axis comes from world Y (so has no y component);
  // at the threshold it comes from world Z (so has no z component).
  const double t = 1.0 / 64.0;
  const Mat4 under = ocs_axes({t * 0.999, 0, std::sqrt(1 - t * t * 0.998)});
  EXPECT_EQ(col(under, 0).y, 0.0);
  const Mat4 at = ocs_axes({t, 0, std::sqrt(1 - t * t)});
  EXPECT_EQ(col(at, 0).z, 0.0);
  // The axes are orthonormal and right-handed for an arbitrary normal.
  const Mat4 m = ocs_axes({0.3, -0.5, 0.8});
  const Vec3 x = col(m, 0), y = col(m, 1), z = col(m, 2);
  EXPECT_NEAR(x.length(), 1, 1e-12);
  EXPECT_NEAR(y.length(), 1, 1e-12);
  EXPECT_NEAR(x.dot(y), 0, 1e-12);
  EXPECT_NEAR((x.cross(y) - z).length(), 0, 1e-12);
}

TEST(Box, OnlyFinitePointsCount) {
  Box2 b;
  EXPECT_FALSE(b.is_valid());
  b.add({kNaN, 1});
  b.add({1, kInf});
  EXPECT_FALSE(b.is_valid());
  b.add({1, 2});
  b.add({-1, 5});
  EXPECT_EQ(b.min, (Vec2{-1, 2}));
  EXPECT_EQ(b.max, (Vec2{1, 5}));
  Box2 c = b;
  c.unite(Box2{});
  EXPECT_EQ(c, b);
  Box2 e;
  e.unite(b);
  EXPECT_EQ(e, b);
}

TEST(Box, CenterWithoutOverflow) {
  EXPECT_EQ(box_center(Box2{{-1e308, -1e308}, {1e308, 1e308}}), (Vec2{0, 0}));
  const double max = std::numeric_limits<double>::max();
  const Vec2 high = box_center(Box2{{1e308, 1e308}, {1.5e308, max}});
  EXPECT_DOUBLE_EQ(high.x, 1.25e308);
  EXPECT_DOUBLE_EQ(high.y, 1e308 + (max - 1e308) / 2);
  EXPECT_EQ(box_center(Box2{{-max, -1e308}, {-max, -1e308}}), (Vec2{-max, -1e308}));
  EXPECT_EQ(box_center(Box2{{-max, -max}, {max, max}}), (Vec2{0, 0}));
  EXPECT_EQ(box_center(Box2{{-2, 1}, {4, 5}}), (Vec2{1, 3}));
  EXPECT_EQ(box_center(Box2{{3, 3}, {1, 5}}), (Vec2{0, 0}));  // inverted: empty
  EXPECT_EQ(box_center(Box2{}), (Vec2{0, 0}));
}

TEST(WithinDistance, RejectsBadTolerances) {
  for (double tol : {-1.0, kInf, kNaN}) EXPECT_FALSE(within_distance({1, 1}, {1, 1}, tol));
  EXPECT_TRUE(within_distance({1, 1}, {1, 1}, 0.0));
  EXPECT_TRUE(within_distance({1, 1}, {1, 1}, -0.0));
  EXPECT_FALSE(within_distance({1, 1}, {1, 1.0000001}, 0.0));
  EXPECT_FALSE(within_distance({kNaN, 0}, {0, 0}, 10.0));
}

TEST(Lengths, UseHypotSoLargeValuesDoNotOverflow) {
  EXPECT_DOUBLE_EQ(vec2_length({3e200, 4e200}), 5e200);
  EXPECT_DOUBLE_EQ(vec3_length({2e200, 3e200, 6e200}), 7e200);
}

