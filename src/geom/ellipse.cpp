#include "geom/ellipse.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"

namespace ovik::geom {

namespace {

// Containment of a parameter, with the same slack as for arc angles.
bool ellipse_contains_param(const EllipticArc& e, double param) noexcept {
  return arc_contains_angle(CircularArc{e.center, 1.0, e.start_param, e.end_param}, param);
}

}  // namespace

void flatten_circle(const Circle2& circle, double tolerance, std::vector<Vec2>& out) {
  const std::size_t n = chord_count(circle.radius, kTwoPi, tolerance);
  const double step = kTwoPi / static_cast<double>(n);
  for (std::size_t j = 0; j <= n; ++j) {
    const double a = static_cast<double>(j) * step;
    out.push_back({circle.center.x + circle.radius * std::cos(a), circle.center.y + circle.radius * std::sin(a)});
  }
}

Circle2 circle_from_diameter(Vec2 p0, Vec2 p1) noexcept {
  return {{base::midpoint(p0.x, p1.x), base::midpoint(p0.y, p1.y)}, p0.distance(p1) / 2.0};
}

std::vector<Vec2> tangent_points_from_point(const Circle2& circle, Vec2 p) {
  const Vec2 c = circle.center;
  const double r = circle.radius;
  const double d = p.distance(c);
  // Also empty when the distance is NaN.
  if (!(d > r + kDirEps)) return {};
  const double phi = normalize_angle((p - c).angle());
  const double alpha = std::acos(std::clamp(r / d, -1.0, 1.0));
  return {
      c + Vec2{std::cos(phi + alpha), std::sin(phi + alpha)} * r,
      c + Vec2{std::cos(phi - alpha), std::sin(phi - alpha)} * r,
  };
}

std::vector<std::pair<Vec2, Vec2>> circle_common_tangents(const Circle2& c1, const Circle2& c2) {
  std::vector<std::pair<Vec2, Vec2>> out;
  const double r1 = c1.radius;
  const double r2 = c2.radius;
  const double dist = c2.center.distance(c1.center);
  if (dist <= kDirEps || !std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(dist)) return out;
  const Vec2 u = (c2.center - c1.center) / dist;

  const auto keep = [&](Vec2 a, Vec2 b) {
    if (a.is_finite() && b.is_finite() && a.distance(b) > kDirEps) out.emplace_back(a, b);
  };
  // The two unit normals g with g·u = e; sign2 = +1 for the outer tangents (both circles on
  // the same side), −1 for the inner ones.
  const auto tangents = [&](double e, double sign2) {
    if (!(std::fabs(e) <= 0.999999999)) return;
    const double h = std::sqrt(std::fmax(1.0 - e * e, 0.0));
    const Vec2 g1{e * u.x - h * u.y, e * u.y + h * u.x};
    const Vec2 g2{e * u.x + h * u.y, e * u.y - h * u.x};
    for (const Vec2 g : {g1, g2}) keep(c1.center + g * r1, c2.center + g * (sign2 * r2));
  };
  tangents((r1 - r2) / dist, 1.0);
  tangents((r1 + r2) / dist, -1.0);
  return out;
}

Vec2 circle_point_toward(const Circle2& circle, Vec2 p) noexcept {
  const Vec2 d = p - circle.center;
  const double len = d.length();
  const Vec2 dir = len < kDirEps ? Vec2{1.0, 0.0} : d / len;
  return circle.center + dir * circle.radius;
}

void flatten_ellipse(const EllipticArc& ellipse, double tolerance, std::vector<Vec2>& out) {
  const double major = ellipse.major_axis.length();
  const double sweep = ccw_sweep(ellipse.start_param, ellipse.end_param);
  std::size_t n = 8;
  if (major > kDirEps && std::isfinite(major) && std::isfinite(sweep)) {
    // The circle rule on the major radius, but never fewer than 8 chords.
    n = chord_count(major, sweep, tolerance);
    if (n < 9) n = 8;
  }
  const double step = sweep / static_cast<double>(n);
  for (std::size_t j = 0; j <= n; ++j)
    out.push_back(ellipse_point(ellipse, ellipse.start_param + static_cast<double>(j) * step));
}

EllipticArc transform_ellipse_affine(const EllipticArc& ellipse, const Affine2& m) noexcept {
  const Vec2 u = m.apply_vector(ellipse.major_axis);
  const Vec2 v = m.apply_vector(ellipse_minor_axis(ellipse));
  // The parameter at which the image is longest: its new major axis.
  const double w = std::atan2(2.0 * u.dot(v), u.dot(u) - v.dot(v)) / 2.0;
  const double cw = std::cos(w);
  const double sw = std::sin(w);
  const Vec2 p = u * cw + v * sw;
  const Vec2 q = v * cw - u * sw;
  const double plen = p.length();

  EllipticArc out;
  out.center = m.apply(ellipse.center);
  out.major_axis = p;
  out.ratio = plen > 0.0 ? std::fmin(q.length() / plen, 1.0) : 1.0;

  const double sweep = normalize_angle(ellipse.end_param - ellipse.start_param);
  if (!std::isfinite(sweep) || sweep <= kDirEps || std::fabs(sweep - kTwoPi) <= kDirEps) {
    out.start_param = 0.0;
    out.end_param = kTwoPi;
  } else if (p.cross(q) >= 0.0) {
    out.start_param = normalize_angle(ellipse.start_param - w);
    out.end_param = normalize_angle(ellipse.end_param - w);
  } else {
    // A mirror reverses the direction of the parameter: swap the ends so the arc still runs
    // counter-clockwise.
    out.start_param = normalize_angle(w - ellipse.end_param);
    out.end_param = normalize_angle(w - ellipse.start_param);
  }
  return out;
}

Box2 ellipse_extents(const EllipticArc& ellipse) noexcept {
  Box2 box;
  box.add(ellipse_point(ellipse, ellipse.start_param));
  box.add(ellipse_point(ellipse, ellipse.end_param));
  const Vec2 a = ellipse.major_axis;
  const Vec2 m = ellipse_minor_axis(ellipse);
  const double tx = std::atan2(m.x, a.x);  // x is extreme here and half a turn on
  const double ty = std::atan2(m.y, a.y);  // likewise y
  for (const double t : {tx, tx + kPi, ty, ty + kPi}) {
    if (ellipse_contains_param(ellipse, t)) box.add(ellipse_point(ellipse, t));
  }
  return box;
}

double ellipse_param_of_point(const EllipticArc& ellipse, Vec2 p) noexcept {
  const double major = ellipse.major_axis.length();
  if (major < kDirEps) return 0.0;
  const Vec2 u = ellipse.major_axis / major;
  const Vec2 f = p - ellipse.center;
  const double x = u.dot(f) / major;
  const double y = u.cross(f) / std::max(ellipse.ratio * major, kDirEps);
  return normalize_angle(std::atan2(y, x));
}

}  // namespace ovik::geom
