#pragma once
// Number tests the plot readers and writers share.

#include <cmath>

namespace ovik::plot {

inline bool positive_finite(double v) noexcept { return std::isfinite(v) && v > 0.0; }

}  // namespace ovik::plot
