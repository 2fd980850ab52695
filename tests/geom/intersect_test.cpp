#include "geom/intersect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geom_test_util.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want, const char* what, double tol = 1e-12) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) expect_near(got[i], want[i], tol, what);
}

}  // namespace

TEST(IntersectLines, ClosedFormsAndParallels) {
  // Crossing lines: the point and both parameters, not limited to [0, 1].
  const auto hit = intersect_lines({0, 0}, {2, 0}, {3, -1}, {3, 1});
  ASSERT_TRUE(hit);
  expect_near(hit->point, {3, 0});
  EXPECT_DOUBLE_EQ(hit->t, 1.5);
  EXPECT_DOUBLE_EQ(hit->u, 0.5);

  struct Case {
    const char* name;
    Vec2 a0, a1, b0, b1;
  };
  const Case none[] = {
      {"parallel", {0, 0}, {1, 1}, {0, 1}, {1, 2}},
      {"identical", {0, 0}, {1, 1}, {0, 0}, {1, 1}},
      {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}},
      {"zero-length first", {1, 1}, {1, 1}, {0, 0}, {2, 2}},
      {"nearly parallel (cross below 1e-14 of the lengths)", {0, 0}, {1, 0}, {0, 1}, {1, 1 + 5e-15}},
      {"NaN", {0, 0}, {1, std::nan("")}, {0, 1}, {1, 0}},
      {"infinite", {0, 0}, {kInf, 1}, {0, 1}, {1, 0}},
  };
  for (const Case& c : none) {
    EXPECT_FALSE(intersect_lines(c.a0, c.a1, c.b0, c.b1)) << c.name;
    EXPECT_TRUE(intersect_curve_pair(line_piece(c.a0, c.a1), line_piece(c.b0, c.b1), true).empty()) << c.name;
  }
}

TEST(IntersectSegments, EndSlackIsRelativeToTheSegment) {
  struct Case {
    const char* name;
    double reach;  // the second segment's top lies at this x on the first's line
    bool hits;
  };
  // The first segment runs from (0,0) to (1,0); the second crosses the x axis at x = reach.
  const Case cases[] = {
      {"inside", 0.5, true},
      {"at the end point", 1.0, true},
      {"5e-10 past the end", 1 + 5e-10, true},
      {"2e-9 past the end", 1 + 2e-9, false},
      {"before the start", -0.1, false},
  };
  for (const Case& c : cases) {
    const auto p = intersect_segments({0, 0}, {1, 0}, {c.reach, -1}, {c.reach, 1});
    EXPECT_EQ(p.has_value(), c.hits) << c.name;
    if (p) expect_near(*p, {c.reach, 0}, 1e-15, c.name);
  }
  // Segments that meet at a shared end point intersect there.
  const auto shared = intersect_segments({0, 0}, {1, 1}, {1, 1}, {2, 0});
  ASSERT_TRUE(shared);
  expect_near(*shared, {1, 1});
}

TEST(IntersectLineCircle, SecantTangentAndMiss) {
  const Circle2 unit{{0, 0}, 1};
  // Secant: two hits ordered by t.
  auto hits = intersect_line_circle({-2, 0}, {2, 0}, unit);
  ASSERT_EQ(hits.size(), 2u);
  expect_near(hits[0].point, {-1, 0});
  expect_near(hits[1].point, {1, 0});
  EXPECT_DOUBLE_EQ(hits[0].t, 0.25);
  EXPECT_DOUBLE_EQ(hits[1].t, 0.75);
  // Reversed direction: still ascending t, so the points swap.
  hits = intersect_line_circle({2, 0}, {-2, 0}, unit);
  ASSERT_EQ(hits.size(), 2u);
  expect_near(hits[0].point, {1, 0});

  // Tangent, and a line whose squared distance exceeds r² by at most 1e-12·r²: the foot.
  for (const double y : {1.0, 1.0 + 4e-13}) {
    hits = intersect_line_circle({-3, y}, {3, y}, unit);
    ASSERT_EQ(hits.size(), 1u) << y;
    expect_near(hits[0].point, {0, y});
    EXPECT_DOUBLE_EQ(hits[0].t, 0.5);
  }
  EXPECT_TRUE(intersect_line_circle({-3, 1.001}, {3, 1.001}, unit).empty());
  EXPECT_TRUE(intersect_line_circle({0, 0}, {5e-10, 0}, unit).empty()) << "line shorter than 1e-9";
  EXPECT_TRUE(intersect_line_circle({0, 0}, {1, 0}, {{0, 0}, kInf}).empty());

  // A chord at an angle against the closed form: x² + y² = 25 and y = x + 1 give x = 3 or -4.
  hits = intersect_line_circle({-10, -9}, {10, 11}, {{0, 0}, 5});
  ASSERT_EQ(hits.size(), 2u);
  expect_near(hits[0].point, {-4, -3}, 1e-12);
  expect_near(hits[1].point, {3, 4}, 1e-12);
}

