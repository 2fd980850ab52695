#include "engine/cmd/draw/arc_construct.hpp"

#include <algorithm>
#include <cmath>

namespace ovik::engine {

namespace {

geom::Vec2 arc_point_at(const ArcGeom& arc, double angle) noexcept {
  return arc.center + geom::Vec2{std::cos(angle), std::sin(angle)} * arc.radius;
}

// The arc about c from angle a to angle b (counter-clockwise), both normalised.
ArcGeom arc_about(geom::Vec2 c, double radius, double a, double b) noexcept {
  return ArcGeom{c, radius, geom::normalize_angle(a), geom::normalize_angle(b)};
}

// Counter-clockwise about c from the direction of p to the direction of q.
ArcGeom arc_about_between(geom::Vec2 c, double radius, geom::Vec2 p, geom::Vec2 q) noexcept {
  return arc_about(c, radius, geom::vec2_angle(p - c), geom::vec2_angle(q - c));
}

}  // namespace

bool arc_is_storable(const ArcGeom& arc) noexcept {
  if (!arc.center.is_finite() || !std::isfinite(arc.radius) || !(arc.radius > 1e-12)) return false;
  if (!std::isfinite(arc.start_angle) || !std::isfinite(arc.end_angle)) return false;
  const double sweep = geom::normalize_angle(arc.end_angle - arc.start_angle);
  return sweep > 1e-9 && sweep < geom::kTwoPi - 1e-9;
}

std::optional<ArcGeom> arc_start_centre_angle(geom::Vec2 s, geom::Vec2 c, double angle) noexcept {
  if (!std::isfinite(angle) || std::fabs(angle) < 1e-12) return std::nullopt;
  const double r = s.distance(c);
  if (!(r > 1e-9)) return std::nullopt;
  const double clamped = std::clamp(angle, -geom::kTwoPi, geom::kTwoPi);
  // A whole turn would store an arc whose start meets its end, which reads back as a circle.
  if (std::fabs(clamped) >= geom::kTwoPi - 1e-9) return std::nullopt;
  const double a = geom::vec2_angle(s - c);
  return clamped > 0.0 ? arc_about(c, r, a, a + clamped) : arc_about(c, r, a + clamped, a);
}

std::optional<double> included_angle_of_chord(double chord, double r) noexcept {
  if (!std::isfinite(chord) || std::fabs(chord) < 1e-12 || !(r > 1e-9) || std::fabs(chord) > 2.0 * r + 1e-9) {
    return std::nullopt;
  }
  const double minor = 2.0 * std::asin(std::min(std::fabs(chord) / (2.0 * r), 1.0));
  return chord > 0.0 ? minor : geom::kTwoPi - minor;
}

std::optional<ArcGeom> arc_start_centre_chord(geom::Vec2 s, geom::Vec2 c, double chord) noexcept {
  const auto angle = included_angle_of_chord(chord, s.distance(c));
  if (!angle) return std::nullopt;
  return arc_start_centre_angle(s, c, *angle);
}

std::optional<ArcGeom> arc_start_end_angle(geom::Vec2 s, geom::Vec2 e, double angle) noexcept {
  const double mag = std::fabs(angle);
  if (!std::isfinite(angle) || mag < 1e-9 || mag >= geom::kTwoPi - 1e-9) return std::nullopt;
  const double chord = s.distance(e);
  if (!(chord > 1e-9)) return std::nullopt;
  const double radius = chord / (2.0 * std::sin(mag / 2.0));
  const geom::Vec2 u = (e - s) / chord;
  const geom::Vec2 centre = (s + e) * 0.5 + u.perp() * (chord / (2.0 * std::tan(angle / 2.0)));
  return angle > 0.0 ? arc_about_between(centre, radius, s, e) : arc_about_between(centre, radius, e, s);
}

std::optional<ArcGeom> arc_start_tangent_end(geom::Vec2 s, geom::Vec2 direction, geom::Vec2 e) noexcept {
  const double len = direction.length();
  const geom::Vec2 d = e - s;
  const double chord = d.length();
  if (!(len > 1e-9) || !(chord > 1e-9)) return std::nullopt;
  const geom::Vec2 t = direction / len;
  const double c = t.cross(d);
  if (!(std::fabs(2.0 * c) >= std::max(chord, 1.0) * 1e-12)) return std::nullopt;
  const double radius = chord * chord / (2.0 * c);
  const geom::Vec2 centre = s + t.perp() * radius;
  return radius > 0.0 ? arc_about_between(centre, radius, s, e) : arc_about_between(centre, -radius, e, s);
}

std::optional<ArcGeom> arc_start_end_radius(geom::Vec2 s, geom::Vec2 e, double radius) noexcept {
  const double chord = s.distance(e);
  if (!std::isfinite(radius) || !(chord >= 1e-9) || std::fabs(radius) < chord / 2.0 - 1e-9) return std::nullopt;
  const double h = std::sqrt(std::max(radius * radius - chord * chord / 4.0, 0.0));
  const geom::Vec2 left = ((e - s) / chord).perp();
  const geom::Vec2 centre = (s + e) * 0.5 + left * (radius > 0.0 ? h : -h);
  return arc_about_between(centre, std::fabs(radius), s, e);
}

std::optional<BulgeStep> arc_to_bulge(const ArcGeom& arc, geom::Vec2 s) noexcept {
  const double sweep = geom::ccw_sweep(arc.start_angle, arc.end_angle);
  if (!(sweep >= 1e-9 && sweep < geom::kTwoPi - 1e-9)) return std::nullopt;
  const double tolerance = std::max(arc.radius, 1.0) * 1e-6;
  const geom::Vec2 from = arc_point_at(arc, arc.start_angle);
  const geom::Vec2 to = arc_point_at(arc, arc.end_angle);
  if (from.distance(s) <= tolerance) return BulgeStep{to, std::tan(sweep / 4.0)};
  if (to.distance(s) <= tolerance) return BulgeStep{from, -std::tan(sweep / 4.0)};
  return std::nullopt;
}

}  // namespace ovik::engine
