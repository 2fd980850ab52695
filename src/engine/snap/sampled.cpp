// Points of elliptical arcs and splines that have no closed form here, found on 512 equal
// parameter steps: the point halfway along, feet of perpendiculars and tangent points. Every
// search evaluates the curve at most 513 times plus 61 times per searched step and keeps at
// most 16 points.

#include <cmath>
#include <functional>

#include "engine/snap/geometry.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline.hpp"

namespace ovik::engine {

namespace {

using geom::Vec2;

constexpr int kSampleSteps = 512;
constexpr std::size_t kSampledPointLimit = 16;

struct ParamCurve {
  double t0 = 0.0;
  double t1 = 0.0;
  std::function<Vec2(double)> point;
  std::function<Vec2(double)> derivative;

  double sample(int i) const noexcept { return t0 + i * (t1 - t0) * 0.001953125; }
};

using Condition = double (*)(Vec2 offset, Vec2 tangent);

double perpendicular_condition(Vec2 d, Vec2 t) { return d.dot(t); }
double tangent_condition(Vec2 d, Vec2 t) { return d.x * t.y - d.y * t.x; }

std::optional<Vec2> curve_point_at_half_length(const ParamCurve& c) {
  std::array<Vec2, kSampleSteps + 1> pts;
  for (int i = 0; i <= kSampleSteps; ++i) pts[i] = c.point(c.sample(i));
  std::array<double, kSampleSteps> h;
  double total = 0.0;
  for (int k = 0; k < kSampleSteps; ++k) {
    h[k] = (pts[k + 1] - pts[k]).length();
    total += h[k];
  }
  if (!(total > 0.0) || !std::isfinite(total)) return std::nullopt;
  double s = 0.0;
  for (int k = 0; k < kSampleSteps; ++k) {
    if (h[k] > 0.0 && total / 2 <= s + h[k]) {
      const double tk = c.sample(k), tk1 = c.sample(k + 1);
      const Vec2 p = c.point(tk + (tk1 - tk) * (total / 2 - s) / h[k]);
      if (!p.is_finite()) return std::nullopt;
      return p;
    }
    s += h[k];
  }
  return std::nullopt;
}

std::vector<Vec2> curve_feet_by_sampling(const ParamCurve& c, Vec2 q, Condition g) {
  std::array<double, kSampleSteps + 1> values;
  double bound = 0.0;
  for (int i = 0; i <= kSampleSteps; ++i) {
    const double t = c.sample(i);
    const Vec2 d = c.point(t) - q;
    const Vec2 tan = c.derivative(t);
    values[i] = g(d, tan);
    const double size = d.length() * tan.length();
    if (size > bound) bound = size;  // a NaN is ignored
  }
  if (!(bound > 0.0) || !std::isfinite(bound)) return {};
  bool varies = false;
  for (const double v : values)
    if (!(std::fabs(v) <= bound * 1e-12)) varies = true;
  if (!varies) return {};

  std::vector<Vec2> out;
  for (int k = 1; k <= kSampleSteps && out.size() < kSampledPointLimit; ++k) {
    double f = values[k - 1];
    const double h = values[k];
    if (!std::isfinite(f) || !std::isfinite(h)) continue;
    if (!(f == 0.0 || (f > 0.0 && h <= 0.0) || (f < 0.0 && h > 0.0))) continue;
    double u = c.sample(k - 1), v = c.sample(k);
    double found = 0.0;
    bool exact = false;
    for (int step = 0; step < 60; ++step) {
      const double m = (u + v) / 2;
      const double cm = g(c.point(m) - q, c.derivative(m));
      if (cm == 0.0) {
        found = m;
        exact = true;
        break;
      }
      if ((cm > 0.0 && f <= 0.0) || (cm <= 0.0 && f > 0.0)) {
        v = m;
      } else {
        u = m;
        f = cm;
      }
    }
    if (!exact) found = (u + v) / 2;
    const Vec2 hp = c.point(found);
    const Vec2 d = hp - q;
    const Vec2 tan = c.derivative(found);
    if (!hp.is_finite() || !(d.length() > 1e-12) || !(tan.length() > 0.0)) continue;
    if (!(std::fabs(g(d, tan)) <= d.length() * 1e-6 * tan.length())) continue;
    bool repeat = false;
    for (const Vec2& kept : out)
      if ((kept - hp).length() <= (d.length() + 1) * 1e-9) repeat = true;
    if (!repeat) out.push_back(hp);
  }
  return out;
}

ParamCurve ellipse_param_curve(const doc::prim::Ellipse& e, double t0, double t1) {
  const geom::EllipticArc arc{e.center, e.major, e.ratio, e.start, e.end};
  return ParamCurve{t0, t1, [arc](double t) { return geom::ellipse_point(arc, t); },
                    [arc](double t) { return geom::ellipse_derivative(arc, t); }};
}

// The domain of a valid spline with finite ends, lo < hi.
std::optional<std::pair<double, double>> sampled_spline_range(const geom::Spline& s) {
  if (!geom::spline_is_valid(s)) return std::nullopt;
  const double lo = s.knots[s.degree];
  const double hi = s.knots[s.control.size()];
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return std::nullopt;
  return std::make_pair(lo, hi);
}

ParamCurve spline_param_curve(const geom::Spline& s, double lo, double hi) {
  return ParamCurve{lo, hi, [&s, lo, hi](double t) { return geom::spline_point_clamped(s, t, lo, hi); },
                    [&s](double t) { return geom::spline_derivative_at(s, t); }};
}

}  // namespace

std::optional<Vec2> ellipse_midpoint(const doc::prim::Ellipse& e) {
  const double sweep = snap_sweep(e.start, e.end);
  if (!(sweep > 1e-9 && sweep < geom::kTwoPi && std::fabs(sweep - geom::kTwoPi) > 1e-9)) return std::nullopt;
  return curve_point_at_half_length(ellipse_param_curve(e, e.start, e.start + sweep));
}

std::optional<Vec2> spline_midpoint(const geom::Spline& s) {
  const auto range = sampled_spline_range(s);
  if (!range) return std::nullopt;
  return curve_point_at_half_length(spline_param_curve(s, range->first, range->second));
}

std::vector<Vec2> ellipse_perpendicular_feet(const doc::prim::Ellipse& e, Vec2 q) {
  double w = snap_sweep(e.start, e.end);
  if (w <= 1e-9) w = geom::kTwoPi;
  return curve_feet_by_sampling(ellipse_param_curve(e, e.start, e.start + w), q, perpendicular_condition);
}

std::vector<Vec2> spline_perpendicular_feet(const geom::Spline& s, Vec2 q) {
  const auto range = sampled_spline_range(s);
  if (!range) return {};
  return curve_feet_by_sampling(spline_param_curve(s, range->first, range->second), q, perpendicular_condition);
}

std::vector<Vec2> spline_tangent_points(const geom::Spline& s, Vec2 q) {
  const auto range = sampled_spline_range(s);
  if (!range) return {};
  return curve_feet_by_sampling(spline_param_curve(s, range->first, range->second), q, tangent_condition);
}

std::vector<Vec2> ellipse_tangent_points(const doc::prim::Ellipse& e, Vec2 q) {
  const Vec2 minor = Vec2{-e.major.y, e.major.x} * e.ratio;
  const double a = e.major.length();
  const double b = minor.length();
  if (!(a > 0.0) || !std::isfinite(a) || !(b > 0.0) || !std::isfinite(b)) return {};
  const Vec2 rel = q - e.center;
  const Vec2 unit{rel.dot(e.major) / (a * a), rel.dot(minor) / (b * b)};
  std::vector<Vec2> out;
  const double sweep = snap_sweep(e.start, e.end);
  for (const Vec2& p : geom::tangent_points_from_point(geom::Circle2{{0.0, 0.0}, 1.0}, unit)) {
    const double raw = std::atan2(p.y, p.x);
    if (!std::isfinite(raw)) continue;
    const double t = geom::normalize_angle(raw);
    if (angle_on_sweep(t, e.start, sweep)) out.push_back(e.center + e.major * std::cos(t) + minor * std::sin(t));
  }
  return out;
}

}  // namespace ovik::engine
