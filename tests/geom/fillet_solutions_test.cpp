// Circles of one radius touching two curves: lines, circles, ellipses and splines.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/fillet_curves.hpp"
#include "geom_test_util.hpp"

namespace fillet_solutions_tests {

using namespace ovik::geom;
using namespace ovik::geom::fillet_shapes;

double distance_to_line(Vec2 p, Vec2 a, Vec2 b) { return std::fabs((b - a).cross(p - a)) / (b - a).length(); }

TEST(FilletSolutions, CrossingLines) {
  const FilletCurve x = Line{{-5, 0}, {5, 0}};
  const FilletCurve y = Line{{0, -5}, {0, 5}};
  const auto four = fillet_solutions(x, y, 1.0, {});
  ASSERT_EQ(four.size(), 4u);
  for (const FilletSolution& s : four) {
    EXPECT_NEAR(std::fabs(s.centre.x), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(s.centre.y), 1.0, 1e-9);
    EXPECT_NEAR(s.first_point.y, 0.0, 1e-9);
    EXPECT_NEAR(s.second_point.x, 0.0, 1e-9);
    EXPECT_NEAR(s.first_point.x, s.centre.x, 1e-9);
  }
  const auto corner = fillet_solutions(x, y, 0.0, {});
  ASSERT_EQ(corner.size(), 1u);
  geom_test::expect_near(corner[0].centre, {0, 0}, 1e-9);
  geom_test::expect_near(corner[0].first_point, {0, 0}, 1e-9);
  geom_test::expect_near(corner[0].second_point, {0, 0}, 1e-9);
}

TEST(FilletSolutions, NoSolutions) {
  const FilletCurve x = Line{{-5, 0}, {5, 0}};
  for (double r : {0.0, 1.0, 2.5}) EXPECT_TRUE(fillet_solutions(x, Line{{-5, 5}, {5, 5}}, r, {}).empty()) << r;
  for (double r : {-1.0, double(NAN), double(INFINITY)}) EXPECT_TRUE(fillet_solutions(x, Line{{0, -5}, {0, 5}}, r, {}).empty()) << r;
  EXPECT_TRUE(fillet_solutions(x, Line{{1, 1}, {1, 1}}, 1.0, {}).empty());
  EXPECT_TRUE(fillet_solutions(x, Circle{{{0, 10}, 2}}, 0.0, {}).empty());
}

TEST(FilletSolutions, LineThroughACircle) {
  const auto found = fillet_solutions(Line{{-10, 0}, {10, 0}}, Circle{{{0, 0}, 5}}, 1.0, {});
  ASSERT_EQ(found.size(), 8u);
  for (const FilletSolution& s : found) {
    EXPECT_NEAR(std::fabs(s.centre.y), 1.0, 1e-9);
    const double from_centre = s.centre.length();
    EXPECT_TRUE(std::fabs(from_centre - 4.0) < 1e-9 || std::fabs(from_centre - 6.0) < 1e-9) << from_centre;
    EXPECT_NEAR(s.second_point.length(), 5.0, 1e-9);
  }
}

// The arc of every solution touches an ellipse: its centre is the radius away from the tangent
// point, along the ellipse's normal there.
TEST(FilletSolutions, LineAndEllipse) {
  const EllipticArc e{{0, 0}, {4, 0}, 0.5, 0, kTwoPi};
  const FilletCurve ellipse = Ellipse{e};
  const auto found = fillet_solutions(Line{{-10, -2.5}, {10, -2.5}}, ellipse, 1.0, std::vector<Vec2>{{3, -2.5}, {3, -1}});
  ASSERT_FALSE(found.empty());
  for (const FilletSolution& s : found) {
    EXPECT_NEAR(distance_to_line(s.centre, {-10, -2.5}, {10, -2.5}), 1.0, 1e-9);
    EXPECT_NEAR(s.centre.distance(s.second_point), 1.0, 1e-9);
    const Vec2 on = ellipse_point(e, s.second_param);
    geom_test::expect_near(on, s.second_point, 1e-9);
    // The radius is normal to the ellipse at the tangent point.
    const Vec2 tangent = e.major_axis * -std::sin(s.second_param) + Vec2{0, 2} * std::cos(s.second_param);
    EXPECT_NEAR((s.centre - s.second_point).dot(tangent) / tangent.length(), 0.0, 1e-7);
  }
}

// A spline's parameters stay inside its domain.
TEST(FilletSolutions, SplineParametersStayInTheDomain) {
  const Spline s = geom_test::make_spline(2, {0, 0, 0, 1, 1, 1}, {{-4, 3}, {0, -6}, {4, 3}});
  const auto found = fillet_solutions(Line{{-10, 0}, {10, 0}}, SplineCurve{s}, 0.5, {});
  ASSERT_FALSE(found.empty());
  for (const FilletSolution& f : found) {
    EXPECT_GE(f.second_param, 0.0);
    EXPECT_LE(f.second_param, 1.0);
    EXPECT_NEAR(f.centre.distance(f.second_point), 0.5, 1e-8);
    EXPECT_NEAR(std::fabs(f.centre.y), 0.5, 1e-9);
  }
  const auto crossings = fillet_solutions(Line{{-10, 0}, {10, 0}}, SplineCurve{s}, 0.0, {});
  ASSERT_EQ(crossings.size(), 2u);
  for (const FilletSolution& f : crossings) EXPECT_NEAR(f.second_point.y, 0.0, 1e-9);
}

TEST(FilletSolutions, OffsetPointsAndRuns) {
  const FilletCurve c = Circle{{{0, 0}, 2}};
  // A positive distance lies left of the direction of increasing t: inside a circle.
  geom_test::expect_near(*fillet_curve_offset_point(c, 0.0, 0.5), {1.5, 0}, 1e-12);
  EXPECT_FALSE(fillet_curve_offset_point(Line{{1, 1}, {1, 1}}, 0.0, 1.0));
  const auto runs = fillet_offset_runs(c, 0.0, kTwoPi, 1.0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].size(), 721u);
  EXPECT_EQ(fillet_offset_runs(Line{{0, 0}, {1, 0}}, 0.0, 1.0, 1.0).at(0).size(), 2u);
}

}  // namespace fillet_solutions_tests
