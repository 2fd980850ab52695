#include "geom/spline_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/conic_spline.hpp"
#include "geom/spline.hpp"
#include "geom_test_util.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

Spline bezier_cubic() { return make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}); }

double control_size(const Spline& s) {
  double m = 1.0;
  for (Vec2 c : s.control) m = std::max({m, std::fabs(c.x), std::fabs(c.y)});
  return m;
}

// The largest distance between the two curves' points at the same parameters, `samples` of
// them evenly over [lo, hi] of the first; `map` takes a parameter of the first to the second.
template <class Map>
double max_gap(const Spline& a, const Spline& b, double lo, double hi, int samples, Map&& map) {
  double worst = 0.0;
  for (int i = 0; i <= samples; ++i) {
    const double t = lo + (hi - lo) * i / samples;
    worst = std::max(worst, spline_point_at(a, t).distance(spline_point_at(b, map(t))));
  }
  return worst;
}
double max_gap(const Spline& a, const Spline& b, int samples = 200) {
  const SplineDomain d = spline_domain(a);
  return max_gap(a, b, d.lo, d.hi, samples, [](double t) { return t; });
}

}  // namespace

TEST(SplineEdit, KnotInsertionAndSplitOfABezier) {
  const Spline s = bezier_cubic();
  const auto inserted = spline_insert_knot_at(s, 0.5);
  ASSERT_TRUE(inserted);
  EXPECT_EQ(inserted->knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  EXPECT_EQ(inserted->control.size(), 5u);
  EXPECT_LT(max_gap(s, *inserted), 1e-14);

  const auto parts = spline_split_at(s, 0.5);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->first.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(parts->second.knots, (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
  expect_near(parts->first.control.back(), spline_point_at(s, 0.5), 1e-14);
  expect_near(parts->second.control.front(), spline_point_at(s, 0.5), 1e-14);

  // Splitting at or within 1e-12 of an end, or at NaN, gives nothing.
  for (const double x : {0.0, 1.0, 5e-13, 1 - 5e-13, std::nan("")}) EXPECT_FALSE(spline_split_at(s, x)) << x;
  EXPECT_FALSE(spline_insert_knot_at(s, std::nan("")));
  Spline bad = s;
  bad.knots.pop_back();
  EXPECT_FALSE(spline_insert_knot_at(bad, 0.5));
}

TEST(SplineEdit, SubRange) {
  Spline s = bezier_cubic();
  s.fit = {{0, 0}, {4, 0}};
  s.closed = true;
  // The whole domain: the same spline without fit points, open.
  const auto whole = spline_sub_range(s, 0.0, 1.0);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->fit.empty());
  EXPECT_FALSE(whole->closed);
  EXPECT_EQ(whole->control, s.control);

  const auto mid = spline_sub_range(s, 0.25, 0.75);
  ASSERT_TRUE(mid);
  const SplineDomain d = spline_domain(*mid);
  EXPECT_DOUBLE_EQ(d.lo, 0.25);
  EXPECT_DOUBLE_EQ(d.hi, 0.75);
  EXPECT_LT(max_gap(*mid, s), 1e-14);

  EXPECT_FALSE(spline_sub_range(s, 0.75, 0.25)) << "reversed range";
  // A NaN end names no part: nothing, rather than the whole curve.
  EXPECT_FALSE(spline_sub_range(s, std::nan(""), 0.5));
  EXPECT_FALSE(spline_sub_range(s, 0.5, std::nan("")));
}

TEST(SplineEdit, ClampElevateAndDecompose) {
  // A periodic closed cubic: knots not repeated at the ends.
  Spline periodic =
      make_spline(3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {{0, 0}, {2, -1}, {4, 0}, {4, 3}, {2, 4}, {0, 3}, {0, 0}});
  periodic.closed = true;
  const auto clamped = spline_clamp(periodic);
  ASSERT_TRUE(clamped);
  EXPECT_TRUE(clamped->closed);
  EXPECT_EQ(spline_domain(*clamped).lo, 3.0);
  expect_near(clamped->control.front(), spline_point_at(periodic, 3.0), 1e-12);
  EXPECT_LT(max_gap(periodic, *clamped), 1e-12);

  const auto bezier = spline_bezier_decompose(periodic);
  ASSERT_TRUE(bezier);
  EXPECT_TRUE(bezier->closed);
  EXPECT_EQ(bezier->control.size(), 4u * 3 + 1) << "four cubic pieces";
  EXPECT_LT(max_gap(periodic, *bezier), 1e-12);

  EXPECT_EQ(spline_elevate_degree(periodic, 3), clamped);
  EXPECT_FALSE(spline_elevate_degree(periodic, 2));
  EXPECT_FALSE(spline_elevate_degree(periodic, 26));

  // A quarter circle raised to degree 3 stays on the circle.
  const auto quarter = arc_to_spline({0, 0}, {1, 0}, {0, 1}, 0, kPi / 2);
  ASSERT_TRUE(quarter);
  const auto cubic = spline_elevate_degree(*quarter, 3);
  ASSERT_TRUE(cubic);
  const SplineDomain d = spline_domain(*cubic);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_NEAR(spline_point_at(*cubic, d.lo + (d.hi - d.lo) * i / 100).length(), 1.0, 1e-14);
  }
}

TEST(SplineEdit, JoinLineAndSplines) {
  const Spline line = line_to_spline({0, 0}, {3, 4}, 3);
  EXPECT_EQ(line.knots, (std::vector<double>{0, 0, 0, 0, 5, 5, 5, 5}));
  ASSERT_EQ(line.control.size(), 4u);
  expect_near(line.control[1], {1, 4.0 / 3});
  expect_near(line.control[2], {2, 8.0 / 3});
  EXPECT_EQ(line_to_spline({1, 1}, {1, 1}, 3).knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(line_to_spline({0, 0}, {1, 0}, 0).degree, 1u);

  // A degree-1 line followed by a cubic: one cubic, the joint knot of multiplicity 3.
  const Spline cubic = make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{1, 0}, {2, 1}, {3, 1}, {4, 0}});
  const auto joined = join_splines(line_to_spline({0, 0}, {1, 0}, 1), cubic);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->degree, 3u);
  const SplineDomain d = spline_domain(*joined);
  EXPECT_EQ(std::count(joined->knots.begin(), joined->knots.end(), 1.0), 3);
  expect_near(spline_point_at(*joined, d.lo), {0, 0});
  expect_near(spline_point_at(*joined, 1.0), {1, 0});
  expect_near(spline_point_at(*joined, d.hi), {4, 0});

  // Ends 1 apart: the joint moves to their midpoint.
  const auto gapped = join_splines(line_to_spline({0, 0}, {1, 0}, 1), line_to_spline({2, 0}, {3, 0}, 1));
  ASSERT_TRUE(gapped);
  expect_near(gapped->control[1], {1.5, 0});

  // A negative weight ratio at the joint cannot be joined.
  Spline negative = cubic;
  negative.weights = {-1, 1, 1, 1};
  EXPECT_FALSE(join_splines(line_to_spline({0, 0}, {1, 0}, 3), negative));
}

