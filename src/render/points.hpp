#pragma once
// Small numeric helpers the render sources share.

#include <cmath>
#include <limits>

#include "geom/vec.hpp"

namespace ovik::render {

inline constexpr double kMaxFiniteDouble = std::numeric_limits<double>::max();

inline bool finite_point(geom::Vec2 p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

// Half way between two values without overflow: the ends halved first when their signs differ.
inline double overflow_free_midpoint(double lo, double hi) noexcept {
  return (lo < 0) == (hi < 0) ? lo + (hi - lo) * 0.5 : lo * 0.5 + hi * 0.5;
}

}  // namespace ovik::render
