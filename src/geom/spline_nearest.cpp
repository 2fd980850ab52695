#include "geom/spline_nearest.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"
#include "geom/nurbs.hpp"

namespace ovik::geom {

namespace {

constexpr int kRefineSteps = 80;
constexpr std::size_t kSeedBudget = 4096;
constexpr std::size_t kSeedsPerSpan = 16;

// Seeds for non-empty spans: the first span's start, then m steps per span.
std::vector<double> seeds_over(const std::vector<std::pair<double, double>>& spans, std::size_t m) {
  std::vector<double> out;
  out.reserve(spans.size() * m + 1);
  out.push_back(spans.front().first);
  const double md = static_cast<double>(m);
  for (const auto& [a, b] : spans) {
    for (std::size_t j = 1; j <= m; ++j) out.push_back(static_cast<double>(j) * (b - a) / md + a);
  }
  return out;
}

std::size_t steps_per_span(std::size_t spans) noexcept {
  return spans > kSeedBudget ? 1 : std::min(kSeedsPerSpan, kSeedBudget / spans);
}

// The squared distance from p to the box (0 inside), computed the way point distances are.
double box_distance2(const Box2& box, Vec2 p) noexcept {
  const double dx = std::fmax(0.0, std::fmax(box.min.x - p.x, p.x - box.max.x));
  const double dy = std::fmax(0.0, std::fmax(box.min.y - p.y, p.y - box.max.y));
  return dx * dx + dy * dy;
}

// One search for the parameter nearest to p from increasing seeds. With seed groups, the
// groups whose box lies farther than a seed already measured are left out: no seed or bracket
// in them could be the nearest, so the result is the one without groups.
class NearestSearch {
 public:
  NearestSearch(const Spline& s, Vec2 p) : s_(s), p_(p), dom_(spline_domain(s)), len_(dom_.hi - dom_.lo) {}

  std::optional<double> run(std::span<const double> seeds, std::span<const SplineProjector::SeedGroup> groups) {
    if (seeds.empty()) return std::nullopt;
    if (seeds.size() == 1) {
      if (std::isfinite(dist2(seeds[0]))) return seeds[0];
      return std::nullopt;
    }
    select_groups(seeds, groups);

    // The best seed: the first of equal minima.
    std::size_t next = 0;
    for (const auto& [first, last] : active_) {
      for (std::size_t i = std::max(first, next); i <= last; ++i) consider(seeds[i]);
      next = last + 1;
    }
    // Every bracket of a minimum between neighbouring seeds.
    for (const auto& [first, last] : active_) {
      double fa = f(seeds[first]);
      for (std::size_t i = first; i < last; ++i) {
        const double fb = f(seeds[i + 1]);
        if (std::isfinite(fa) && fa <= 0.0 && std::isfinite(fb) && fb >= 0.0) refine(seeds[i], seeds[i + 1]);
        fa = fb;
      }
    }
    if (!have_best_) return std::nullopt;
    return polish(seeds);
  }

 private:
  double dist2(double t) const {
    const Vec2 d = spline_point_clamped(s_, t, dom_.lo, dom_.hi) - p_;
    return d.dot(d);
  }

  // Half the derivative of the squared distance.
  double f(double t) const {
    const SplineJet j = spline_point_and_derivative(s_, t);
    const Vec2 d = j.derivative.is_finite() ? j.derivative : Vec2{};
    return (j.point - p_).dot(d);
  }

  // The central-difference slope of f at t, when the two points differ; not checked further.
  std::optional<double> slope(double t) const {
    const double h = 1e-6 * len_;
    const double tp = std::fmin(t + h, dom_.hi);
    const double tm = std::fmax(t - h, dom_.lo);
    if (!(tp > tm)) return std::nullopt;
    return (f(tp) - f(tm)) / (tp - tm);
  }

  void consider(double t) {
    const double d2 = dist2(t);
    if (!std::isfinite(d2)) return;
    if (!have_best_ || d2 < best_d2_) {
      best_ = t;
      best_d2_ = d2;
      have_best_ = true;
    }
  }

  void select_groups(std::span<const double> seeds, std::span<const SplineProjector::SeedGroup> groups) {
    if (groups.empty()) {
      active_.push_back({0, seeds.size() - 1});
      return;
    }
    // A bound on the nearest seed: the seeds of the group whose box is nearest.
    const auto nearest = std::min_element(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
      return box_distance2(a.box, p_) < box_distance2(b.box, p_);
    });
    double bound = std::numeric_limits<double>::infinity();
    for (std::size_t i = nearest->first; i <= nearest->last; ++i) {
      const double d2 = dist2(seeds[i]);
      if (std::isfinite(d2)) bound = std::fmin(bound, d2);
    }
    // The slack keeps a group whose box distance differs from a point's only by rounding.
    const double limit = bound * (1.0 + 1e-9);
    for (const auto& g : groups) {
      if (!(box_distance2(g.box, p_) > limit)) active_.push_back({g.first, g.last});
    }
  }

  // Newton steps inside a shrinking bracket [a, b] where f goes from ≤ 0 to ≥ 0.
  void refine(double a, double b) {
    double lo = a, hi = b;
    double t = base::midpoint(a, b);
    for (int step = 1; step <= kRefineSteps; ++step) {
      const double ft = f(t);
      if (!std::isfinite(ft)) return;
      if (ft < 0.0) {
        lo = t;
      } else {
        hi = t;
      }
      double next = base::midpoint(lo, hi);
      if (const auto sl = slope(t); sl && std::isfinite(*sl) && *sl > 0.0) {
        const double newton = t - ft / *sl;
        if (newton > lo && newton < hi) next = newton;
      }
      if (hi - lo <= 1e-15 * len_ || step == kRefineSteps) {
        if (std::isfinite(next) && hi - lo <= 1e-8 * len_) consider(next);
        return;
      }
      t = next;
    }
  }

