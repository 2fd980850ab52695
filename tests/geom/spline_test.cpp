#include <gtest/gtest.h>

#include "geom_test_util.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/nurbs.hpp"
#include "geom/spline.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

Spline clamped_cubic() {
  return make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
}

Spline quarter_circle(double r) {
  return make_spline(2, {0, 0, 0, 1, 1, 1}, {{r, 0}, {r, r}, {0, r}}, {1, std::sqrt(0.5), 1});
}

// de Boor's algorithm in homogeneous coordinates, written from the textbook independently of
// the library's basis recurrence. Requires a valid spline and t inside the domain; t at the
// domain end is evaluated in the last span.
Vec2 de_boor(const Spline& s, double t) {
  const std::size_t p = s.degree, n = s.control.size();
  const auto& u = s.knots;
  std::size_t k = p;
  if (t >= u[n]) {
    k = n - 1;
  } else {
    while (k + 1 < n && u[k + 1] <= t) ++k;
  }
  struct H { double x, y, w; };
  std::vector<H> d(p + 1);
  for (std::size_t j = 0; j <= p; ++j) {
    const std::size_t i = j + k - p;
    const double w = i < s.weights.size() ? s.weights[i] : 1.0;
    d[j] = {s.control[i].x * w, s.control[i].y * w, w};
  }
  for (std::size_t r = 1; r <= p; ++r) {
    for (std::size_t j = p; j >= r; --j) {
      const double a = (t - u[j + k - p]) / (u[j + 1 + k - r] - u[j + k - p]);
      d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
              (1 - a) * d[j - 1].w + a * d[j].w};
    }
  }
  return {d[p].x / d[p].w, d[p].y / d[p].w};
}

double scale_of(const Spline& s) {
  double m = 1.0;
  for (Vec2 c : s.control) m = std::max({m, std::fabs(c.x), std::fabs(c.y)});
  return m;
}

}  // namespace

TEST(SplineValidity, Rule) {
  EXPECT_TRUE(spline_is_valid(clamped_cubic()));
  struct Case {
    const char* name;
    void (*change)(Spline&);
  };
  const Case invalid[] = {
      {"degree 0", [](Spline& s) { s.degree = 0; }},
      {"degree 65", [](Spline& s) { s.degree = 65; }},
      {"3 control points", [](Spline& s) { s.control.pop_back(); }},
      {"7 knots", [](Spline& s) { s.knots.pop_back(); }},
      {"decreasing knot", [](Spline& s) { s.knots = {0, 0, 0, 1, 0.5, 1, 1, 1}; }},
      {"NaN knot", [](Spline& s) { s.knots[5] = kNaN; }},
      {"NaN first knot", [](Spline& s) { s.knots[0] = kNaN; }},
  };
  for (const auto& c : invalid) {
    Spline s = clamped_cubic();
    c.change(s);
    EXPECT_FALSE(spline_is_valid(s)) << c.name;
  }
  Spline w = clamped_cubic();
  w.weights = {1, 2};  // weights are not examined
  EXPECT_TRUE(spline_is_valid(w));
  w.weights = {kNaN, -1, 0, 0, 0, 0};
  EXPECT_TRUE(spline_is_valid(w));
}

TEST(SplineEval, AgreesWithDeBoorOnRandomSplines) {
  std::mt19937_64 rng(20240611);
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    const bool clamped = round % 2 == 0;
    const bool rational = round % 4 >= 2;
    const Spline s = random_spline(rng, 7, clamped, rational);
    ASSERT_TRUE(spline_is_valid(s)) << "round " << round;
    const SplineDomain dom = spline_domain(s);
    const double tol = 1e-11 * scale_of(s);

    std::vector<double> ts = {dom.lo, dom.hi};
    for (std::size_t i = s.degree; i <= s.control.size(); ++i) ts.push_back(s.knots[i]);  // knots
    std::uniform_real_distribution<double> in(dom.lo, dom.hi);
    for (int i = 0; i < 20; ++i) ts.push_back(in(rng));
    for (double t : ts) {
      const Vec2 got = spline_point_at(s, t);
      const Vec2 want = de_boor(s, t);
      ASSERT_NEAR(got.x, want.x, tol) << "round " << round << " t " << t;
      ASSERT_NEAR(got.y, want.y, tol) << "round " << round << " t " << t;
      ++checked;
    }
    // Outside the domain the parameter is clamped.
    const Vec2 below = spline_point_at(s, dom.lo - 5), above = spline_point_at(s, dom.hi + 5);
    const Vec2 first = de_boor(s, dom.lo), last = de_boor(s, dom.hi);
    EXPECT_NEAR(below.x, first.x, tol);
    EXPECT_NEAR(below.y, first.y, tol);
    EXPECT_NEAR(above.x, last.x, tol);
    EXPECT_NEAR(above.y, last.y, tol);
    if (clamped) {
      EXPECT_NEAR(first.x, s.control.front().x, tol);
      EXPECT_NEAR(last.y, s.control.back().y, tol);
    }
  }
  EXPECT_GT(checked, 10000);
}

