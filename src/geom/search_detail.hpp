#pragma once
// The one-dimensional searches that the curve intersection and nearest-point routines share:
// bisection of a sign change and golden-section search for a minimum, both bounded.

#include <cmath>
#include <optional>
#include <utility>

#include "base/numeric.hpp"

namespace ovik::geom::search_detail {

inline constexpr double kGolden = 0.6180339887498949;

// Bisection of a sign change of `value` on [lo, hi], whose value at lo is v (finite): at most
// `steps` halvings, ending at a midpoint whose value is within `zero` of 0 or once the bracket
// is `width` wide; then the bracket's midpoint. None when a value is not finite.
template <class Value>
std::optional<double> bisect_sign_change(double lo, double hi, double v, double width, double zero, int steps,
                                         Value&& value) {
  for (int i = 0; i < steps; ++i) {
    const double m = base::midpoint(lo, hi);
    const double z = value(m);
    if (!std::isfinite(z)) return std::nullopt;
    if (std::fabs(z) <= zero) return m;
    if (std::signbit(z) == std::signbit(v)) {
      lo = m;
      v = z;
    } else {
      hi = m;
    }
    if (hi - lo <= width) break;
  }
  return base::midpoint(lo, hi);
}

// Golden-section search for a minimum of `value` on [a, b] from the values v1 at
// b − φ(b − a) and v2 at a + φ(b − a): at most `steps` steps, while the bracket is wider than
// 1e-15; with `stop_on_nonfinite`, also until a new value is not finite. The final bracket.
template <class Value>
std::pair<double, double> golden_section(double a, double b, double v1, double v2, int steps, bool stop_on_nonfinite,
                                         Value&& value) {
  double x1 = b - kGolden * (b - a);
  double x2 = a + kGolden * (b - a);
  for (int i = 0; i < steps && b - a > 1e-15; ++i) {
    double fresh = 0.0;
    if (v1 <= v2) {
      b = x2;
      x2 = x1;
      v2 = v1;
      x1 = b - kGolden * (b - a);
      v1 = fresh = value(x1);
    } else {
      a = x1;
      x1 = x2;
      v1 = v2;
      x2 = a + kGolden * (b - a);
      v2 = fresh = value(x2);
    }
    if (stop_on_nonfinite && !std::isfinite(fresh)) break;
  }
  return {a, b};
}

}  // namespace ovik::geom::search_detail
