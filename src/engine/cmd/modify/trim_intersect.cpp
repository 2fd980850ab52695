#include "engine/cmd/modify/trim_intersect.hpp"

#include "geom/ellipse_search.hpp"

namespace ovik::engine {

std::vector<geom::Vec2> ellipse_edge_intersections(const geom::PolylineSegment& edge, const geom::EllipticArc& ellipse) {
  std::vector<geom::Vec2> out;
  if (const auto* line = std::get_if<geom::LineSegment>(&edge)) {
    for (const geom::LineHit& hit : geom::intersect_segment_ellipse(line->start, line->end, ellipse))
      out.push_back(hit.point);
    return out;
  }
  const geom::CircularArc& arc = std::get<geom::ArcSegment>(edge).arc;
  // The arc as an ellipse of ratio 1 whose parameter is the angle.
  const geom::EllipticArc round{arc.center, {std::fabs(arc.radius), 0.0}, 1.0, arc.start_angle,
                                arc.start_angle + geom::ccw_sweep(arc.start_angle, arc.end_angle)};
  return geom::intersect_ellipses(ellipse, round);
}

}  // namespace ovik::engine