TEST(SplineEval, HighDegreesTakeTheAllocatingPathWithTheSameResults) {
  std::mt19937_64 rng(77);
  for (std::size_t p : {10u, 11u, 12u, 20u, 64u}) {
    std::vector<double> knots;
    const std::size_t n = p + 5;
    for (std::size_t i = 0; i <= p; ++i) knots.push_back(0);
    for (std::size_t i = 1; i < n - p; ++i) knots.push_back(static_cast<double>(i));
    for (std::size_t i = 0; i <= p; ++i) knots.push_back(static_cast<double>(n - p));
    std::vector<Vec2> control;
    std::vector<double> weights;
    std::uniform_real_distribution<double> c(-1, 1), w(0.5, 2);
    for (std::size_t i = 0; i < n; ++i) {
      control.push_back({c(rng), c(rng)});
      weights.push_back(w(rng));
    }
    const Spline s = make_spline(p, knots, control, weights);
    ASSERT_TRUE(spline_is_valid(s));
    for (double t : {0.0, 0.3, 1.0, 2.5, 4.9, 5.0}) {
      const Vec2 got = spline_point_at(s, t), want = de_boor(s, t);
      EXPECT_NEAR(got.x, want.x, 1e-10) << p << " " << t;
      EXPECT_NEAR(got.y, want.y, 1e-10) << p << " " << t;
    }
  }
}

TEST(SplineEval, DerivativeMatchesCentralDifferences) {
  std::mt19937_64 rng(4242);
  for (int round = 0; round < 300; ++round) {
    const Spline s = random_spline(rng, 7, round % 2 == 0, round % 3 == 0);
    const SplineDomain dom = spline_domain(s);
    const double h = (dom.hi - dom.lo) * 1e-6;
    std::uniform_real_distribution<double> in(dom.lo, dom.hi);
    for (int i = 0; i < 10; ++i) {
      const double t = in(rng);
      // Stay clear of knots, where a repeated knot may break the derivative's continuity.
      bool near_knot = false;
      for (double k : s.knots) near_knot = near_knot || std::fabs(k - t) < 4 * h;
      if (near_knot) continue;
      const Vec2 fd = (de_boor(s, t + h) - de_boor(s, t - h)) / (2 * h);
      const Vec2 d = spline_derivative_at(s, t);
      const double tol = 1e-4 * std::max(1.0, fd.length());
      ASSERT_NEAR(d.x, fd.x, tol) << "round " << round << " t " << t;
      ASSERT_NEAR(d.y, fd.y, tol) << "round " << round << " t " << t;
    }
  }
}

TEST(SplineEval, EndsAndKnotSpans) {
  const Spline s = clamped_cubic();
  EXPECT_EQ(spline_point_at(s, 0), (Vec2{0, 0}));
  EXPECT_EQ(spline_point_at(s, 1), (Vec2{4, 0}));
  EXPECT_EQ(spline_point_at(s, -3), (Vec2{0, 0}));
  EXPECT_EQ(spline_point_at(s, 7), (Vec2{4, 0}));
  // A parameter on an interior knot belongs to the span that starts there.
  const std::vector<double> u = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  EXPECT_EQ(nurbs_detail::span_of(u, 3, 5, 0.5), 4u);
  EXPECT_EQ(nurbs_detail::span_of(u, 3, 5, 0.4999), 3u);
  EXPECT_EQ(nurbs_detail::span_of(u, 3, 5, 1.0), 4u);
  EXPECT_EQ(find_span(u, 3, 5, 1.0), 4u);
  EXPECT_EQ(find_span(u, 3, 5, kNaN), 4u);
}

TEST(SplineEval, RationalQuarterCircleStaysOnTheCircle) {
  for (double r : {1.0, 7.5, 1e6}) {
    const Spline s = quarter_circle(r);
    for (int i = 0; i <= 64; ++i) {
      const Vec2 p = spline_point_at(s, i / 64.0);
      EXPECT_NEAR(p.length(), r, 1e-14 * r * 4);
      // The derivative of a circle is perpendicular to its radius.
      const Vec2 d = spline_derivative_at(s, i / 64.0);
      EXPECT_NEAR(d.dot(p) / (d.length() * r), 0.0, 1e-12);
    }
  }
}