TEST(SplineEdit, ExtendAlongTheEndTangent) {
  const Spline straight = line_to_spline({0, 0}, {3, 0}, 3);
  const auto longer = extend_spline_end(straight, SplineEnd::End, 2);
  ASSERT_TRUE(longer);
  expect_near(spline_point_at(*longer, spline_domain(*longer).hi), {5, 0});
  const auto before = extend_spline_end(straight, SplineEnd::Start, 2);
  ASSERT_TRUE(before);
  expect_near(spline_point_at(*before, spline_domain(*before).lo), {-2, 0});

  Spline closed = straight;
  closed.closed = true;
  EXPECT_FALSE(extend_spline_end(closed, SplineEnd::End, 2));
  for (const double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(extend_spline_end(straight, SplineEnd::End, bad)) << bad;
  }
}

TEST(SplineEdit, ReverseKeepsTheClosedStart) {
  const Vec2 a{0, 0}, b{1, 0}, c{1, 1}, d{0, 1};
  EXPECT_EQ(reverse_closed_points(std::vector<Vec2>{a, b, c, d, a}), (std::vector<Vec2>{a, d, c, b, a}));
  EXPECT_EQ(reverse_closed_points(std::vector<Vec2>{a, b, c, d}), (std::vector<Vec2>{a, d, c, b}));
  EXPECT_EQ(reverse_closed_points(std::vector<Vec2>{a, a, b, c, a}), (std::vector<Vec2>{a, a, c, b, a}));
  EXPECT_EQ(reverse_closed_points(std::vector<Vec2>{a, a, a}), (std::vector<Vec2>{a, a, a}));
  EXPECT_TRUE(reverse_closed_points({}).empty());

  Spline s = bezier_cubic();
  s.fit = {a, b, c, d, a};
  s.closed = true;
  s.fit_opts.start_tangent = Vec2{1, 0};
  const Spline r = reverse_spline(s);
  EXPECT_EQ(r.fit, (std::vector<Vec2>{a, d, c, b, a}));
  EXPECT_FALSE(r.fit_opts.start_tangent);
  EXPECT_EQ(r.fit_opts.end_tangent, (Vec2{-1, 0}));
  expect_near(spline_point_at(r, 0.25), spline_point_at(s, 0.75), 1e-14);
}

