#include "engine/cmd/draw/candidate_filters.hpp"

#include <cmath>

#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

bool param_in_range(double t, double start, double end) {
  return geom::arc_contains_angle(geom::CircularArc{{}, 1.0, geom::normalize_angle(start), geom::normalize_angle(end)},
                                  t);
}

}  // namespace

void circle_normal_segments(std::span<const geom::Vec2> points, geom::Vec2 centre, double radius,
                            std::vector<std::pair<geom::Vec2, geom::Vec2>>& out) {
  for (const geom::Vec2 p : points) {
    const geom::Vec2 v = p - centre;
    const double len = v.length();
    const geom::Vec2 u = len > 1e-9 ? v / len : geom::Vec2{};
    out.emplace_back(p, centre + u * radius);
    out.emplace_back(p, centre - u * radius);
  }
}

std::vector<geom::Vec2> ellipse_points_in_range(std::span<const geom::Vec2> directions,
                                                const geom::EllipticArc& arc) {
  std::vector<geom::Vec2> out;
  for (const geom::Vec2 d : directions) {
    const double a = std::atan2(d.y, d.x);
    if (!std::isfinite(a)) continue;
    const double t = geom::normalize_angle(a);
    if (param_in_range(t, arc.start_param, arc.end_param)) out.push_back(geom::ellipse_point(arc, t));
  }
  return out;
}

bool any_point_outside_ellipse_range(std::span<const geom::Vec2> points, const geom::EllipticArc& ellipse,
                                     double start_param, double end_param) {
  if (!(ellipse.major_axis.length() > 1e-9)) return false;
  for (const geom::Vec2 p : points) {
    if (!p.is_finite()) continue;
    const double t = geom::ellipse_param_of_point(ellipse, p);
    if (std::isfinite(t) && !param_in_range(t, start_param, end_param)) return true;
  }
  return false;
}

}  // namespace ovik::engine
