#include "geom/spline_measure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"
#include "geom/arclength.hpp"

namespace ovik::geom {

namespace {

// Most samples any measure takes from a spline (plus the end point).
constexpr std::uint64_t kMaxSamples = 4000;

// A real number as a sample count: truncated, 0 for NaN and negatives, saturating.
std::uint64_t count_of(double v) { return base::saturating_cast<std::uint64_t>(v); }

double control_polygon_length(const Spline& s) {
  double l = 0.0;
  for (std::size_t i = 1; i < s.control.size(); ++i) l += (s.control[i] - s.control[i - 1]).length();
  return l;
}

// The degree-scaled sample count, capped at 4000: max(p, 1)·count(c).
std::uint64_t scaled_count(std::size_t degree, double c) {
  const std::uint64_t p = std::max<std::uint64_t>(degree, 1);
  const std::uint64_t k = count_of(c);
  if (k != 0 && p > kMaxSamples / k) return kMaxSamples;
  return std::min(p * k, kMaxSamples);
}

Vec2 point(const Spline& s, const SplineDomain& d, double t) { return spline_point_clamped(s, t, d.lo, d.hi); }

}  // namespace

Box2 spline_extents(const Spline& s) {
  Box2 box;
  for (Vec2 c : s.control) box.add(c);
  if (!spline_is_valid(s)) return box;
  for (Vec2 c : s.control)
    if (!c.is_finite()) return box;
  bool positive = true;
  for (double w : s.weights) {
    if (!std::isfinite(w)) return box;
    positive = positive && w > 0.0;
  }
  const double diag = (box.max - box.min).length();
  // With positive weights the curve lies inside the control box.
  if (positive && (diag == 0.0 || !std::isfinite(diag) || s.degree == 1)) return box;

  const std::size_t p = s.degree, n = s.control.size();
  std::vector<std::pair<double, double>> spans;
  for (std::size_t i = p; i < n; ++i)
    if (s.knots[i] < s.knots[i + 1]) spans.emplace_back(s.knots[i], s.knots[i + 1]);
  const std::uint64_t j = spans.size();
  if (j == 0) return box;

  const SplineDomain dom = spline_domain(s);
  if (j > 2000) {
    if (positive) return box;
    Box2 sampled;
    for (std::uint64_t i = 0; i <= kMaxSamples; ++i) {
      sampled.add(point(s, dom, dom.lo + static_cast<double>(i) * (dom.hi - dom.lo) / static_cast<double>(kMaxSamples)));
    }
    return sampled;
  }

  const std::uint64_t least = std::min<std::uint64_t>(kMaxSamples / j, 8);
  const double sq = std::sqrt(control_polygon_length(s) / (diag * 0.001));
  const double c = std::clamp(2.0 * sq, 8.0, 2000.0);
  const std::uint64_t total = scaled_count(p, c);
  const double range = dom.hi - dom.lo;
  const auto share = [&](const std::pair<double, double>& span, std::uint64_t budget) {
    const double want = (span.second - span.first) / range * static_cast<double>(budget);
    return std::min(std::max(count_of(want), least), kMaxSamples);
  };
  std::uint64_t used = 0;
  for (const auto& span : spans) used += share(span, total);
  const std::uint64_t budget = used <= kMaxSamples ? total : kMaxSamples - j * least;

  Box2 sampled;
  for (const auto& span : spans) {
    const std::uint64_t k = share(span, budget);
    const double a = span.first, b = span.second;
    for (std::uint64_t i = 0; i < k; ++i) {
      sampled.add(point(s, dom, a + static_cast<double>(i) * (b - a) / static_cast<double>(k)));
    }
  }
  sampled.add(point(s, dom, dom.hi));
  return sampled;
}

std::vector<Vec2> flatten_spline(const Spline& s, double tolerance) {
  if (!spline_is_valid(s)) return s.control;
  const double tol = std::fmax(tolerance, 1e-9);  // NaN counts as 1e-9
  const double c = std::clamp(2.0 * std::sqrt(control_polygon_length(s) / tol), 8.0, 2000.0);
  const std::uint64_t k = scaled_count(s.degree, c);
  const SplineDomain dom = spline_domain(s);
  std::vector<Vec2> out;
  out.reserve(k + 1);
  for (std::uint64_t i = 0; i <= k; ++i) {
    out.push_back(point(s, dom, dom.lo + static_cast<double>(i) * (dom.hi - dom.lo) / static_cast<double>(k)));
  }
  return out;
}

double spline_area_integral(const Spline& s) {
  if (!spline_is_valid(s)) return 0.0;
  const SplineDomain dom = spline_domain(s);
  const auto f = [&](double t) {
    const Vec2 p = point(s, dom, t);
    const Vec2 d = spline_derivative_finite(s, t);
    return (p.x * d.y - p.y * d.x) / 2;
  };
  double sum = 0.0;
  for (std::size_t i = s.degree; i < s.control.size(); ++i) {
    const double a = s.knots[i], b = s.knots[i + 1];
    if (!(a < b) || !std::isfinite(a) || !std::isfinite(b)) continue;
    sum += integrate_adaptive(a, b, gauss_legendre5(a, b, f), f, kLengthDepth);
  }
  return std::isfinite(sum) ? sum : 0.0;
}

std::vector<double> periodic_parameter_extension(std::int64_t first, std::int64_t last, std::int64_t offset,
                                                 std::size_t periods, const std::vector<double>& t) {
  std::vector<double> out;
  if (first > last) return out;
  const __int128 m = periods == 0 ? 1 : static_cast<__int128>(periods);
  for (__int128 i = first; i <= last; ++i) {
    const __int128 a = i - offset;
    __int128 q = a / m, r = a % m;
    if (r < 0) {  // Euclidean: 0 <= r < m
      r += m;
      q -= 1;
    }
    const double v = r < static_cast<__int128>(t.size()) ? t[static_cast<std::size_t>(r)] : 0.0;
    out.push_back(static_cast<double>(q) + v);
  }
  return out;
}

}  // namespace ovik::geom
