#include "geom/spline_intersect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "base/numeric.hpp"
#include "geom/search_detail.hpp"
#include "geom/spline_nearest.hpp"

namespace ovik::geom {

namespace {

using search_detail::kGolden;
constexpr int kBisectSteps = 80;
constexpr int kSegmentGoldenSteps = 80;
constexpr int kSplineGoldenSteps = 48;
constexpr int kProjectionRounds = 24;
constexpr std::size_t kTouchCandidates = 4;

// The largest distance from the first control point to another, at least 1: the scale of the
// length tolerances.
double control_scale(const Spline& s) noexcept {
  double size = 0.0;
  if (!s.control.empty()) {
    for (const Vec2 c : s.control) {
      const double d = c.distance(s.control.front());
      if (!std::isnan(d)) size = std::fmax(size, d);
    }
  }
  return std::fmax(1.0, size);
}

bool same_spline(const Spline& a, const Spline& b) noexcept {
  return a.degree == b.degree && a.knots == b.knots && a.control == b.control && a.weights == b.weights;
}

}  // namespace

std::vector<LineHit> spline_segment_intersections(const Spline& s, Vec2 a, Vec2 b) {
  if (!spline_searchable(s) || !a.is_finite() || !b.is_finite()) return {};
  const Vec2 d = b - a;
  const double len = d.length();
  if (!(len > 1e-9)) return {};
  const double k = control_scale(s);
  const double tau = len * k * 1e-9;
  const double d2 = d.dot(d);

  const auto cross_at = [&](double t) { return (spline_point_at(s, t) - a).cross(d); };
  const std::vector<double> seeds = spline_seed_params(s);
  std::vector<double> c(seeds.size());
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    c[i] = cross_at(seeds[i]);
    if (!std::isfinite(c[i])) return {};
  }

  std::vector<LineHit> hits;
  const auto record = [&](double t) {
    const Vec2 p = spline_point_at(s, t);
    if (!p.is_finite()) return;
    const double frac = d2 <= 1e-18 ? 0.0 : (p - a).dot(d) / d2;
    if (std::fabs((p - a).cross(d)) > tau || frac < -1e-9 || frac > 1.000000001) return;
    const double merge = k * 1e-6;
    if (std::any_of(hits.begin(), hits.end(), [&](const LineHit& h) { return h.point.distance(p) <= merge; })) return;
    hits.push_back({p, std::clamp(frac, 0.0, 1.0)});
  };

  const std::size_t n = seeds.size();
  const double width = 1e-15 * (seeds.back() - seeds.front());
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (c[i] == 0.0) record(seeds[i]);
    if (std::signbit(c[i]) != std::signbit(c[i + 1])) {
      if (const auto root = search_detail::bisect_sign_change(seeds[i], seeds[i + 1], c[i], width, 0.0, kBisectSteps, cross_at)) record(*root);
    }
  }
  if (c[n - 1] == 0.0) record(seeds[n - 1]);

  // Touching points: a minimum of |c| between neighbours on the same side of the line.
  const auto abs_cross = [&](double t) { return std::fabs(cross_at(t)); };
  for (std::size_t j = 1; j + 1 < n; ++j) {
    const double cj = std::fabs(c[j]);
    if (!(cj <= std::fabs(c[j - 1]) && cj <= std::fabs(c[j + 1]))) continue;
    if (std::signbit(c[j - 1]) != std::signbit(c[j + 1])) continue;
    const double lo = seeds[j - 1], hi = seeds[j + 1];
    const double v1 = abs_cross(hi - kGolden * (hi - lo));
    const double v2 = abs_cross(lo + kGolden * (hi - lo));
    if (!std::isfinite(v1) || !std::isfinite(v2)) continue;
    const auto [ga, gb] = search_detail::golden_section(lo, hi, v1, v2, kSegmentGoldenSteps, true, abs_cross);
    const double t = base::midpoint(ga, gb);
    if (abs_cross(t) <= tau) record(t);
  }
  return hits;
}

