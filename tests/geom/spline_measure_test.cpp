#include <gtest/gtest.h>

#include "geom_test_util.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "geom/spline_measure.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

// A clamped cubic with uniform knots through the given control points.
Spline clamped_cubic(std::vector<Vec2> control, std::vector<double> weights = {}) {
  const std::size_t n = control.size();
  std::vector<double> knots(4, 0.0);
  for (std::size_t j = 1; j < n - 3; ++j) knots.push_back(static_cast<double>(j));
  for (int i = 0; i < 4; ++i) knots.push_back(static_cast<double>(n - 3));
  return make_spline(3, std::move(knots), std::move(control), std::move(weights));
}

Box2 dense_box(const Spline& s, int samples) {
  Box2 b;
  const SplineDomain d = spline_domain(s);
  for (int i = 0; i <= samples; ++i) b.add(spline_point_at(s, d.lo + (d.hi - d.lo) * i / samples));
  return b;
}

}  // namespace

TEST(FlattenSpline, CountsAndSpacing) {
  // All control points equal: the least count, 3·8 + 1.
  const Spline dot = clamped_cubic({{1, 1}, {1, 1}, {1, 1}, {1, 1}});
  const auto pts = flatten_spline(dot, 0.01);
  ASSERT_EQ(pts.size(), 25u);
  for (Vec2 p : pts) EXPECT_EQ(p, (Vec2{1, 1}));

  // Control polygon of length 100 at tolerance 0.01: c = 2·sqrt(1e4) = 200, 3·200 + 1 points,
  // evenly spaced in parameter from start to end.
  const Spline s = clamped_cubic({{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}});
  const auto flat = flatten_spline(s, 0.01);
  ASSERT_EQ(flat.size(), 601u);
  EXPECT_EQ(flat.front(), (Vec2{0, 0}));
  EXPECT_EQ(flat.back(), (Vec2{100, 0}));
  for (std::size_t i = 0; i < flat.size(); i += 37) EXPECT_EQ(flat[i], spline_point_at(s, 2.0 * i / 600));

  // Never more than 4001 points, whatever the tolerance.
  for (double tol : {0.0, -1.0, kNaN, 1e-300}) EXPECT_EQ(flatten_spline(s, tol).size(), 4001u) << tol;
  // A huge tolerance gives the least count.
  EXPECT_EQ(flatten_spline(s, 1e9).size(), 25u);
  // Degree 1 scales by 1: at least 9 points.
  EXPECT_EQ(flatten_spline(make_spline(1, {0, 0, 1, 1}, {{0, 0}, {1, 0}}), 1.0).size(), 9u);
}

TEST(FlattenSpline, InvalidGivesControlPoints) {
  Spline bad = clamped_cubic({{0, 0}, {1, 2}, {3, 1}, {4, 4}});
  bad.degree = 0;
  EXPECT_EQ(flatten_spline(bad, 0.1), bad.control);
  EXPECT_TRUE(flatten_spline(Spline{}, 0.1).empty());
}

TEST(SplineExtents, ControlBoxCases) {
  // Degree 1 with positive weights: the control box.
  const Spline line = make_spline(1, {0, 0, 1, 2, 2}, {{0, 0}, {5, -1}, {2, 3}});
  EXPECT_EQ(spline_extents(line), Box2::of({0, -1}, {5, 3}));
  // Invalid: the control box, skipping non-finite points.
  Spline bad = make_spline(3, {0, 1}, {{1, 1}, {kNaN, 4}, {2, -2}});
  EXPECT_EQ(spline_extents(bad), Box2::of({1, -2}, {2, 1}));
  // A non-finite weight or control point: the control box (of the finite points).
  Spline nan_weight = clamped_cubic({{0, 0}, {1, 5}, {3, 5}, {4, 0}}, {1, kNaN, 1, 1});
  EXPECT_EQ(spline_extents(nan_weight), Box2::of({0, 0}, {4, 5}));
  Spline inf_point = clamped_cubic({{0, 0}, {1, kInf}, {3, 5}, {4, 0}});
  EXPECT_EQ(spline_extents(inf_point), Box2::of({0, 0}, {4, 5}));
  // All control points equal: zero diagonal.
  EXPECT_EQ(spline_extents(clamped_cubic({{2, 3}, {2, 3}, {2, 3}, {2, 3}})), Box2::of({2, 3}, {2, 3}));
  EXPECT_FALSE(spline_extents(Spline{}).is_valid());
}

