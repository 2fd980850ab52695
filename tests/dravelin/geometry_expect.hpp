#pragma once
// Comparisons of the codec's points and boxes within a tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dravelin/src/geometry/bounding_box.hpp"
#include "dravelin/src/geometry/vector.hpp"

namespace dravelin_test {

inline constexpr double kDeg = std::numbers::pi / 180.0;

inline ::testing::AssertionResult near3(const dravelin::Vector3& a, const dravelin::Vector3& b, double tol = 1e-9) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ") within " << tol;
}

inline ::testing::AssertionResult near_box(const dravelin::BoundingBox& a, const dravelin::BoundingBox& b,
                                           double tol = 1e-9) {
  auto lo = near3(a.min, b.min, tol);
  if (!lo) return lo << " (minimum)";
  auto hi = near3(a.max, b.max, tol);
  if (!hi) return hi << " (maximum)";
  return ::testing::AssertionSuccess();
}

// Two angles that name the same direction.
inline ::testing::AssertionResult same_angle(double a, double b, double tol = 1e-9) {
  const double d = std::remainder(a - b, 2 * std::numbers::pi);
  if (std::fabs(d) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d << " modulo 2π";
}

}  // namespace dravelin_test
