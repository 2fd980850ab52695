#include "geom/ellipse_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "base/numeric.hpp"

namespace ovik::geom {

namespace {

constexpr int kNearestScan = 192;
constexpr int kIntersectScan = 384;
constexpr int kEllipseRefineSteps = 80;

constexpr double kGolden = 0.6180339887498949;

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
// 1e-15. The final bracket.
template <class Value>
std::pair<double, double> golden_section(double a, double b, double v1, double v2, int steps, Value&& value) {
  double x1 = b - kGolden * (b - a);
  double x2 = a + kGolden * (b - a);
  for (int i = 0; i < steps && b - a > 1e-15; ++i) {
    if (v1 <= v2) {
      b = x2;
      x2 = x1;
      v2 = v1;
      x1 = b - kGolden * (b - a);
      v1 = value(x1);
    } else {
      a = x1;
      x1 = x2;
      v1 = v2;
      x2 = a + kGolden * (b - a);
      v2 = value(x2);
    }
  }
  return {a, b};
}

struct EllipseSweep {
  double sweep = kTwoPi;
  bool full = true;
};

// The sweep of the arc; a whole turn when the difference is not finite, at most 1e-9, or
// within 1e-9 of 2π.
EllipseSweep sweep_of_ellipse(const EllipticArc& e) noexcept {
  const double diff = e.end_param - e.start_param;
  if (!std::isfinite(diff)) return {};
  const double s = normalize_angle(diff);
  if (s <= 1e-9 || std::fabs(s - kTwoPi) < 1e-9) return {};
  return {s, false};
}

bool param_on_ellipse(const EllipticArc& e, const EllipseSweep& sw, double theta) noexcept {
  if (sw.full) return true;
  const double rel = normalize_angle(theta - e.start_param);
  return rel <= sw.sweep + 1e-12 || kTwoPi - rel < 1e-12;
}

bool ellipse_usable(const EllipticArc& e) noexcept {
  return e.center.is_finite() && e.major_axis.is_finite() && std::isfinite(e.ratio) && std::isfinite(e.start_param) &&
         std::isfinite(e.end_param) && e.ratio > 0.0 && e.major_axis.length() > 1e-9;
}

double dist2_to(const EllipticArc& e, double theta, Vec2 p) noexcept {
  const Vec2 d = ellipse_point(e, theta) - p;
  return d.dot(d);
}

// The largest major semi-axis of the two, at least 1: the scale of length tolerances.
double pair_scale(const EllipticArc& a, const EllipticArc& b) noexcept {
  return std::fmax(1.0, std::fmax(a.major_axis.length(), b.major_axis.length()));
}

// A bracket [lo, hi] of a minimum of the squared distance, where g goes from ≤ 0 to ≥ 0:
// Newton steps inside it, else halving. The root when the bracket closed to 1e-9.
std::optional<double> refine_ellipse_minimum(const EllipticArc& e, Vec2 p, double lo, double hi) {
  const auto g = [&](double t) { return (ellipse_point(e, t) - p).dot(ellipse_derivative(e, t)); };
  double w = base::midpoint(lo, hi);
  for (int i = 0; i < kEllipseRefineSteps; ++i) {
    const double gw = g(w);
    if (!std::isfinite(gw)) return std::nullopt;
    if (gw < 0.0) {
      lo = w;
    } else {
      hi = w;
    }
    const Vec2 pt = ellipse_point(e, w);
    const Vec2 d1 = ellipse_derivative(e, w);
    const double slope = d1.dot(d1) - (pt - p).dot(pt - e.center);
    double next = base::midpoint(lo, hi);
    if (slope > 0.0 && std::isfinite(slope)) {
      const double newton = w - gw / slope;
      if (newton > lo && newton < hi) next = newton;
    }
    w = next;
    if (hi - lo <= 1e-15) break;
  }
  if (!(hi - lo <= 1e-9) || !std::isfinite(w) || !std::isfinite(dist2_to(e, w, p))) return std::nullopt;
  return w;
}

}  // namespace

std::optional<double> ellipse_nearest_param(const EllipticArc& e, Vec2 p) {
  if (!ellipse_usable(e) || !p.is_finite()) return std::nullopt;
  const EllipseSweep sw = sweep_of_ellipse(e);
  const double t0 = e.start_param;
  const double t1 = t0 + sw.sweep;
  const double major = e.major_axis.length();
  const Vec2 u = e.major_axis / major;
  const Vec2 minor = ellipse_minor_axis(e);
  const Vec2 rel = p - e.center;

  // A flat ellipse runs along its major axis: only its ends are told apart.
  if (minor.length() <= 1e-9) {
    const double q = std::clamp(u.dot(rel), -major, major);
    const Vec2 foot = e.center + u * q;
    const double d_start = dist2_to(e, t0, p);
    const double d_end = dist2_to(e, t1, p);
    const double d_foot = (foot - p).dot(foot - p);
    if (d_foot < d_start && d_foot < d_end) return q >= 0.0 ? t0 : t1;
    return d_end < d_start ? t1 : t0;
  }

  std::optional<double> best;
  double best_d2 = 0.0;
  const auto consider = [&](double t) {
    const double d2 = dist2_to(e, t, p);
    if (!std::isfinite(d2)) return;
    if (!best || d2 < best_d2) {
      best = t;
      best_d2 = d2;
    }
  };

  if (std::fabs(major - minor.length()) <= 1e-12 * major) {
    const double phi = normalize_angle(std::atan2(u.cross(rel), u.dot(rel)));
    if (param_on_ellipse(e, sw, phi)) consider(phi);
    consider(t0);
    consider(t1);
    return best;
  }

  consider(t0);
  if (!sw.full) consider(t1);
  const auto g = [&](double t) { return (ellipse_point(e, t) - p).dot(ellipse_derivative(e, t)); };
  const double h = sw.sweep / kNearestScan;
  double ta = t0;
  double ga = g(ta);
  for (int i = 0; i < kNearestScan; ++i) {
    const double tb = ta + h;
    const double gb = g(tb);
    if (std::isfinite(ga) && std::isfinite(gb) && ga <= 0.0 && gb >= 0.0) {
      if (const auto root = refine_ellipse_minimum(e, p, ta, tb)) consider(*root);
    }
    ta = tb;
    ga = gb;
  }
  return best;
}

std::optional<Vec2> ellipse_nearest_point(const EllipticArc& e, Vec2 p) {
  const auto t = ellipse_nearest_param(e, p);
  if (!t) return std::nullopt;
  const Vec2 q = ellipse_point(e, *t);
  if (!q.is_finite()) return std::nullopt;
  return q;
}

std::optional<double> ellipse_signed_distance_at(const EllipticArc& a, const EllipticArc& b, double theta) {
  const Vec2 p = ellipse_point(a, theta);
  if (!ellipse_usable(b) || !p.is_finite()) return std::nullopt;
  const auto phi = ellipse_nearest_param(b, p);
  if (!phi) return std::nullopt;
  const Vec2 tan = ellipse_derivative(b, *phi);
  const double len = tan.length();
  if (!(len > 1e-9) || !std::isfinite(len)) return std::nullopt;
  const double d = (p - ellipse_point(b, *phi)).dot(tan.perp() / len);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::vector<LineHit> intersect_segment_ellipse(Vec2 p0, Vec2 p1, const EllipticArc& e) {
  if (!ellipse_usable(e) || !p0.is_finite() || !p1.is_finite() || !(p0.distance(p1) > 1e-9)) return {};
  const double major = e.major_axis.length();
  const double minor = ellipse_minor_axis(e).length();
  const Vec2 u = e.major_axis / major;
  // The ellipse's own frame, where it is the unit circle.
  const auto frame = [&](Vec2 x) {
    const Vec2 r = x - e.center;
    return Vec2{u.dot(r) / major, u.cross(r) / minor};
  };
  const Vec2 q0 = frame(p0);
  const Vec2 q1 = frame(p1);
  const Vec2 d = q1 - q0;
  const double gg = d.dot(d);
  if (!(gg > 0.0) || !std::isfinite(gg)) return {};
  const double h = -q0.dot(d) / gg;
  const Vec2 foot = q0 + d * h;
  const double inside = 1.0 - foot.dot(foot);
  if (!std::isfinite(inside) || inside < -1e-12) return {};
  std::vector<double> roots;
  if (inside <= 1e-12) {
    roots = {h};
  } else {
    const double s = std::sqrt(inside / gg);
    roots = {h - s, h + s};
  }

  const EllipseSweep sw = sweep_of_ellipse(e);
  std::vector<LineHit> out;
  for (double t : roots) {
    if (!(t >= -1e-9 && t <= 1.0 + 1e-9)) continue;
    t = std::clamp(t, 0.0, 1.0);
    const Vec2 x = p0 + (p1 - p0) * t;
    if (!x.is_finite()) continue;
    const Vec2 fx = frame(x);
    if (!param_on_ellipse(e, sw, std::atan2(fx.y, fx.x))) continue;
    if (std::any_of(out.begin(), out.end(), [&](const LineHit& hit) { return hit.point.distance(x) <= 1e-9; }))
      continue;
    out.push_back({x, t});
  }
  return out;
}

std::vector<Vec2> intersect_ellipses(const EllipticArc& a, const EllipticArc& b) {
  if (!ellipse_usable(a) || !ellipse_usable(b)) return {};
  const double scale = pair_scale(a, b);
  const bool coincident = a.center.distance(b.center) <= 1e-12 * scale &&
                          a.major_axis.distance(b.major_axis) <= 1e-12 * scale &&
                          std::fabs(a.ratio - b.ratio) <= 1e-12 && std::fabs(a.start_param - b.start_param) <= 1e-12 &&
                          std::fabs(a.end_param - b.end_param) <= 1e-12;
  if (coincident) return {};

  std::vector<Vec2> out;
  const auto add = [&](Vec2 p) {
    if (!p.is_finite()) return;
    if (std::any_of(out.begin(), out.end(), [&](Vec2 q) { return q.distance(p) <= 1e-7 * scale; })) return;
    out.push_back(p);
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const auto f = [&](double t) { return ellipse_signed_distance_at(a, b, t).value_or(kNaN); };
  const auto on_b = [&](Vec2 p) {
    const auto phi = ellipse_nearest_param(b, p);
    return phi && ellipse_point(b, *phi).distance(p) <= 1e-9 * scale;
  };

  const EllipseSweep sw = sweep_of_ellipse(a);
  const double step = sw.sweep / kIntersectScan;
  std::optional<double> near_touch;
  double near_value = std::numeric_limits<double>::infinity();
  double ta = a.start_param;
  double fa = f(ta);
  for (int i = 0; i < kIntersectScan; ++i) {
    const double tb = ta + step;
    const double fb = f(tb);
    if (std::isfinite(fa) && std::isfinite(fb)) {
      if (fa == 0.0) add(ellipse_point(a, ta));
      if (std::signbit(fa) != std::signbit(fb)) {
        const auto root = bisect_sign_change(ta, tb, fa, 1e-15, 1e-14 * scale, kEllipseRefineSteps, f);
        if (root && on_b(ellipse_point(a, *root))) add(ellipse_point(a, *root));
      }
      if (std::fabs(fa) <= 1e-6 * scale && std::fabs(fa) < near_value) {
        near_value = std::fabs(fa);
        near_touch = ta;
      }
    }
    ta = tb;
    fa = fb;
  }

  if (near_touch) {
    // Where the arcs come nearest around the sample, then alternate projections onto each.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const auto gap = [&](double t) {
      const Vec2 p = ellipse_point(a, t);
      const auto phi = ellipse_nearest_param(b, p);
      return phi ? p.distance(ellipse_point(b, *phi)) : kInf;
    };
    const double lo = *near_touch - step;
    const double hi = *near_touch + step;
    const auto [ga, gb] =
        golden_section(lo, hi, gap(hi - kGolden * (hi - lo)), gap(lo + kGolden * (hi - lo)), kEllipseRefineSteps, gap);
    double theta = base::midpoint(ga, gb);
    auto phi = ellipse_nearest_param(b, ellipse_point(a, theta));
    for (int i = 0; phi && i < kEllipseRefineSteps; ++i) {
      if (ellipse_point(a, theta).distance(ellipse_point(b, *phi)) <= 1e-13 * scale) break;
      const auto back = ellipse_nearest_param(a, ellipse_point(b, *phi));
      if (!back) {
        phi.reset();
        break;
      }
      theta = *back;
      phi = ellipse_nearest_param(b, ellipse_point(a, theta));
    }
    if (phi) {
      const double dist = ellipse_point(a, theta).distance(ellipse_point(b, *phi));
      if (std::isfinite(dist) && dist <= 1e-9 * scale) add(ellipse_point(a, theta));
    }
  }
  return out;
}

}  // namespace ovik::geom