TEST(SplineExtents, SampledCurveBox) {
  const Spline arch = clamped_cubic({{0, 0}, {1, 4}, {3, 4}, {4, 0}});
  const Box2 b = spline_extents(arch);
  // Inside the control box, and close to the true extents (the top of the arch is y = 3).
  EXPECT_GE(b.min.x, 0.0);
  EXPECT_LE(b.max.x, 4.0);
  EXPECT_NEAR(b.max.y, 3.0, 1e-3);
  EXPECT_LE(b.max.y, 3.0 + 1e-12);
  EXPECT_EQ(b.min.y, 0.0);
  EXPECT_EQ(b.max.x, 4.0);

  // A negative weight throws the curve outside its control box: the sampled box says so.
  const Spline wild = clamped_cubic({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, {1, -0.4, 1, 1});
  const Box2 w = spline_extents(wild);
  const Box2 ref = dense_box(wild, 20000);
  EXPECT_LT(w.min.x, -0.05);  // below the control box's 0
  EXPECT_LT(w.min.y, -0.1);
  for (double v : {w.min.x - ref.min.x, w.min.y - ref.min.y, w.max.x - ref.max.x, w.max.y - ref.max.y})
    EXPECT_NEAR(v, 0.0, 1e-3);
  // A zero weight with a degree of 1 is still sampled.
  const Spline zero = make_spline(1, {0, 0, 1, 2, 2}, {{0, 0}, {5, -1}, {2, 3}}, {1, 0, 1});
  const Box2 z = spline_extents(zero);
  EXPECT_TRUE(z.is_valid());
}

TEST(SplineExtents, ManySpans) {
  std::vector<Vec2> control;
  for (int i = 0; i < 2010; ++i) control.push_back({static_cast<double>(i), std::sin(i * 0.1) * 10});
  const Spline many = clamped_cubic(control);  // 2007 non-empty spans
  Box2 control_box;
  for (Vec2 c : control) control_box.add(c);
  EXPECT_EQ(spline_extents(many), control_box);

  std::vector<double> weights(control.size(), 1.0);
  weights[5] = 0.0;
  const Spline weighted = clamped_cubic(control, weights);
  Box2 uniform;
  const SplineDomain d = spline_domain(weighted);
  for (int i = 0; i <= 4000; ++i) uniform.add(spline_point_at(weighted, d.lo + i * (d.hi - d.lo) / 4000));
  EXPECT_EQ(spline_extents(weighted), uniform);
}

TEST(SplineArea, CirclesSegmentsAndPolygons) {
  for (double r : {1.0, 2.5, 300.0}) {
    EXPECT_NEAR(spline_area_integral(rational_circle(r)), kPi * r * r, 1e-10 * r * r);
    EXPECT_NEAR(spline_area_integral(rational_circle(r, true)), -kPi * r * r, 1e-10 * r * r);
  }
  // A straight segment through the origin sweeps nothing.
  EXPECT_EQ(spline_area_integral(make_spline(1, {0, 0, 1, 1}, {{-1, -2}, {2, 4}})), 0.0);
  // A closed degree-1 spline is a polygon: the shoelace area (here offset from the origin).
  const Spline square = make_spline(1, {0, 0, 1, 2, 3, 4, 4}, {{2, 1}, {5, 1}, {5, 3}, {2, 3}, {2, 1}});
  EXPECT_NEAR(spline_area_integral(square), 6.0, 1e-12);
  // An open curve: the sweep from the origin; with the closing chord it is the enclosed area.
  const Spline arch = clamped_cubic({{0, 0}, {1, 4}, {3, 4}, {4, 0}});
  const double closing = Vec2{4, 0}.cross(Vec2{0, 0}) / 2;
  EXPECT_NEAR(spline_area_integral(arch) + closing, -42.0 / 5, 1e-12);  // clockwise run
  Spline bad = rational_circle(1);
  bad.knots.pop_back();
  EXPECT_EQ(spline_area_integral(bad), 0.0);
  Spline nan = rational_circle(1);
  nan.control[2] = {kNaN, 0};
  EXPECT_EQ(spline_area_integral(nan), 0.0);
}

TEST(PeriodicParameters, Extension) {
  const std::vector<double> t = {0, 0.25, 0.5, 0.75};
  const auto v = periodic_parameter_extension(0, 7, 3, 4, t);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0], -0.75);
  EXPECT_EQ(v[3], 0.0);
  EXPECT_EQ(v[7], 1.0);
  // The knot vector of a closed cubic fit over w = 0, 0.5, 1 with two periods.
  EXPECT_EQ(periodic_parameter_extension(0, 8, 3, 2, {0, 0.5, 1}),
            (std::vector<double>{-1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2, 2.5}));
  // Zero periods count as one; a remainder past the list reads 0; an empty range is empty.
  EXPECT_EQ(periodic_parameter_extension(-2, 1, 0, 0, {0.5}), (std::vector<double>{-1.5, -0.5, 0.5, 1.5}));
  EXPECT_EQ(periodic_parameter_extension(0, 2, 0, 3, {0.5}), (std::vector<double>{0.5, 0, 0}));
  EXPECT_TRUE(periodic_parameter_extension(3, 2, 0, 3, t).empty());
}
