#pragma once
// Helpers shared by the geometry tests.

#include <gtest/gtest.h>

#include "test_util.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "geom/polyline.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace geom_test {


inline void expect_near(ovik::geom::Vec2 a, ovik::geom::Vec2 b, double tol = 1e-12, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

// Distance between two angles on the circle, so 2π − ε and 0 count as close.
inline double angle_gap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), ovik::geom::kTwoPi);
  return std::fmin(d, ovik::geom::kTwoPi - d);
}

inline ovik::geom::PolylineSegment line_piece(ovik::geom::Vec2 a, ovik::geom::Vec2 b) {
  return ovik::geom::LineSegment{a, b};
}
inline ovik::geom::PolylineSegment arc_piece(ovik::geom::Vec2 centre, double radius, double start, double end,
                                             bool ccw = true) {
  return ovik::geom::ArcSegment{ovik::geom::CircularArc{centre, radius, start, end}, ccw};
}

inline ovik::geom::Spline make_spline(std::size_t degree, std::vector<double> knots,
                                      std::vector<ovik::geom::Vec2> control, std::vector<double> weights = {}) {
  ovik::geom::Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  s.control = std::move(control);
  s.weights = std::move(weights);
  return s;
}

// A full circle of radius r as a rational quadratic spline of four quarter arcs
// (counter-clockwise, or clockwise when asked).
inline ovik::geom::Spline rational_circle(double r, bool clockwise = false) {
  const double w = std::sqrt(0.5);
  std::vector<ovik::geom::Vec2> c = {{r, 0}, {r, r}, {0, r}, {-r, r}, {-r, 0}, {-r, -r}, {0, -r}, {r, -r}, {r, 0}};
  if (clockwise)
    for (ovik::geom::Vec2& p : c) p.y = -p.y;
  return make_spline(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, c, {1, w, 1, w, 1, w, 1, w, 1});
}

// A random valid spline: degree 1..max_degree, clamped or not, interior knots possibly
// repeated (at most `degree` times, so the curve stays continuous), rational or not.
inline ovik::geom::Spline random_spline(std::mt19937_64& rng, std::size_t max_degree, bool clamped, bool rational) {
  std::uniform_int_distribution<std::size_t> deg(1, max_degree);
  const std::size_t p = deg(rng);
  std::uniform_int_distribution<std::size_t> extra(1, 12);
  const std::size_t n = p + extra(rng);
  std::uniform_real_distribution<double> coord(-100, 100), weight(0.2, 5.0), step(0.05, 2.0);
  std::bernoulli_distribution repeat(0.2);

  std::vector<double> knots;
  double v = std::uniform_real_distribution<double>(-10, 10)(rng);
  const std::size_t count = n + p + 1;
  if (clamped) {
    for (std::size_t i = 0; i <= p; ++i) knots.push_back(v);
    std::size_t run = 0;
    while (knots.size() < count - (p + 1)) {
      if (!(repeat(rng) && run < p && knots.size() > p + 1)) {
        v += step(rng);
        run = 0;
      }
      ++run;
      knots.push_back(v);
    }
    v += step(rng);
    for (std::size_t i = 0; i <= p; ++i) knots.push_back(v);
  } else {
    // Unclamped: every knot distinct near both domain ends, repeats only strictly inside.
    std::size_t run = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const bool inside = i > p + 1 && i + 1 < n;
      if (!(inside && run < p && repeat(rng))) {
        v += step(rng);
        run = 0;
      }
      ++run;
      knots.push_back(v);
    }
  }
  std::vector<ovik::geom::Vec2> control;
  for (std::size_t i = 0; i < n; ++i) control.push_back({coord(rng), coord(rng)});
  std::vector<double> weights;
  if (rational)
    for (std::size_t i = 0; i < n; ++i) weights.push_back(weight(rng));
  return make_spline(p, std::move(knots), std::move(control), std::move(weights));
}

}  // namespace geom_test
