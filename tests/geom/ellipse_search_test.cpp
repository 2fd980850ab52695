#include "geom/ellipse_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/ellipse.hpp"
#include "geom_test_util.hpp"

using namespace ovik::geom;
using namespace geom_test;

TEST(EllipseNearest, AgreesWithDenseSampling) {
  std::mt19937_64 rng(1112);
  std::uniform_real_distribution<double> coord(-8, 8), angle(0, kTwoPi), ratio(0.05, 1.0);
  for (int round = 0; round < 80; ++round) {
    const double a0 = angle(rng);
    EllipticArc e{{coord(rng), coord(rng)},
                  Vec2{std::cos(a0), std::sin(a0)} * (1 + std::fabs(coord(rng))),
                  ratio(rng),
                  angle(rng),
                  0.0};
    // Every third a whole ellipse starting anywhere, the others partial arcs.
    e.end_param = round % 3 == 0 ? e.start_param + kTwoPi : angle(rng);
    const double start = e.start_param;
    const double sweep = round % 3 == 0 ? kTwoPi : normalize_angle(e.end_param - start);
    for (int q = 0; q < 5; ++q) {
      const Vec2 p{coord(rng), coord(rng)};
      const auto t = ellipse_nearest_param(e, p);
      ASSERT_TRUE(t);
      double best = std::numeric_limits<double>::infinity();
      for (int i = 0; i <= 20000; ++i) best = std::min(best, ellipse_point(e, start + sweep * i / 20000).distance(p));
      EXPECT_LE(ellipse_point(e, *t).distance(p), best + 1e-9) << round;
      const double rel = normalize_angle(*t - start);
      EXPECT_TRUE(rel <= sweep + 1e-9 || kTwoPi - rel < 1e-9) << "on the arc " << round;
    }
  }
}

TEST(EllipseNearest, CirclesFlatEllipsesAndEnds) {
  // The centre of a circle: every candidate is equally far; 0 when on the arc, else the start.
  EXPECT_EQ(ellipse_nearest_param({{0, 0}, {2, 0}, 1.0, 0, kTwoPi}, {0, 0}), 0.0);
  EXPECT_EQ(ellipse_nearest_param({{0, 0}, {2, 0}, 1.0, 1, 2}, {0, 0}), 1.0);
  // Beyond the end of a partial arc: the end parameter, not reduced.
  const EllipticArc part{{0, 0}, {2, 0}, 0.5, 5.5, 6.5};
  EXPECT_EQ(ellipse_nearest_param(part, ellipse_point(part, 6.8) * 1.2), 6.5);
  // A flat ellipse gives one of its ends.
  const EllipticArc flat{{0, 0}, {2, 0}, 1e-12, 0.5, 2.5};
  for (const Vec2 p : {Vec2{0, 1}, Vec2{5, 0}, Vec2{-5, 0}}) {
    const auto t = ellipse_nearest_param(flat, p);
    ASSERT_TRUE(t);
    EXPECT_TRUE(*t == 0.5 || *t == 2.5) << *t;
  }
  // Unusable arcs and points.
  EXPECT_FALSE(ellipse_nearest_param({{0, 0}, {0, 0}, 0.5, 0, 1}, {1, 1}));
  EXPECT_FALSE(ellipse_nearest_param({{0, 0}, {1, 0}, 0.0, 0, 1}, {1, 1}));
  EXPECT_FALSE(ellipse_nearest_param({{0, 0}, {1, 0}, 0.5, std::nan(""), 1}, {1, 1}));
  EXPECT_FALSE(ellipse_nearest_param({{0, 0}, {1, 0}, 0.5, 0, 1}, {std::nan(""), 1}));
  expect_near(*ellipse_nearest_point({{0, 0}, {2, 0}, 0.5, 0, kTwoPi}, {0, 3}), {0, 1}, 1e-12);
}

TEST(EllipseIntersections, Segments) {
  const EllipticArc e{{0, 0}, {2, 0}, 0.5, 0, kTwoPi};  // x²/4 + y² = 1
  // Across the ellipse: two points in the segment's direction.
  auto hits = intersect_segment_ellipse({3, 0}, {-3, 0}, e);
  ASSERT_EQ(hits.size(), 2u);
  expect_near(hits[0].point, {2, 0}, 1e-12);
  expect_near(hits[1].point, {-2, 0}, 1e-12);
  EXPECT_NEAR(hits[0].t, 1.0 / 6, 1e-12);
  // Tangent at the top: one point.
  hits = intersect_segment_ellipse({-3, 1}, {3, 1}, e);
  ASSERT_EQ(hits.size(), 1u);
  expect_near(hits[0].point, {0, 1}, 1e-12);
  // A unit segment whose end lies 5e-10 short of the ellipse still meets it at its end.
  hits = intersect_segment_ellipse({1, 0}, {2 - 5e-10, 0}, e);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].t, 1.0);
  // A crossing on the part outside a partial arc is dropped.
  hits = intersect_segment_ellipse({3, 0}, {-3, 0}, {{0, 0}, {2, 0}, 0.5, -1, 1});
  ASSERT_EQ(hits.size(), 1u);
  expect_near(hits[0].point, {2, 0}, 1e-12);
  EXPECT_TRUE(intersect_segment_ellipse({0, 0}, {0, 5e-10}, e).empty());
  EXPECT_TRUE(intersect_segment_ellipse({0, 0}, {std::numeric_limits<double>::infinity(), 0}, e).empty());
}

TEST(EllipseIntersections, Ellipses) {
  const EllipticArc wide{{0, 0}, {2, 0}, 0.5, 0, kTwoPi};
  const EllipticArc tall{{0, 0}, {0, 2}, 0.5, 0, kTwoPi};
  // x²/4 + y² = 1 and x² + y²/4 = 1 meet where x² = y² = 4/5.
  const auto four = intersect_ellipses(wide, tall);
  ASSERT_EQ(four.size(), 4u);
  const double c = std::sqrt(0.8);
  for (const Vec2 p : four) {
    EXPECT_NEAR(std::fabs(p.x), c, 1e-9);
    EXPECT_NEAR(std::fabs(p.y), c, 1e-9);
  }
  EXPECT_TRUE(intersect_ellipses(wide, wide).empty());
  // Two circles touching from outside: their one point, through the tangency search.
  const auto touch = intersect_ellipses({{0, 0}, {1, 0}, 1, 0, kTwoPi}, {{2, 0}, {1, 0}, 1, 0, kTwoPi});
  ASSERT_EQ(touch.size(), 1u);
  expect_near(touch[0], {1, 0}, 1e-7);
  // A crossing exactly at a scan point (the start of the first arc) is reported once.
  const auto once = intersect_ellipses({{0, 0}, {1, 0}, 1, 0, kTwoPi}, {{1, 1}, {1, 0}, 1, 0, kTwoPi});
  EXPECT_EQ(once.size(), 2u);
}