TEST(IntersectCircles, ClosedFormsAndOrder) {
  // Circles of radii 5 and 5 centred 6 apart meet at (3, ±4); left of c1 → c2 first.
  auto pts = intersect_circles({{0, 0}, 5}, {{6, 0}, 5});
  expect_points(pts, {{3, 4}, {3, -4}}, "equal radii");
  pts = intersect_circles({{6, 0}, 5}, {{0, 0}, 5});
  expect_points(pts, {{3, -4}, {3, 4}}, "swapped");
  // Unequal radii, with the second circle the smaller one (base): 3-4-5 triangle.
  pts = intersect_circles({{0, 0}, 5}, {{5, 0}, std::sqrt(20.0)});
  expect_points(pts, {{3, 4}, {3, -4}}, "second smaller", 1e-12);
  pts = intersect_circles({{5, 0}, std::sqrt(20.0)}, {{0, 0}, 5});
  expect_points(pts, {{3, -4}, {3, 4}}, "first smaller", 1e-12);

  expect_points(intersect_circles({{0, 0}, 2}, {{5, 0}, 3}), {{2, 0}}, "touching outside");
  expect_points(intersect_circles({{0, 0}, 5}, {{2, 0}, 3}), {{5, 0}}, "touching inside");
  EXPECT_TRUE(intersect_circles({{0, 0}, 1}, {{0, 0}, 1}).empty()) << "identical";
  EXPECT_TRUE(intersect_circles({{0, 0}, 1}, {{0, 0}, 2}).empty()) << "concentric";
  EXPECT_TRUE(intersect_circles({{0, 0}, 1}, {{5, 0}, 1}).empty()) << "apart";
  EXPECT_TRUE(intersect_circles({{0, 0}, 5}, {{1, 0}, 1}).empty()) << "inside";
  EXPECT_TRUE(intersect_circles({{0, 0}, -1}, {{1, 0}, 1}).empty()) << "negative radius";
  EXPECT_TRUE(intersect_circles({{0, 0}, 1}, {{std::nan(""), 0}, 1}).empty()) << "NaN centre";
}

TEST(IntersectCurvePair, ClipsToThePieces) {
  const PolylineSegment upper = arc_piece({0, 0}, 1, 0, kPi);  // upper half circle
  // A line through the circle meets the upper half only once.
  expect_points(intersect_curve_pair(line_piece({-2, 0.5}, {2, 0.5}), upper, false),
                {{-std::sqrt(0.75), 0.5}, {std::sqrt(0.75), 0.5}}, "line above the centre");
  expect_points(intersect_curve_pair(line_piece({0, -2}, {0, 2}), upper, false), {{0, 1}}, "vertical");
  // The points follow the line's direction whichever argument it is.
  expect_points(intersect_curve_pair(upper, line_piece({2, 0.5}, {-2, 0.5}), false),
                {{std::sqrt(0.75), 0.5}, {-std::sqrt(0.75), 0.5}}, "line second");
  // A short segment pointing at the circle meets it only when unbounded.
  EXPECT_TRUE(intersect_curve_pair(line_piece({-3, 0.5}, {-2, 0.5}), upper, false).empty());
  EXPECT_EQ(intersect_curve_pair(line_piece({-3, 0.5}, {-2, 0.5}), upper, true).size(), 2u);
  // Clockwise travel and a negative radius do not change the arc's point set.
  expect_points(intersect_curve_pair(line_piece({0, -2}, {0, 2}), arc_piece({0, 0}, -1, 0, kPi, false), false),
                {{0, 1}}, "negative radius, clockwise");
  // An arc whose start equals its end is the whole circle.
  EXPECT_EQ(intersect_curve_pair(line_piece({0, -2}, {0, 2}), arc_piece({0, 0}, 1, 1, 1), false).size(), 2u);
  // A point at the arc's start angle, or 1e-12 rad before it, lies on the arc.
  const PolylineSegment from_quarter = arc_piece({0, 0}, 1, kPi / 2, kPi);
  expect_points(intersect_curve_pair(line_piece({0, -2}, {0, 2}), from_quarter, false), {{0, 1}}, "at the start angle");

  // Two arcs: the lower crossing of the circles is outside the upper half circle.
  const PolylineSegment right = arc_piece({1, 0}, 1, kPi / 2, 3 * kPi / 2);
  expect_points(intersect_curve_pair(upper, right, false), {{0.5, std::sqrt(0.75)}}, "arcs");
  EXPECT_EQ(intersect_curve_pair(upper, right, true).size(), 2u) << "whole circles";
  // Segments: line with line.
  expect_points(intersect_curve_pair(line_piece({0, 0}, {2, 2}), line_piece({0, 2}, {2, 0}), false), {{1, 1}},
                "segments");
  EXPECT_TRUE(intersect_curve_pair(line_piece({0, 0}, {1, 1}), line_piece({0, 3}, {3, 0}), false).empty());
  expect_points(intersect_curve_pair(line_piece({0, 0}, {1, 1}), line_piece({0, 3}, {3, 0}), true), {{1.5, 1.5}},
                "extended");
  // Non-finite pieces meet nothing.
  EXPECT_TRUE(intersect_curve_pair(line_piece({0, -2}, {0, kInf}), upper, false).empty());
  EXPECT_TRUE(
      intersect_curve_pair(line_piece({0, -2}, {0, 2}), arc_piece({0, 0}, std::nan(""), 0, kPi), false).empty());
}