// Properties on random splines of degrees 1 to 5, clamped or not, rational or not.
TEST(SplineEdit, RandomSplinesKeepTheirShape) {
  std::mt19937_64 rng(27);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int joined = 0;
  for (int round = 0; round < 300; ++round) {
    const Spline s = random_spline(rng, 5, round % 2 == 0, round % 3 != 0);
    const double tol = 1e-9 * control_size(s);
    const SplineDomain d = spline_domain(s);
    const double cut = d.lo + (d.hi - d.lo) * (0.1 + 0.8 * unit(rng));

    // Reversing twice gives the spline back.
    const Spline twice = reverse_spline(reverse_spline(s));
    EXPECT_EQ(twice.control, s.control);
    EXPECT_EQ(twice.weights, s.weights);
    ASSERT_EQ(twice.knots.size(), s.knots.size());
    for (std::size_t i = 0; i < s.knots.size(); ++i)
      EXPECT_NEAR(twice.knots[i], s.knots[i], 1e-12 * (1 + std::fabs(s.knots[i])));
    // Reversed, the curve runs backwards over the mirrored domain.
    const Spline r = reverse_spline(s);
    const double sum = s.knots.front() + s.knots.back();
    EXPECT_LT(max_gap(s, r, d.lo, d.hi, 50, [&](double t) { return sum - t; }), tol) << round;

    // Knot insertion and degree elevation leave every point where it was.
    const auto inserted = spline_insert_knot_at(s, cut);
    ASSERT_TRUE(inserted) << round;
    EXPECT_LT(max_gap(s, *inserted), tol) << round;
    const auto elevated = spline_elevate_degree(s, s.degree + 1 + round % 3);
    ASSERT_TRUE(elevated) << round;
    EXPECT_LT(max_gap(s, *elevated), tol) << round;

    // Cut into two sub-ranges and joined again: the same curve, the second part's parameter
    // running at the speed the join chose.
    const auto left = spline_sub_range(s, d.lo, cut);
    const auto right = spline_sub_range(s, cut, d.hi);
    ASSERT_TRUE(left && right) << round;
    const auto back = join_splines(*left, *right);
    ASSERT_TRUE(back) << round;
    const SplineDomain jd = spline_domain(*back);
    EXPECT_DOUBLE_EQ(jd.lo, d.lo);
    const double speed = (jd.hi - cut) / (d.hi - cut);
    EXPECT_LT(max_gap(s, *back, d.lo, d.hi, 200, [&](double t) { return t <= cut ? t : cut + (t - cut) * speed; }), tol)
        << round;
    ++joined;
  }
  EXPECT_EQ(joined, 300);
}

TEST(ConicSpline, QuarterAndFullCircles) {
  const auto quarter = arc_to_spline({0, 0}, {1, 0}, {0, 1}, 0, kPi / 2);
  ASSERT_TRUE(quarter);
  ASSERT_EQ(quarter->control.size(), 3u);
  expect_near(quarter->control[0], {1, 0});
  expect_near(quarter->control[1], {1, 1}, 1e-15);
  expect_near(quarter->control[2], {0, 1}, 1e-15);
  EXPECT_NEAR(quarter->weights[1], std::sqrt(0.5), 1e-15);
  EXPECT_EQ(quarter->knots, (std::vector<double>{0, 0, 0, kPi / 2, kPi / 2, kPi / 2}));

  const auto full = arc_to_spline({1, 2}, {3, 0}, {0, 3}, 0.3, kTwoPi);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->control.size(), 9u);
  EXPECT_FALSE(full->closed);
  expect_near(full->control.front(), full->control.back(), 1e-14);
  const SplineDomain d = spline_domain(*full);
  for (int i = 0; i <= 400; ++i) {
    EXPECT_NEAR(spline_point_at(*full, d.lo + (d.hi - d.lo) * i / 400).distance({1, 2}), 3.0, 1e-13);
  }

  // Pieces per quarter turn, a hair over a quarter still one piece.
  EXPECT_EQ(arc_to_spline({0, 0}, {1, 0}, {0, 1}, 0, kPi / 2 + 1e-10)->control.size(), 3u);
  EXPECT_EQ(arc_to_spline({0, 0}, {1, 0}, {0, 1}, 0, kPi / 2 + 1e-8)->control.size(), 5u);
  // A negative sweep runs clockwise.
  const auto cw = arc_to_spline({0, 0}, {1, 0}, {0, 1}, 0, -kPi / 2);
  ASSERT_TRUE(cw);
  expect_near(cw->control.back(), {0, -1}, 1e-15);
  for (const double bad : {kTwoPi + 2e-9, 1e-13, std::nan("")}) {
    EXPECT_FALSE(arc_to_spline({0, 0}, {1, 0}, {0, 1}, 0, bad)) << bad;
  }
  EXPECT_FALSE(arc_to_spline({0, 0}, {1, 0}, {2, 0}, 0, 1)) << "parallel axes";

  // A whole ellipse is closed; its points satisfy the ellipse equation.
  const EllipticArc e{{0, 0}, {2, 0}, 0.5, 0, kTwoPi};
  const auto es = ellipse_to_spline(e);
  ASSERT_TRUE(es);
  EXPECT_TRUE(es->closed);
  const SplineDomain ed = spline_domain(*es);
  for (int i = 0; i <= 100; ++i) {
    const Vec2 p = spline_point_at(*es, ed.lo + (ed.hi - ed.lo) * i / 100);
    EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-13);
  }
}
