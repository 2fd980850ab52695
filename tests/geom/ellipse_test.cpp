#include <gtest/gtest.h>

#include "geom_test_util.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/ellipse.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {
const double kHalfSqrt3 = std::sqrt(3.0) / 2.0;

// Distance from q to the infinite line through a and b.
double line_distance(Vec2 a, Vec2 b, Vec2 q) { return std::fabs((b - a).cross(q - a)) / (b - a).length(); }
}  // namespace

// ---- circles -----------------------------------------------------------------------------

TEST(Circles, FlattenCircle) {
  std::vector<Vec2> out;
  flatten_circle(Circle2{{0, 0}, 1.0}, 1.0, out);
  ASSERT_EQ(out.size(), 3u);
  expect_near(out[0], {1, 0});
  expect_near(out[1], {-1, 0});
  expect_near(out[2], {1, 0});

  out.clear();
  flatten_circle(Circle2{{2, 3}, 0.0}, 0.1, out);
  EXPECT_EQ(out, (std::vector<Vec2>{{2, 3}, {2, 3}}));
  out.clear();
  flatten_circle(Circle2{{2, 3}, kNaN}, 0.1, out);
  EXPECT_EQ(out.size(), 2u);

  // Random circles: every chord within the tolerance, closing on the first point.
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 100; ++i) {
    const double r = std::pow(10.0, -2.0 + 5.0 * unit(rng));
    const double tol = r * std::pow(10.0, -5.0 + 4.0 * unit(rng));
    const Circle2 c{{unit(rng), unit(rng)}, r};
    out.clear();
    flatten_circle(c, tol, out);
    ASSERT_EQ(out.size(), chord_count(r, kTwoPi, tol) + 1);
    expect_near(out.front(), out.back(), 1e-12 * r);
    for (std::size_t j = 0; j + 1 < out.size(); ++j)
      EXPECT_LE(r - ((out[j] + out[j + 1]) * 0.5).distance(c.center), tol * (1.0 + 1e-9) + 1e-12 * r);
  }
}

TEST(Circles, DiameterAndPointToward) {
  EXPECT_EQ(circle_from_diameter({1, 1}, {5, 4}), (Circle2{{3, 2.5}, 2.5}));
  EXPECT_EQ(circle_from_diameter({1.5e308, 0}, {1.7e308, 0}).center, (Vec2{1.6e308, 0}));

  const Circle2 c{{1, 1}, 2.0};
  expect_near(circle_point_toward(c, {1, 5}), {1, 3});
  expect_near(circle_point_toward(c, {4, 5}), {1 + 1.2, 1 + 1.6});
  EXPECT_EQ(circle_point_toward(c, {1, 1}), (Vec2{3, 1}));  // at the centre: towards +X
  EXPECT_EQ(circle_point_toward(c, {1 + 1e-10, 1}), (Vec2{3, 1}));
}

TEST(Circles, TangentPointsFromPoint) {
  const auto t = tangent_points_from_point(Circle2{{0, 0}, 1.0}, {2, 0});
  ASSERT_EQ(t.size(), 2u);
  expect_near(t[0], {0.5, kHalfSqrt3});
  expect_near(t[1], {0.5, -kHalfSqrt3});

  // On, within 1e-9 of, or inside the circle: none.
  for (const Vec2 p : {Vec2{1, 0}, Vec2{1 + 5e-10, 0}, Vec2{0.5, 0}, Vec2{0, 0}, Vec2{kNaN, 0}})
    EXPECT_TRUE(tangent_points_from_point(Circle2{{0, 0}, 1.0}, p).empty()) << p.x;

  // Random circles and points: each point is on the circle, and the radius there is square to
  // the line from the outside point.
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  for (int i = 0; i < 200; ++i) {
    const Circle2 c{{coord(rng), coord(rng)}, std::fabs(coord(rng)) + 0.1};
    const Vec2 p{coord(rng) * 3, coord(rng) * 3};
    const auto pts = tangent_points_from_point(c, p);
    if (p.distance(c.center) <= c.radius + 1e-9) {
      EXPECT_TRUE(pts.empty());
      continue;
    }
    ASSERT_EQ(pts.size(), 2u);
    for (const Vec2 q : pts) {
      EXPECT_NEAR(q.distance(c.center), c.radius, 1e-12 * 30);
      EXPECT_NEAR((q - c.center).dot(q - p) / (c.radius * q.distance(p) + 1e-300), 0.0, 1e-9);
    }
    // The first point is counter-clockwise of the direction to p, as seen from the centre.
    EXPECT_GE((p - c.center).cross(pts[0] - c.center), -1e-9);
  }
}

