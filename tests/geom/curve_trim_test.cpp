#include "geom/curve_trim.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geom/spline.hpp"
#include "geom/spline_edit.hpp"
#include "geom/spline_nearest.hpp"
#include "geom_test_util.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

Vec2 polar(double r, double a) { return {r * std::cos(a), r * std::sin(a)}; }

// An open cubic arch from (0, 0) to (10, 0) through about (5, 3).
Spline arch() { return make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {3, 4}, {7, 4}, {10, 0}}); }

}  // namespace

TEST(SegmentFraction, LinesAndArcsInBothDirections) {
  struct Case {
    const char* name;
    PolylineSegment seg;
    Vec2 p;
    double want;
  };
  const double q = kPi / 2;
  const Case cases[] = {
      {"line start", line_piece({0, 0}, {10, 0}), {0, 0}, 0},
      {"line middle, off the line", line_piece({0, 0}, {10, 0}), {2.5, 3}, 0.25},
      {"line end", line_piece({0, 0}, {10, 0}), {10, 0}, 1},
      {"beyond the line's end", line_piece({0, 0}, {10, 0}), {12, 1}, 1},
      {"before the line's start", line_piece({0, 0}, {10, 0}), {-3, 0}, 0},
      {"zero-length line", line_piece({1, 1}, {1, 1}), {5, 5}, 0},
      {"ccw arc start", arc_piece({0, 0}, 1, 0, q), polar(1, 0), 0},
      {"ccw arc middle", arc_piece({0, 0}, 1, 0, q), polar(2, q / 2), 0.5},
      {"ccw arc end", arc_piece({0, 0}, 1, 0, q), polar(1, q), 1},
      {"just past the ccw end", arc_piece({0, 0}, 1, 0, q), polar(1, q + 0.01), 1},
      {"just before the ccw start", arc_piece({0, 0}, 1, 0, q), polar(1, -0.01), 0},
      {"cw arc start angle", arc_piece({0, 0}, 1, 0, q, false), polar(1, 0), 1},
      {"cw arc end angle", arc_piece({0, 0}, 1, 0, q, false), polar(1, q), 0},
      {"cw arc quarter", arc_piece({0, 0}, 1, 0, q, false), polar(1, q / 4), 0.75},
      {"arc across the seam", arc_piece({0, 0}, 1, 3 * q, q), polar(1, 0), 0.5},
      {"full circle (start = end)", arc_piece({0, 0}, 1, 1, 1), polar(1, 1 + kPi), 0.5},
      {"NaN point", line_piece({0, 0}, {10, 0}), {std::nan(""), 0}, 0},
      {"NaN point on an arc", arc_piece({0, 0}, 1, 1, 2), {std::nan(""), 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(segment_fraction_at(c.seg, c.p), c.want, 1e-12) << c.name;
}

TEST(CurveSplineIntersections, LinesArcsAndUnusableArcs) {
  const Spline s = arch();
  // A line: the points of the line-spline search.
  auto pts = curve_spline_intersections(line_piece({5, -1}, {5, 5}), s);
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0].x, 5, 1e-12);
  EXPECT_NEAR(pts[0].y, 3, 1e-12);

  // A circle of radius 4 about (5, 0) meets the arch twice; every point lies on both.
  pts = curve_spline_intersections(arc_piece({5, 0}, 4, 0, 0), s);
  ASSERT_EQ(pts.size(), 2u);
  for (const Vec2 p : pts) {
    EXPECT_NEAR(p.distance({5, 0}), 4, 1e-9);
    const auto t = spline_nearest_param(s, p);
    ASSERT_TRUE(t);
    EXPECT_LT(spline_point_at(s, *t).distance(p), 1e-9);
  }
  // The right half of that circle (from -90° to 90°) only once; clockwise travel changes nothing.
  EXPECT_EQ(curve_spline_intersections(arc_piece({5, 0}, 4, -kPi / 2, kPi / 2), s).size(), 1u);
  EXPECT_EQ(curve_spline_intersections(arc_piece({5, 0}, 4, -kPi / 2, kPi / 2, false), s).size(), 1u);

  const PolylineSegment unusable[] = {
      arc_piece({5, 0}, 1e-10, 0, 1),        arc_piece({5, 0}, -4, 0, 1),           arc_piece({5, 0}, kInf, 0, 1),
      arc_piece({std::nan(""), 0}, 4, 0, 1), arc_piece({5, 0}, 4, std::nan(""), 1), line_piece({5, -1}, {5, kInf}),
  };
  for (const auto& u : unusable) EXPECT_TRUE(curve_spline_intersections(u, s).empty());
}

TEST(ExtendSplineToEdges, GrowsTheNearerEndToTheNearestEdgeAhead) {
  const Spline s = arch();
  // The end tangent at (10, 0) points along (3, -4)/5; at (0, 0) backwards along (-3, -4)/5.
  const std::vector<PolylineSegment> edges = {line_piece({-20, -8}, {30, -8}), line_piece({-20, -4}, {30, -4})};
  const auto right = extend_spline_to_edges(s, edges, {9, 0});
  ASSERT_TRUE(right);
  const SplineDomain d = spline_domain(*right);
  expect_near(spline_point_at(*right, d.hi), {13, -4}, 1e-9);
  expect_near(spline_point_at(*right, d.lo), {0, 0}, 1e-12);
  // The old curve is still there, point for point.
  for (int i = 0; i <= 50; ++i) {
    const Vec2 p = spline_point_at(s, i / 50.0);
    EXPECT_LT(spline_point_at(*right, *spline_nearest_param(*right, p)).distance(p), 1e-9) << i;
  }
  const auto left = extend_spline_to_edges(s, edges, {1, 0});
  ASSERT_TRUE(left);
  expect_near(spline_point_at(*left, spline_domain(*left).lo), {-3, -4}, 1e-9);
  // A pick as far from both ends extends the end of the domain.
  const auto tie = extend_spline_to_edges(s, edges, {5, 10});
  ASSERT_TRUE(tie);
  expect_near(spline_point_at(*tie, spline_domain(*tie).hi), {13, -4}, 1e-9);
  // An arc boundary ahead: the circle of radius 5 about (10, 0) is met at (13, -4).
  const auto to_arc = extend_spline_to_edges(s, std::vector{arc_piece({10, 0}, 5, kPi, 0)}, {9, 0});
  ASSERT_TRUE(to_arc);
  expect_near(spline_point_at(*to_arc, spline_domain(*to_arc).hi), {13, -4}, 1e-9);
}

TEST(ExtendSplineToEdges, Failures) {
  const Spline s = arch();
  struct Case {
    const char* name;
    Spline spline;
    std::vector<PolylineSegment> edges;
    Vec2 pick;
    ExtendSplineError want;
  };
  Spline closed = s;
  closed.closed = true;
  Spline invalid = s;
  invalid.knots.pop_back();
  // A curve standing still at its end has no direction there.
  const Spline flat_end = make_spline(1, {0, 0, 1, 1}, {{10, 0}, {10, 0}});
  const Case cases[] = {
      {"closed", closed, {line_piece({-20, -4}, {30, -4})}, {9, 0}, ExtendSplineError::Closed},
      {"invalid", invalid, {line_piece({-20, -4}, {30, -4})}, {9, 0}, ExtendSplineError::Invalid},
      {"boundary only behind", s, {line_piece({-20, 5}, {30, 5})}, {9, 0}, ExtendSplineError::NoEdgeAhead},
      {"no boundaries", s, {}, {9, 0}, ExtendSplineError::NoEdgeAhead},
      {"infinite boundary", s, {line_piece({-kInf, -4}, {kInf, -4})}, {9, 0}, ExtendSplineError::NoEdgeAhead},
      {"NaN boundary", s, {arc_piece({std::nan(""), 0}, 5, 0, 0)}, {9, 0}, ExtendSplineError::NoEdgeAhead},
      {"NaN pick", s, {line_piece({-20, -4}, {30, -4})}, {std::nan(""), 0}, ExtendSplineError::CannotExtend},
      {"infinite pick", s, {line_piece({-20, -4}, {30, -4})}, {kInf, 0}, ExtendSplineError::CannotExtend},
      {"no direction", flat_end, {line_piece({-20, -4}, {30, -4})}, {9, 0}, ExtendSplineError::NoDirection},
  };
  for (const Case& c : cases) {
    const auto r = extend_spline_to_edges(c.spline, c.edges, c.pick);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.want) << c.name;
  }
  EXPECT_EQ(message(ExtendSplineError::NoEdgeAhead), "Object does not intersect an edge.");
  EXPECT_EQ(message(ExtendSplineError::Closed), "Cannot extend a closed spline.");
}
