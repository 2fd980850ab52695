#include <gtest/gtest.h>

#include "geom_test_util.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "geom/arclength.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

// A straight polyline as a degree-1 spline with knots at arbitrary (not length) parameters.
Spline straight_line() {
  return make_spline(1, {2, 2, 3, 7, 7}, {{0, 0}, {3, 4}, {9, 12}});  // lengths 5 and 10
}


// y = x² for x in [0, 1] as a quadratic Bezier.
Spline parabola() { return make_spline(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {0.5, 0}, {1, 1}}); }
const double kParabolaLength = std::sqrt(5.0) / 2 + std::asinh(2.0) / 4;

// Composite Simpson over [a, b] with many intervals, an independent reference.
template <class F>
double simpson(double a, double b, F f, int n = 200000) {
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4 : 2);
  return s * h / 3;
}

}  // namespace

TEST(Quadrature, GaussLegendreIsExactForPolynomialsUpToDegree9) {
  const auto f = [](double x) { return std::pow(x, 9) - 3 * std::pow(x, 4) + 2; };
  const auto antiderivative = [](double x) { return std::pow(x, 10) / 10 - 3 * std::pow(x, 5) / 5 + 2 * x; };
  EXPECT_NEAR(gauss_legendre5(-1.5, 2.0, f), antiderivative(2.0) - antiderivative(-1.5), 1e-11);
  // The adaptive scheme refines a rule that is not exact.
  const auto g = [](double x) { return std::exp(std::sin(3 * x)); };
  const double whole = gauss_legendre5(0.0, 4.0, g);
  EXPECT_NEAR(integrate_adaptive(0.0, 4.0, whole, g, 10), simpson(0.0, 4.0, g), 1e-10);
  // A non-finite value stops the refinement and comes back as it is.
  const auto bad = [](double x) { return x > 1.0 ? kNaN : 1.0; };
  EXPECT_TRUE(std::isnan(integrate_adaptive(0.0, 2.0, gauss_legendre5(0.0, 2.0, bad), bad, 10)));
}

TEST(SplineLength, StraightLinesAreExact) {
  const Spline s = straight_line();
  EXPECT_NEAR(spline_domain_length(s), 15.0, 1e-12);
  EXPECT_NEAR(spline_length_between(s, 2, 3), 5.0, 1e-12);
  EXPECT_NEAR(spline_length_between(s, 2.5, 5), 2.5 + 5.0, 1e-12);  // across the knot
  EXPECT_DOUBLE_EQ(spline_length_between(s, 5, 2.5), spline_length_between(s, 2.5, 5));
  EXPECT_NEAR(spline_length_between(s, -100, 100), 15.0, 1e-12);  // clamped to [2, 7]
  // Zero-length ranges.
  EXPECT_EQ(spline_length_between(s, 4, 4), 0.0);
  EXPECT_EQ(spline_length_between(s, 8, 9), 0.0);
  EXPECT_EQ(spline_length_between(s, -1, 0), 0.0);
  EXPECT_EQ(spline_length_between(s, kNaN, 4), 0.0);
  EXPECT_EQ(spline_length_between(s, 3, kInf), 0.0);
}

TEST(SplineLength, CurvesAgainstClosedForms) {
  EXPECT_NEAR(spline_domain_length(parabola()), kParabolaLength, 1e-12);
  for (double r : {1.0, 3.5, 1000.0}) {
    const Spline c = rational_circle(r);
    EXPECT_NEAR(spline_domain_length(c), kTwoPi * r, 1e-11 * r);
    EXPECT_NEAR(spline_length_between(c, 0.5, 2.5), kPi * r, 1e-11 * r);
  }
  // A cubic against an independent integral of its speed.
  const Spline cubic = make_spline(3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {2, -2}, {4, 1}, {5, 5}});
  const double want = simpson(0.0, 0.3, [&](double t) { return spline_derivative_at(cubic, t).length(); }) +
                      simpson(0.3, 1.0, [&](double t) { return spline_derivative_at(cubic, t).length(); });
  EXPECT_NEAR(spline_domain_length(cubic), want, 1e-9);
}

TEST(SplineLength, InvalidAndNonFinite) {
  Spline bad = parabola();
  bad.degree = 0;
  EXPECT_EQ(spline_length_between(bad, 0, 1), 0.0);
  EXPECT_EQ(spline_length_opt(bad), 0.0);  // present, not absent
  EXPECT_EQ(spline_domain_length(bad), 0.0);
  bad.degree = 2;
  bad.knots = {0, 0, 0, 1, 0.5, 1};
  EXPECT_EQ(spline_domain_length(bad), 0.0);
  EXPECT_EQ(spline_param_at_distance(bad, 0.25, 1.0), 0.25);
  EXPECT_EQ(spline_param_at_distance(bad, kNaN, 1.0), 0.0);  // the domain start

  Spline nan_point = parabola();
  nan_point.control[1] = {kNaN, 0};  // still valid: only knots are checked
  EXPECT_TRUE(std::isnan(spline_length_between(nan_point, 0, 1)));
  EXPECT_FALSE(spline_length_opt(nan_point));
  EXPECT_EQ(spline_domain_length(nan_point), 0.0);
  EXPECT_EQ(spline_length_or_zero(nan_point, 0, 1), 0.0);
}

