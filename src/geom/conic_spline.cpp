#include "geom/conic_spline.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/spline_edit.hpp"

namespace ovik::geom {

std::optional<Spline> arc_to_spline(Vec2 centre, Vec2 u, Vec2 v, double start, double sweep) {
  if (!std::isfinite(start) || !std::isfinite(sweep) || !centre.is_finite() || !u.is_finite() || !v.is_finite()) {
    return std::nullopt;
  }
  const double turn = std::fabs(sweep);
  if (turn < 1e-12 || turn > kTwoPi + 1e-9) return std::nullopt;
  if (std::fabs(u.cross(v)) < 1e-300) return std::nullopt;

  // One piece per quarter turn; a hair over a quarter still counts as one.
  const int pieces = std::clamp(static_cast<int>(std::ceil(turn / (kPi / 2.0) - 1e-9)), 1, 4);
  const double step = sweep / pieces;
  const double w = std::cos(step / 2.0);
  const auto at = [&](double a) { return centre + u * std::cos(a) + v * std::sin(a); };

  std::vector<HomogeneousPoint> points;
  points.reserve(2 * static_cast<std::size_t>(pieces) + 1);
  const Vec2 first = at(start);
  points.push_back({first.x, first.y, 1.0});
  for (int i = 0; i < pieces; ++i) {
    const double a = start + i * step;
    const Vec2 mid = centre + (u * std::cos(a + step / 2.0) + v * std::sin(a + step / 2.0)) / w;
    points.push_back({mid.x * w, mid.y * w, w});
    const Vec2 end = at(a + step);
    points.push_back({end.x, end.y, 1.0});
  }
  // The knot step is one piece's arc length for a circle.
  const double piece_len = std::fmax(std::fabs(step) * (u.length() + v.length()) / 2.0, 1e-9);
  std::vector<double> breaks;
  for (int i = 0; i <= pieces; ++i) breaks.push_back(i * piece_len);
  Spline s = spline_from_homogeneous(2, knots_from_breakpoints(breaks, 2), points, true);
  if (!spline_is_valid(s)) return std::nullopt;
  return s;
}

std::optional<Spline> ellipse_to_spline(const EllipticArc& e) {
  const double r = normalize_angle(e.end_param - e.start_param);
  const bool whole = r <= 1e-9 || std::fabs(r - kTwoPi) < 1e-9;
  auto s = arc_to_spline(e.center, e.major_axis, ellipse_minor_axis(e), e.start_param, r <= 1e-9 ? kTwoPi : r);
  if (s) s->closed = whole;
  return s;
}

}  // namespace ovik::geom