TEST(Circles, CommonTangents) {
  const auto t = circle_common_tangents(Circle2{{0, 0}, 1.0}, Circle2{{4, 0}, 1.0});
  ASSERT_EQ(t.size(), 4u);
  expect_near(t[0].first, {0, 1});
  expect_near(t[0].second, {4, 1});
  expect_near(t[1].first, {0, -1});
  expect_near(t[1].second, {4, -1});
  expect_near(t[2].first, {0.5, kHalfSqrt3});
  expect_near(t[2].second, {3.5, -kHalfSqrt3});
  expect_near(t[3].first, {0.5, -kHalfSqrt3});
  expect_near(t[3].second, {3.5, kHalfSqrt3});

  struct Case {
    Circle2 a, b;
    std::size_t pairs;
  };
  const Case cases[] = {
      {{{0, 0}, 1.0}, {{0, 0}, 2.0}, 0},     // concentric
      {{{0, 0}, 1.0}, {{2, 0}, 1.0}, 2},     // touching outside: no inner tangents
      {{{0, 0}, 2.0}, {{1, 0}, 1.0}, 0},     // touching inside
      {{{0, 0}, 3.0}, {{1, 0}, 1.0}, 0},     // nested
      {{{0, 0}, 1.0}, {{1.5, 0}, 1.0}, 2},   // overlapping
      {{{0, 0}, 0.0}, {{5, 0}, 0.0}, 4},     // two points: the line through them, four times
      {{{0, 0}, kNaN}, {{4, 0}, 1.0}, 0},    //
      {{{0, 0}, 1.0}, {{kInf, 0}, 1.0}, 0},  //
  };
  for (const Case& c : cases) EXPECT_EQ(circle_common_tangents(c.a, c.b).size(), c.pairs) << c.b.center.x << " " << c.a.radius;

  // Random pairs: every line touches both circles at its two points.
  std::mt19937_64 rng(37);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  for (int i = 0; i < 200; ++i) {
    const Circle2 a{{coord(rng), coord(rng)}, std::fabs(coord(rng)) / 2 + 0.1};
    const Circle2 b{{coord(rng), coord(rng)}, std::fabs(coord(rng)) / 2 + 0.1};
    for (const auto& [p, q] : circle_common_tangents(a, b)) {
      EXPECT_NEAR(p.distance(a.center), a.radius, 1e-9);
      EXPECT_NEAR(q.distance(b.center), b.radius, 1e-9);
      EXPECT_NEAR(line_distance(p, q, a.center), a.radius, 1e-9);
      EXPECT_NEAR(line_distance(p, q, b.center), b.radius, 1e-9);
    }
  }
}

TEST(Circles, CommonTangentsOfPointCircles) {
  // Zero radii: every pair is the two centres.
  for (const auto& [p, q] : circle_common_tangents(Circle2{{0, 0}, 0.0}, Circle2{{5, 0}, 0.0})) {
    EXPECT_EQ(p, (Vec2{0, 0}));
    EXPECT_EQ(q, (Vec2{5, 0}));
  }
}

// ---- ellipses ----------------------------------------------------------------------------

TEST(Ellipses, PointAndDerivative) {
  const EllipticArc e{{1, 2}, {2, 0}, 0.5, 0.0, kTwoPi};
  EXPECT_EQ(ellipse_minor_axis(e), (Vec2{0, 1}));
  expect_near(ellipse_point(e, 0.0), {3, 2});
  expect_near(ellipse_point(e, kPi / 2), {1, 3});
  expect_near(ellipse_derivative(e, 0.0), {0, 1});
  expect_near(ellipse_derivative(e, kPi / 2), {-2, 0});
  expect_near(ellipse_derivative(e, kPi), {0, -1});
}