std::vector<Vec2> spline_spline_intersections(const Spline& first, const Spline& second) {
  if (!spline_searchable(first) || !spline_searchable(second) || same_spline(first, second)) return {};
  const double k = std::fmax(control_scale(first), control_scale(second));
  const double merge = k * 1e-7;
  const double accept = k * 1e-9;
  const SplineDomain dom1 = spline_domain(first);
  const double eps = 1e-15 * (dom1.hi - dom1.lo);

  const SplineProjector onto_first(first);
  const SplineProjector onto_second(second);
  const std::span<const double> seeds = onto_first.seeds();
  const std::size_t n = seeds.size();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

  // Signed distance of the first curve's point from the second, positive to the left of it.
  const auto g = [&](double t) {
    const Vec2 p = spline_point_at(first, t);
    const auto s = onto_second.nearest_param(p);
    if (!s) return kNaN;
    const SplineJet q = spline_point_and_derivative(second, *s);
    const Vec2 tan = q.derivative.is_finite() ? q.derivative : Vec2{};
    const double len = tan.length();
    if (!(len > 1e-9) || !std::isfinite(len)) return kNaN;
    return (tan.perp() / len).dot(p - q.point);
  };

  std::vector<Vec2> out;
  const auto add = [&](Vec2 p) {
    if (!p.is_finite()) return;
    if (std::any_of(out.begin(), out.end(), [&](Vec2 q) { return q.distance(p) <= merge; })) return;
    out.push_back(p);
  };
  // A point of the first curve counts when the second passes within the acceptance distance.
  const auto add_if_on_second = [&](Vec2 p) {
    const auto s = onto_second.nearest_param(p);
    if (!s) return;
    const double dist = p.distance(spline_point_at(second, *s));
    if (dist <= accept) add(p);
  };

  std::vector<double> gv(n);
  for (std::size_t i = 0; i < n; ++i) gv[i] = g(seeds[i]);

  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!std::isfinite(gv[i]) || !std::isfinite(gv[i + 1])) continue;
    if (gv[i] == 0.0) add(spline_point_at(first, seeds[i]));
    if (std::signbit(gv[i]) != std::signbit(gv[i + 1])) {
      const double v = g(seeds[i]);
      if (!std::isfinite(v)) continue;
      if (const auto root = search_detail::bisect_sign_change(seeds[i], seeds[i + 1], v, eps, 0.0, kBisectSteps, g)) add_if_on_second(spline_point_at(first, *root));
    }
  }
  if (n > 0 && gv[n - 1] == 0.0) add(spline_point_at(first, dom1.hi));

  // Touch candidates: local minima of |g| where the curves stay on one side; the 4 smallest.
  std::vector<std::pair<double, std::size_t>> candidates;
  for (std::size_t i = 0; i < n; ++i) {
    const double gi = gv[i];
    if (!std::isfinite(gi)) continue;
    const double ai = std::fabs(gi);
    bool keep = false;
    if (n == 1) {
      keep = true;
    } else if (i == 0) {
      keep = ai <= std::fabs(gv[1]) && (std::isinf(gv[1]) || std::signbit(gv[1]) == std::signbit(gi));
    } else if (i + 1 == n) {
      keep = ai <= std::fabs(gv[i - 1]) && (std::isinf(gv[i - 1]) || std::signbit(gv[i - 1]) == std::signbit(gi));
    } else {
      const double l = gv[i - 1], r = gv[i + 1];
      keep = ai <= std::fabs(l) && ai <= std::fabs(r) &&
             (std::isinf(l) || std::isinf(r) || std::signbit(l) == std::signbit(r));
    }
    if (keep) candidates.emplace_back(ai, i);
  }
  // By |g|, equal values in seed order.
  std::sort(candidates.begin(), candidates.end());
  if (candidates.size() > kTouchCandidates) candidates.resize(kTouchCandidates);

  constexpr double kInf = std::numeric_limits<double>::infinity();
  const auto gap = [&](double x) {
    const Vec2 p = spline_point_at(first, x);
    const auto s = onto_second.nearest_param(p);
    return s ? p.distance(spline_point_at(second, *s)) : kInf;
  };
  for (const auto& [value, i] : candidates) {
    double a = seeds[i == 0 ? 0 : i - 1];
    double b = seeds[std::min(i + 1, n - 1)];
    if (!(a < b)) continue;
    const double h1 = gap(b - kGolden * (b - a));
    const double h2 = gap(a + kGolden * (b - a));
    if (h1 != kInf && std::isfinite(h2)) std::tie(a, b) = search_detail::golden_section(a, b, h1, h2, kSplineGoldenSteps, true, gap);

    // Alternate projections from the best parameter until the two points meet.
    double t = base::midpoint(a, b);
    auto s = onto_second.nearest_param(spline_point_at(first, t));
    bool dropped = !s;
    for (int round = 0; !dropped && round < kProjectionRounds; ++round) {
      if (spline_point_at(first, t).distance(spline_point_at(second, *s)) <= k * 1e-13) break;
      const auto back = onto_first.nearest_param(spline_point_at(second, *s));
      if (!back) {
        dropped = true;
        break;
      }
      t = *back;
      s = onto_second.nearest_param(spline_point_at(first, t));
      dropped = !s;
    }
    if (dropped) continue;
    const Vec2 p = spline_point_at(first, t);
    const double dist = p.distance(spline_point_at(second, *s));
    if (std::isfinite(dist) && dist <= accept) add(p);
  }
  return out;
}

}  // namespace ovik::geom
