#include "engine/cmd/draw/tangent_target.hpp"

#include <cmath>
#include <limits>

#include "doc/kinds/curves.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

std::optional<geom::TangentTarget> nearest_polyline_segment(const doc::LwPolyline& pl, geom::Vec2 pick) {
  const geom::BulgePolyline poly{pl.vertices, pl.closed};
  std::optional<geom::TangentTarget> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const geom::PolylineSegment& seg : geom::polyline_segments(poly)) {
    geom::TangentTarget target;
    double distance = 0.0;
    if (const auto* line = std::get_if<geom::LineSegment>(&seg)) {
      distance = geom::closest_point_on_segment(line->start, line->end, pick).distance(pick);
      target = geom::TangentLine{line->start, line->end};
    } else {
      const geom::CircularArc& arc = std::get<geom::ArcSegment>(seg).arc;
      distance = geom::nearest_point_on_arc(arc, pick).distance(pick);
      target = geom::TangentCircle{arc.center, std::fabs(arc.radius)};
    }
    // A later segment wins only when strictly nearer.
    if (!best || distance < best_distance) {
      best = target;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

std::optional<geom::TangentTarget> tangent_target_of(const doc::EntityKind& kind, geom::Vec2 pick) {
  if (const auto* line = doc::kind_if<doc::Line>(kind)) {
    const geom::Vec2 a = line->a.xy();
    const geom::Vec2 b = line->b.xy();
    if (!(a.distance(b) > 1e-9)) return std::nullopt;
    return geom::TangentLine{a, b};
  }
  if (const auto* circle = doc::kind_if<doc::Circle>(kind)) {
    return geom::TangentCircle{circle->center.xy(), std::fabs(circle->radius)};
  }
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) {
    return geom::TangentCircle{arc->center.xy(), std::fabs(arc->radius)};
  }
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind)) return nearest_polyline_segment(*pl, pick);
  if (const auto* ray = doc::kind_if<doc::Ray>(kind)) {
    return geom::TangentLine{ray->base.xy(), ray->base.xy() + ray->dir.xy()};
  }
  if (const auto* xline = doc::kind_if<doc::XLine>(kind)) {
    return geom::TangentLine{xline->base.xy(), xline->base.xy() + xline->dir.xy()};
  }
  return std::nullopt;
}

}  // namespace ovik::engine
