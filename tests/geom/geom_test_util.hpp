#pragma once
// Helpers shared by the geometry tests.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace geom_test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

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

}  // namespace geom_test