TEST(Ellipses, TangentVectorOfTheAxes) {
  // M = (2, 0), N = (0, 1): P'(t) = N cos t - M sin t.
  expect_near(ellipse_tangent_vector({0, 1}, {2, 0}, 0.0), {0, 1});
  expect_near(ellipse_tangent_vector({0, 1}, {2, 0}, kPi / 2), {-2, 0});
  expect_near(ellipse_tangent_vector({0, 1}, {2, 0}, kPi), {0, -1});
  // It is the derivative of the point, whatever the axes: a central difference agrees.
  const EllipticArc tilted{{1, -3}, {3, 4}, 0.3, 0.0, kTwoPi};
  for (double t : {-2.0, 0.1, 1.0, 4.5}) {
    const double h = 1e-6;
    const Vec2 numeric = (ellipse_point(tilted, t + h) - ellipse_point(tilted, t - h)) * (0.5 / h);
    const Vec2 exact = ellipse_tangent_vector(ellipse_minor_axis(tilted), tilted.major_axis, t);
    EXPECT_NEAR(exact.x, numeric.x, 1e-6);
    EXPECT_NEAR(exact.y, numeric.y, 1e-6);
    EXPECT_EQ(exact, ellipse_derivative(tilted, t));
  }
}

TEST(Ellipses, FlattenEllipse) {
  std::vector<Vec2> out;
  flatten_ellipse(EllipticArc{{0, 0}, {100, 0}, 0.5, 0.0, kTwoPi}, 1000.0, out);
  EXPECT_EQ(out.size(), 9u);  // never fewer than 8 chords

  out.clear();
  flatten_ellipse(EllipticArc{{3, 4}, {0, 0}, 0.5, 0.0, kTwoPi}, 0.1, out);
  EXPECT_EQ(out, std::vector<Vec2>(9, Vec2{3, 4}));

  out.clear();
  flatten_ellipse(EllipticArc{{0, 0}, {kNaN, 0}, 0.5, 0.0, 1.0}, 0.1, out);
  EXPECT_EQ(out.size(), 9u);

  // A full ellipse at tolerance 0 uses the circle rule's floor on the major radius.
  out.clear();
  flatten_ellipse(EllipticArc{{0, 0}, {1, 0}, 0.3, 1.0, 1.0}, 0.0, out);
  EXPECT_EQ(out.size(), 2223u);

  // Random arcs: points on the ellipse from the start to the end parameter, and each chord
  // within the tolerance of the curve at its middle parameter.
  std::mt19937_64 rng(41);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    const double major = std::pow(10.0, -1.0 + 4.0 * unit(rng));
    const double dir = kTwoPi * unit(rng);
    const EllipticArc e{{unit(rng) * 10, unit(rng) * 10},
                        Vec2{std::cos(dir), std::sin(dir)} * major,
                        0.05 + 0.95 * unit(rng),
                        kTwoPi * unit(rng),
                        kTwoPi * unit(rng)};
    const double tol = major * std::pow(10.0, -5.0 + 4.0 * unit(rng));
    out.clear();
    flatten_ellipse(e, tol, out);
    const double sweep = ccw_sweep(e.start_param, e.end_param);
    const std::size_t n = out.size() - 1;
    ASSERT_EQ(n, std::max<std::size_t>(chord_count(major, sweep, tol), 8));
    const double eps = 1e-12 * (major + 10.0);
    expect_near(out.front(), ellipse_point(e, e.start_param), eps);
    expect_near(out.back(), ellipse_point(e, e.end_param), eps);
    for (std::size_t j = 0; j < n; ++j) {
      const double mid = e.start_param + (static_cast<double>(j) + 0.5) * sweep / static_cast<double>(n);
      EXPECT_LE(((out[j] + out[j + 1]) * 0.5).distance(ellipse_point(e, mid)), tol * (1.0 + 1e-9) + eps);
    }
  }
}