TEST(SplineWalk, ForwardBackwardAndEnds) {
  const Spline line = straight_line();
  EXPECT_NEAR(spline_param_at_distance(line, 2, 2.5), 2.5, 1e-12);
  EXPECT_NEAR(spline_param_at_distance(line, 2, 10), 5.0, 1e-12);  // 5 on the first span, 5 of 10 on the second
  EXPECT_NEAR(spline_param_at_distance(line, 7, -7.5), 4.0, 1e-12);
  EXPECT_EQ(spline_param_at_distance(line, 3, 100), 7.0);
  EXPECT_EQ(spline_param_at_distance(line, 3, -100), 2.0);
  EXPECT_EQ(spline_param_at_distance(line, 1, 0), 2.0);   // the clamped start
  EXPECT_EQ(spline_param_at_distance(line, 9, kNaN), 7.0);
  EXPECT_EQ(spline_param_at_distance(line, kInf, 1.0), spline_param_at_distance(line, 2.0, 1.0));

  // On curves the walk and the length agree.
  const Spline p = parabola();
  for (double d : {0.1, 0.5, 1.0, 1.4}) {
    const double t = spline_param_at_distance(p, 0.0, d);
    EXPECT_NEAR(spline_length_between(p, 0.0, t), d, 1e-9) << d;
    const double back = spline_param_at_distance(p, 1.0, -d);
    EXPECT_NEAR(spline_length_between(p, back, 1.0), d, 1e-9) << d;
  }
  const Spline c = rational_circle(2);
  const double quarter = spline_param_at_distance(c, 0.0, kPi);  // a quarter of the perimeter
  EXPECT_NEAR(quarter, 1.0, 1e-9);
  const Vec2 at = spline_point_at(c, quarter);
  EXPECT_NEAR(at.x, 0.0, 1e-8);
  EXPECT_NEAR(at.y, 2.0, 1e-8);
}

TEST(EllipseLength, CircleAndEllipse) {
  EllipticArc unit;  // radius 1, full turn
  EXPECT_NEAR(ellipse_arc_length(unit), kTwoPi, 1e-12);
  EllipticArc arc{{5, 5}, {3, 0}, 1.0, 0.5, 2.0};
  EXPECT_NEAR(ellipse_arc_length(arc), 3 * 1.5, 1e-12);
  // Start equal to end means the full ellipse; a sweep across zero wraps.
  EllipticArc full{{0, 0}, {2, 0}, 0.5, 1.0, 1.0};
  EllipticArc wrap{{0, 0}, {2, 0}, 0.5, 6.0, 1.0};
  const auto speed = [](const EllipticArc& e) {
    return [e](double t) {
      const Vec2 m{-e.major_axis.y * e.ratio, e.major_axis.x * e.ratio};
      return (e.major_axis * -std::sin(t) + m * std::cos(t)).length();
    };
  };
  EXPECT_NEAR(ellipse_arc_length(full), simpson(0.0, kTwoPi, speed(full)), 1e-10);
  EXPECT_NEAR(ellipse_arc_length(wrap), simpson(6.0, kTwoPi + 1.0, speed(wrap)), 1e-10);
  // A rotated major axis measures the same.
  EllipticArc rotated{{0, 0}, {0, -2}, 0.5, 1.0, 1.0};
  EXPECT_NEAR(ellipse_arc_length(rotated), ellipse_arc_length(full), 1e-12);

  EXPECT_EQ(ellipse_length_between(full, 0.0, 0.0), 0.0);
  EXPECT_EQ(ellipse_length_between(full, 0.0, -1.0), 0.0);
  EXPECT_EQ(ellipse_length_between(full, kNaN, 1.0), 0.0);
  EXPECT_EQ(ellipse_length_between(full, 0.0, kInf), 0.0);
  EllipticArc bad_start = full;
  bad_start.start_param = kNaN;
  EXPECT_EQ(ellipse_arc_length(bad_start), 0.0);
  // Several turns are measured in full (at most 512 pieces).
  EXPECT_NEAR(ellipse_length_between(unit, 0.0, 3 * kTwoPi), 3 * kTwoPi, 1e-11);
}

TEST(EllipseLength, WalkByLength) {
  EllipticArc unit;
  const EllipseParam fwd = ellipse_param_at_length(unit, 1.0, 2.0);
  EXPECT_TRUE(fwd.found);
  EXPECT_NEAR(fwd.param, 3.0, 1e-12);
  const EllipseParam back = ellipse_param_at_length(unit, 1.0, -2.0);
  EXPECT_TRUE(back.found);
  EXPECT_NEAR(back.param, -1.0, 1e-12);  // not reduced
  const EllipseParam zero = ellipse_param_at_length(unit, 0.7, 0.0);
  EXPECT_TRUE(zero.found);
  EXPECT_NEAR(zero.param, 0.7, 1e-12);

  const EllipseParam whole = ellipse_param_at_length(unit, 0.7, kTwoPi + 1e-6);
  EXPECT_FALSE(whole.found);
  EXPECT_EQ(whole.param, 0.7);
  EXPECT_FALSE(ellipse_param_at_length(unit, kNaN, 1.0).found);
  EXPECT_FALSE(ellipse_param_at_length(unit, 0.0, kInf).found);
  EllipticArc flat{{0, 0}, {0, 0}, 1.0, 0, 0};
  EXPECT_FALSE(ellipse_param_at_length(flat, 0.0, 0.0).found);

  EllipticArc e{{1, 2}, {3, 1}, 0.4, 0, 0};
  for (double l : {0.5, 3.0, 9.0}) {
    const EllipseParam r = ellipse_param_at_length(e, 2.0, l);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(ellipse_length_between(e, 2.0, r.param - 2.0), l, 1e-9);
    const EllipseParam b = ellipse_param_at_length(e, 2.0, -l);
    ASSERT_TRUE(b.found);
    EXPECT_NEAR(ellipse_length_between(e, b.param, 2.0 - b.param), l, 1e-9);
  }
}
