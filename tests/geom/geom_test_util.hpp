#pragma once
// Helpers shared by the geometry tests.

#include <gtest/gtest.h>

#include "test_util.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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

}  // namespace geom_test