  // Newton from the best parameter between its neighbouring seeds; kept only when nearer.
  double polish(std::span<const double> seeds) const {
    const double best = best_;
    const std::size_t c = static_cast<std::size_t>(std::lower_bound(seeds.begin(), seeds.end(), best) - seeds.begin());
    const double lo = c == 0 ? seeds[0] : std::fmin(seeds[c - 1], best);
    const double hi = c == seeds.size() ? best : std::fmax(seeds[c], best);
    if (!(hi > lo)) return best;
    double t = best;
    double candidate = best;
    for (int step = 0; step < kRefineSteps; ++step) {
      const double ft = f(t);
      if (!std::isfinite(ft)) return best;
      const auto sl = slope(t);
      if (!sl || !std::isfinite(*sl)) return best;
      if (*sl == 0.0) {
        candidate = t;
        break;
      }
      const double next = std::fmin(hi, std::fmax(lo, t - ft / *sl));
      candidate = next;
      if (std::fabs(next - t) <= 1e-15 * (hi - lo)) break;
      t = next;
    }
    if (!std::isfinite(candidate)) return best;
    const double d2 = dist2(candidate);
    return std::isfinite(d2) && d2 < best_d2_ ? candidate : best;
  }

  const Spline& s_;
  Vec2 p_;
  SplineDomain dom_;
  double len_;
  std::vector<std::pair<std::size_t, std::size_t>> active_;
  double best_ = 0.0;
  double best_d2_ = 0.0;
  bool have_best_ = false;
};

}  // namespace

bool spline_searchable(const Spline& s) noexcept {
  if (!spline_is_valid(s)) return false;  // degree, counts and non-decreasing knots
  const SplineDomain dom = spline_domain(s);
  if (!(dom.lo < dom.hi) || !std::isfinite(dom.lo) || !std::isfinite(dom.hi)) return false;
  if (!std::all_of(s.control.begin(), s.control.end(), [](Vec2 c) { return c.is_finite(); })) return false;
  return std::all_of(s.weights.begin(), s.weights.end(), [](double w) { return w > 0.0 && std::isfinite(w); });
}

std::vector<std::pair<double, double>> spline_knot_spans(const Spline& s) {
  std::vector<std::pair<double, double>> out;
  const std::size_t n = s.control.size();
  if (n >= s.knots.size() || n <= s.degree) return out;
  for (std::size_t i = s.degree; i < n; ++i) {
    const double a = s.knots[i];
    const double b = s.knots[i + 1];
    if (std::isfinite(a) && std::isfinite(b) && b > a) out.emplace_back(a, b);
  }
  return out;
}

std::vector<double> spline_seed_params(const Spline& s) {
  const auto spans = spline_knot_spans(s);
  if (spans.empty()) {
    const SplineDomain dom = spline_domain(s);
    return {dom.lo, dom.hi};
  }
  return seeds_over(spans, steps_per_span(spans.size()));
}

std::optional<double> spline_nearest_param_seeded(const Spline& s, Vec2 p, std::span<const double> seeds) {
  return NearestSearch(s, p).run(seeds, {});
}

std::optional<double> spline_nearest_param(const Spline& s, Vec2 p) {
  if (!spline_searchable(s) || !p.is_finite()) return std::nullopt;
  return SplineProjector(s).nearest_param(p);
}

std::optional<Vec2> spline_nearest_point(const Spline& s, Vec2 p) {
  const auto t = spline_nearest_param(s, p);
  if (!t) return std::nullopt;
  const Vec2 q = spline_point_at(s, *t);
  if (!q.is_finite()) return std::nullopt;
  return q;
}

SplineProjector::SplineProjector(const Spline& s) : spline_(&s) {
  const auto spans = spline_knot_spans(s);
  if (spans.empty()) {
    const SplineDomain dom = spline_domain(s);
    seeds_ = {dom.lo, dom.hi};
    return;
  }
  const std::size_t m = steps_per_span(spans.size());
  seeds_ = seeds_over(spans, m);

  // The curve between two seeds is a convex combination (weights are positive) of the control
  // points of the spans the evaluator uses there; the box of those, widened far beyond
  // rounding, holds every point computed in the group.
  const std::size_t p = s.degree;
  const std::size_t n = s.control.size();
  groups_.reserve(spans.size());
  for (std::size_t g = 0; g < spans.size(); ++g) {
    SeedGroup group{g * m, g * m + m, {}};
    const std::size_t first_span = nurbs_detail::span_of(s.knots, p, n, seeds_[group.first]);
    const std::size_t last_span = nurbs_detail::span_of(s.knots, p, n, seeds_[group.last]);
    double size = 0.0;
    for (std::size_t i = first_span - std::min(first_span, p); i <= last_span && i < n; ++i) {
      group.box.add(s.control[i]);
      size = std::fmax(size, std::fmax(std::fabs(s.control[i].x), std::fabs(s.control[i].y)));
    }
    const double margin = 1e-9 * size;
    group.box.min -= Vec2{margin, margin};
    group.box.max += Vec2{margin, margin};
    groups_.push_back(group);
  }
}

std::optional<double> SplineProjector::nearest_param(Vec2 p) const {
  if (!p.is_finite()) return std::nullopt;
  return NearestSearch(*spline_, p).run(seeds_, groups_);
}

}  // namespace ovik::geom