TEST(SplineEval, MissingWeightsCountAsOne) {
  Spline a = quarter_circle(1);
  a.weights = {2.0};  // the others count as 1
  Spline b = quarter_circle(1);
  b.weights = {2.0, 1.0, 1.0};
  for (double t : {0.1, 0.5, 0.9}) {
    EXPECT_EQ(spline_point_at(a, t), spline_point_at(b, t));
    EXPECT_EQ(spline_derivative_at(a, t), spline_derivative_at(b, t));
  }
}

TEST(SplineEval, DegenerateInputHasDefinedResults) {
  // No control points: origin and zero derivative, whatever the rest says.
  const Spline empty = make_spline(3, {0, 1, kNaN}, {});
  EXPECT_EQ(spline_point_at(empty, 0.5), (Vec2{}));
  EXPECT_EQ(spline_derivative_at(empty, 0.5), (Vec2{}));
  EXPECT_EQ(spline_point_checked(empty, 0.5), (Vec2{}));
  EXPECT_EQ(spline_tangent_at(empty, 0.5), (Vec2{}));

  // NaN parameter: the point is NaN, the derivative is taken at the domain start.
  const Spline s = clamped_cubic();
  const Vec2 nan_point = spline_point_at(s, kNaN);
  EXPECT_TRUE(std::isnan(nan_point.x) && std::isnan(nan_point.y));
  for (double t : {kNaN, kInf, -kInf}) EXPECT_EQ(spline_derivative_at(s, t), spline_derivative_at(s, 0.0));

  // Invalid splines are evaluated from whatever lists exist, never reading past them.
  const std::vector<Spline> broken = {
      make_spline(3, {}, {{1, 2}, {3, 4}}),                         // no knots at all
      make_spline(3, {0, 1}, {{1, 2}, {3, 4}, {5, 6}}),              // too few knots
      make_spline(0, {0, 1}, {{1, 2}, {3, 4}}),                      // degree 0
      make_spline(2, {0, kNaN, 1, 1, 1, 1}, {{1, 2}, {3, 4}, {5, 6}}),  // NaN knot
      make_spline(2, {1, 1, 1, 0, 0, 0}, {{1, 2}, {3, 4}, {5, 6}}),  // decreasing: lo > hi
      make_spline(40, {0, 0, 1}, {{1, 2}, {3, 4}}, {1, 0}),          // big degree, short lists
      make_spline(200, std::vector<double>(5, 0.5), {{1, 2}}),      // far beyond the limit of 64
  };
  for (const Spline& b : broken) {
    EXPECT_FALSE(spline_is_valid(b));
    for (double t : {-1.0, 0.0, 0.5, 1.0, 2.0, kNaN, kInf}) {
      (void)spline_point_at(b, t);
      (void)spline_derivative_at(b, t);
      (void)spline_derivative_finite(b, t);
      EXPECT_EQ(spline_point_checked(b, t), b.control.front());
      EXPECT_EQ(spline_tangent_at(b, t), (Vec2{}));
      const Vec2 d = spline_derivative_finite(b, t);
      EXPECT_TRUE(d.is_finite());
    }
  }
  // A corrupt, enormous degree must not try to allocate work arrays of that size.
  const Spline huge = make_spline(std::numeric_limits<std::size_t>::max(), {0, 1}, {{7, 8}, {9, 9}});
  EXPECT_EQ(spline_point_at(huge, 0.5), (Vec2{7, 8}));
  EXPECT_EQ(spline_derivative_at(huge, 0.5), (Vec2{}));
  EXPECT_FALSE(spline_is_valid(huge));
}

TEST(SplineTangent, FallsBackToCentralDifference) {
  // A degree-2 spline folding back on itself: zero derivative at the turning point and both
  // difference points coincide.
  const Spline fold = make_spline(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 0}, {0, 0}});
  EXPECT_EQ(spline_tangent_at(fold, 0.5), (Vec2{}));
  // A doubled control point at the start makes the derivative vanish there while the curve
  // moves on: the difference step gives the direction of travel (it must move more than 1e-9
  // within a millionth of the domain).
  const Spline cusp = make_spline(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {0, 0}, {4e6, 0}});
  EXPECT_EQ(spline_derivative_at(cusp, 0.0), (Vec2{}));
  const Vec2 t0 = spline_tangent_at(cusp, 0.0);
  EXPECT_NEAR(t0.x, 1.0, 1e-12);
  EXPECT_NEAR(t0.y, 0.0, 1e-12);
  // All control points equal: zero everywhere.
  const Spline dot = make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{2, 2}, {2, 2}, {2, 2}, {2, 2}});
  for (double t : {0.0, 0.5, 1.0}) EXPECT_EQ(spline_tangent_at(dot, t), (Vec2{}));
  // Ordinary case: the unit derivative.
  const Vec2 t = spline_tangent_at(quarter_circle(3), 0.0);
  EXPECT_NEAR(t.x, 0.0, 1e-15);
  EXPECT_NEAR(t.y, 1.0, 1e-15);
}

