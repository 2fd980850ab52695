#pragma once
// Numeric helpers whose results other code depends on: float-to-integer casts saturate
// (NaN gives 0) instead of being undefined, and midpoints never overflow.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace ovik::base {

// Converts a double to an integer type, truncating toward zero and saturating at the
// type's bounds; NaN gives 0.
template <std::integral I>
constexpr I saturating_cast(double v) noexcept {
  if (v != v) return 0;
  if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  // The maximum of a 64-bit type is not representable; compare against 2^bits instead.
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  if (v >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

// a + b, or the largest value when the sum would wrap (counts that must never wrap).
constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// (a + b)/2, or a/2 + b/2 when either magnitude exceeds half the largest finite double.
constexpr double midpoint(double a, double b) noexcept {
  constexpr double half_max = 8.988465674311579e307;
  if (std::fabs(a) > half_max || std::fabs(b) > half_max) return a / 2 + b / 2;
  return (a + b) / 2;
}

}  // namespace ovik::base