TEST(Ellipses, TransformExamples) {
  const EllipticArc circle{{0, 0}, {1, 0}, 1.0, 0.0, kTwoPi};
  const EllipticArc stretched = transform_ellipse_affine(circle, Affine2{2, 0, 0, 1, 0, 0});
  expect_near(stretched.major_axis, {2, 0});
  EXPECT_NEAR(stretched.ratio, 0.5, 1e-15);
  EXPECT_EQ(stretched.start_param, 0.0);
  EXPECT_EQ(stretched.end_param, kTwoPi);

  // Mirrored in the Y axis, the quarter from (1, 0) to (0, 1) runs from (0, 1) to (−1, 0).
  const EllipticArc quarter{{0, 0}, {1, 0}, 1.0, 0.0, kPi / 2};
  const EllipticArc m = transform_ellipse_affine(quarter, Affine2{-1, 0, 0, 1, 0, 0});
  expect_near(m.major_axis, {-1, 0});
  EXPECT_NEAR(m.ratio, 1.0, 1e-15);
  EXPECT_NEAR(m.start_param, 3 * kPi / 2, 1e-15);
  EXPECT_LT(angle_gap(m.end_param, 0.0), 1e-15);
  expect_near(ellipse_point(m, m.start_param), {0, 1});
  expect_near(ellipse_point(m, m.end_param), {-1, 0});

  // A sweep within 1e-9 of a full turn becomes the full ellipse; so does a collapsing map,
  // without NaN parameters.
  const EllipticArc nearly{{0, 0}, {1, 0}, 0.5, 1.0, 1.0 + kTwoPi - 5e-10};
  const EllipticArc full = transform_ellipse_affine(nearly, Affine2::translation({1, 1}));
  EXPECT_EQ(full.start_param, 0.0);
  EXPECT_EQ(full.end_param, kTwoPi);
  const EllipticArc flat = transform_ellipse_affine(quarter, Affine2{0, 0, 0, 0, 0, 0});
  EXPECT_EQ(flat.ratio, 1.0);
  EXPECT_FALSE(std::isnan(flat.start_param) || std::isnan(flat.end_param));
}

TEST(Ellipses, TransformMapsEveryPoint) {
  // Under random affine maps (mirrors included), the image of each point of the arc lies on the
  // new arc at the parameter ellipse_param_of_point finds, the new ends are the images of the
  // old ones, the major axis is the longer one and the arc keeps its length ordering.
  std::mt19937_64 rng(43);
  std::uniform_real_distribution<double> coef(-2.0, 2.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 300; ++i) {
    const double dir = kTwoPi * unit(rng);
    const EllipticArc e{{coef(rng), coef(rng)},
                        Vec2{std::cos(dir), std::sin(dir)} * (0.5 + unit(rng)),
                        0.1 + 0.9 * unit(rng),
                        kTwoPi * unit(rng),
                        kTwoPi * unit(rng)};
    const Affine2 a{coef(rng), coef(rng), coef(rng), coef(rng), coef(rng), coef(rng)};
    if (std::fabs(a.determinant()) < 0.1) continue;
    const EllipticArc t = transform_ellipse_affine(e, a);
    EXPECT_LE(t.ratio, 1.0);
    EXPECT_GE(t.ratio, 0.0);
    const double scale = t.major_axis.length() + 1.0;
    const bool mirror = a.determinant() < 0;
    expect_near(ellipse_point(t, t.start_param), a.apply(ellipse_point(e, mirror ? e.end_param : e.start_param)), 1e-9 * scale);
    expect_near(ellipse_point(t, t.end_param), a.apply(ellipse_point(e, mirror ? e.start_param : e.end_param)), 1e-9 * scale);
    const double sweep = ccw_sweep(e.start_param, e.end_param);
    for (int k = 1; k < 8; ++k) {
      const Vec2 img = a.apply(ellipse_point(e, e.start_param + sweep * k / 8.0));
      const double u = ellipse_param_of_point(t, img);
      expect_near(ellipse_point(t, u), img, 1e-9 * scale);
      EXPECT_TRUE(arc_contains_angle(CircularArc{t.center, 1.0, t.start_param, t.end_param}, u));
    }
  }
}