TEST(SplinePeriodic, Cases) {
  Spline open = clamped_cubic();
  EXPECT_FALSE(spline_is_periodic(open));

  // Closed with an unclamped start: periodic without further tests.
  Spline unclamped = make_spline(3, {-3, -2, -1, 0, 1, 2, 3, 4}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  unclamped.closed = true;
  EXPECT_TRUE(spline_is_periodic(unclamped));
  unclamped.knots[0] = kNaN;  // a NaN comparison counts as different
  EXPECT_TRUE(spline_is_periodic(unclamped));
  Spline short_knots = make_spline(3, {0, 0}, {{0, 0}});
  short_knots.closed = true;
  EXPECT_TRUE(spline_is_periodic(short_knots));  // degree not below the knot count

  // A clamped closed cubic whose ends meet with matching derivatives: control points
  // symmetric about the start so that P1 - P0 = P3 - P2.
  Spline loop = make_spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                            {{0, 0}, {1, 0}, {1, 2}, {-1, 0}, {0, 0}});
  loop.closed = true;
  EXPECT_TRUE(spline_is_periodic(loop));
  loop.control[1] = {1, 0.001};  // end derivatives now differ by far more than 1e-9
  EXPECT_FALSE(spline_is_periodic(loop));
  // Matching end derivatives, but ends that do not meet.
  Spline gap = make_spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{0, 0}, {1, 0}, {1, 2}, {-1, 1e-3}, {0, 1e-3}});
  gap.closed = true;
  EXPECT_FALSE(spline_is_periodic(gap));
  // Clamped but invalid: false after the knot test.
  Spline bad = loop;
  bad.control.pop_back();
  EXPECT_FALSE(spline_is_periodic(bad));
}

TEST(SplineTransform, PointsTangentsAndCollapse) {
  Spline s = clamped_cubic();
  s.fit = {{1, 1}, {2, 3}};
  s.fit_opts.start_tangent = Vec2{3, 4};
  s.fit_opts.end_tangent = Vec2{0, -2};
  s.fit_opts.tolerance = 0.5;
  s.fit_opts.knots = KnotParam::Uniform;
  s.closed = true;

  Spline doubled = s;
  spline_transform(doubled, Affine2{2, 0, 0, 2, 0, 0});
  for (std::size_t i = 0; i < s.control.size(); ++i) EXPECT_EQ(doubled.control[i], s.control[i] * 2);
  EXPECT_EQ(doubled.fit[1], (Vec2{4, 6}));
  EXPECT_EQ(doubled.fit_opts.start_tangent, (Vec2{3, 4}));  // length kept
  EXPECT_EQ(doubled.fit_opts.end_tangent, (Vec2{0, -2}));
  EXPECT_EQ(doubled.knots, s.knots);
  EXPECT_TRUE(doubled.closed);
  EXPECT_EQ(doubled.fit_opts.knots, KnotParam::Uniform);
  EXPECT_EQ(doubled.fit_opts.tolerance, 0.5);

  // A quarter turn with translation turns the tangents and moves the points.
  Spline turned = s;
  spline_transform(turned, Affine2{0, 1, -1, 0, 10, 0});
  EXPECT_EQ(turned.control[1], (Vec2{8, 1}));
  EXPECT_NEAR(turned.fit_opts.start_tangent->x, -4, 1e-12);
  EXPECT_NEAR(turned.fit_opts.start_tangent->y, 3, 1e-12);

  // Collapsing maps drop the tangents: the zero matrix, and a projection onto X for a
  // tangent along Y (the other survives).
  Spline zero = s;
  spline_transform(zero, Affine2{0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(zero.fit_opts.start_tangent);
  EXPECT_FALSE(zero.fit_opts.end_tangent);
  Spline proj = s;
  spline_transform(proj, Affine2{1, 0, 0, 0, 0, 0});
  EXPECT_EQ(proj.fit_opts.start_tangent, (Vec2{5, 0}));
  EXPECT_FALSE(proj.fit_opts.end_tangent);
}

