#include "geom/vec.hpp"

namespace ovik::geom {

namespace {

// The midpoint of lo <= hi: with both of one sign their difference cannot overflow, and with
// opposite signs neither half can.
double midpoint(double lo, double hi) noexcept {
  if ((lo >= 0.0) == (hi >= 0.0)) return lo + (hi - lo) / 2.0;
  return lo / 2.0 + hi / 2.0;
}

}  // namespace

Vec2 box_center(const Box2& box) noexcept {
  if (box.min.x > box.max.x || box.min.y > box.max.y) return {0.0, 0.0};
  return {midpoint(box.min.x, box.max.x), midpoint(box.min.y, box.max.y)};
}

double normalize_angle(double angle) noexcept {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  if (r >= kTwoPi) r = 0.0;
  return r;
}

Vec2 vec2_normalize(Vec2 v) noexcept {
  const double len = v.length();
  return len > kDirEps ? v / len : Vec2{};
}

bool within_distance(Vec2 p, Vec2 q, double tolerance) noexcept {
  if (std::isnan(tolerance) || std::isinf(tolerance) || tolerance < 0.0) return false;
  return (p - q).length() <= tolerance;  // a NaN distance compares false
}

Vec2 segment_direction(Vec2 p0, Vec2 p1) noexcept {
  const Vec2 d = p1 - p0;
  const double len = d.length();
  return len > kDirEps ? d / len : Vec2{};
}

Vec2 closest_point_on_segment(Vec2 p0, Vec2 p1, Vec2 q) noexcept {
  const Vec2 d = p1 - p0;
  const double s = d.dot(d);
  double t = s <= 1e-18 ? 0.0 : (q - p0).dot(d) / s;
  t = std::clamp(t, 0.0, 1.0);
  return p0 + d * t;
}

double distance_to_segment(Vec2 p0, Vec2 p1, Vec2 q) noexcept {
  return (closest_point_on_segment(p0, p1, q) - q).length();
}

std::pair<Vec2, Vec2> offset_segment(Vec2 p0, Vec2 p1, double distance) noexcept {
  const Vec2 d = p1 - p0;
  const double len = d.length();
  const Vec2 n = len > kDirEps ? Vec2{-d.y, d.x} / len : Vec2{};
  return {p0 + n * distance, p1 + n * distance};
}

Vec2 mirror_point(Vec2 q, Vec2 p0, Vec2 p1) noexcept {
  const Vec2 u = segment_direction(p0, p1);
  if (u.x == 0.0 && u.y == 0.0) return q;
  const Vec2 foot = p0 + u * (q - p0).dot(u);
  return foot * 2.0 - q;
}

Affine2 rotation_about(Vec2 centre, double angle) noexcept {
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  return {cs, sn, -sn, cs, centre.x * (1.0 - cs) + centre.y * sn, centre.y * (1.0 - cs) - centre.x * sn};
}

Affine2 scale_about(Vec2 centre, double factor) noexcept {
  return {factor, 0.0, 0.0, factor, centre.x * (1.0 - factor), centre.y * (1.0 - factor)};
}

Affine2 mirror_about_line(Vec2 p0, Vec2 p1) noexcept {
  const Vec2 u = segment_direction(p0, p1);
  if (u.x == 0.0 && u.y == 0.0) return Affine2::identity();
  const double h = u.x * u.x - u.y * u.y;
  const double g = 2.0 * u.x * u.y;
  return {h, g, g, -h, p0.x * (1.0 - h) - p0.y * g, p0.y * (1.0 + h) - p0.x * g};
}

Affine2 affine_mul(const Affine2& F, const Affine2& S) noexcept {
  return {
      S.a * F.a + S.c * F.b,
      S.b * F.a + S.d * F.b,
      S.a * F.c + S.c * F.d,
      S.b * F.c + S.d * F.d,
      S.a * F.e + S.c * F.f + S.e,
      S.b * F.e + S.d * F.f + S.f,
  };
}

ConformalScale conformal_scale(const Affine2& m) noexcept {
  const double l1 = std::hypot(m.a, m.b);
  const double l2 = std::hypot(m.c, m.d);
  const double big = std::isnan(l2) ? l1 : std::max(l1, l2);
  const bool similar = std::fabs(l1 - l2) <= 1e-9 * big &&
                       std::fabs(m.a * m.c + m.b * m.d) <= big * (1e-9 * big) && l1 > 0.0;
  return {similar, l1};
}

Vec3 normalize3(Vec3 v) noexcept {
  const double len = v.length();
  return len > kDirEps ? v * (1.0 / len) : Vec3{};
}

Mat4 ocs_axes(Vec3 normal) noexcept {
  const Mat4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const Vec3 n = normalize3(normal);
  if ((n.x == 0.0 && n.y == 0.0 && n.z == 0.0) ||
      (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0.0))
    return identity;
  constexpr double kArbitraryAxis = 1.0 / 64.0;
  Vec3 ax = (std::fabs(n.x) < kArbitraryAxis && std::fabs(n.y) < kArbitraryAxis) ? Vec3{n.z, 0.0, -n.x}
                                                                                  : Vec3{-n.y, n.x, 0.0};
  ax = normalize3(ax);
  const Vec3 ay = normalize3(n.cross(ax));
  return {ax.x, ay.x, n.x, 0, ax.y, ay.y, n.y, 0, ax.z, ay.z, n.z, 0, 0, 0, 0, 1};
}

}  // namespace ovik::geom