TEST(Ellipses, Extents) {
  const EllipticArc full{{0, 0}, {2, 0}, 0.5, 0.0, kTwoPi};
  const Box2 b = ellipse_extents(full);
  expect_near(b.min, {-2, -1});
  expect_near(b.max, {2, 1});
  const EllipticArc quarter{{0, 0}, {2, 0}, 0.5, 0.0, kPi / 2};
  const Box2 q = ellipse_extents(quarter);
  expect_near(q.min, {0, 0});
  expect_near(q.max, {2, 1});
  EXPECT_FALSE(ellipse_extents(EllipticArc{{kNaN, 0}, {2, 0}, 0.5, 0.0, 1.0}).is_valid());

  // Random rotated arcs: the box holds a dense sampling of the arc and is touched by it.
  std::mt19937_64 rng(47);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    const double dir = kTwoPi * unit(rng);
    const EllipticArc e{{unit(rng) * 10, unit(rng) * 10},
                        Vec2{std::cos(dir), std::sin(dir)} * (1.0 + 5 * unit(rng)),
                        0.05 + 0.95 * unit(rng),
                        kTwoPi * unit(rng),
                        i % 10 == 0 ? 0.0 : kTwoPi * unit(rng)};
    const Box2 box = ellipse_extents(e);
    Box2 sampled;
    const double sweep = ccw_sweep(e.start_param, e.end_param);
    for (int k = 0; k <= 20000; ++k) sampled.add(ellipse_point(e, e.start_param + sweep * k / 20000.0));
    expect_near(box.min, sampled.min, 1e-6);
    expect_near(box.max, sampled.max, 1e-6);
    EXPECT_LE(box.min.x, sampled.min.x + 1e-12);
    EXPECT_GE(box.max.y, sampled.max.y - 1e-12);
  }
}

TEST(Ellipses, ParamOfPoint) {
  const EllipticArc e{{1, 1}, {0, 2}, 0.5, 0.0, kTwoPi};
  // The minor axis points a quarter turn from the major one: here towards −X.
  EXPECT_NEAR(ellipse_param_of_point(e, {0, 1}), kPi / 2, 1e-15);
  EXPECT_NEAR(ellipse_param_of_point(e, {1, 3}), 0.0, 1e-15);
  EXPECT_NEAR(ellipse_param_of_point(e, {1, -1}), kPi, 1e-15);
  // Off the curve: the parameter of the direction in the ellipse's own axes.
  EXPECT_NEAR(ellipse_param_of_point(e, {-1, 1}), kPi / 2, 1e-15);
  EXPECT_EQ(ellipse_param_of_point(EllipticArc{{0, 0}, {1e-10, 0}, 0.5, 0.0, 1.0}, {5, 5}), 0.0);
  EXPECT_EQ(ellipse_param_of_point(e, {kNaN, 0}), 0.0);
  EXPECT_EQ(ellipse_param_of_point(e, {1, 1}), 0.0);
  // A flat ellipse (ratio 0) still gives a parameter in range.
  const double flat = ellipse_param_of_point(EllipticArc{{0, 0}, {1, 0}, 0.0, 0.0, kTwoPi}, {0.5, 0.1});
  EXPECT_GE(flat, 0.0);
  EXPECT_LT(flat, kTwoPi);

  std::mt19937_64 rng(53);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 300; ++i) {
    const double dir = kTwoPi * unit(rng);
    const EllipticArc r{{unit(rng), unit(rng)}, Vec2{std::cos(dir), std::sin(dir)} * (0.1 + unit(rng)),
                        0.05 + 0.95 * unit(rng), 0.0, kTwoPi};
    const double t = kTwoPi * unit(rng);
    EXPECT_LT(angle_gap(ellipse_param_of_point(r, ellipse_point(r, t)), t), 1e-12);
  }
}
