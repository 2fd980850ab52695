#include "engine/cmd/draw/chain.hpp"

#include <cmath>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"

namespace ovik::engine {

namespace {

double chain_bulge_at(std::span<const double> bulges, std::size_t i) { return i < bulges.size() ? bulges[i] : 0.0; }

// The end direction of a chain of at least two points, not replaced when degenerate.
geom::Vec2 chain_end_direction(std::span<const geom::Vec2> points, std::span<const double> bulges) {
  const std::size_t n = points.size();
  return polyline_piece_end_direction(points[n - 2], points[n - 1], chain_bulge_at(bulges, n - 2));
}

double chain_turn_angle(geom::Vec2 d, geom::Vec2 v) { return std::atan2(d.x * v.y - d.y * v.x, d.x * v.x + d.y * v.y); }

}  // namespace

geom::Vec2 polyline_piece_end_direction(geom::Vec2 p0, geom::Vec2 p1, double bulge) {
  const auto arc = geom::bulge_arc(p0, p1, bulge);
  if (!arc) return geom::vec2_normalize(p1 - p0);
  const geom::Vec2 radial = p1 - arc->arc.center;
  const geom::Vec2 along = geom::vec2_normalize(geom::Vec2{-radial.y, radial.x});
  return bulge < 0.0 ? along * -1.0 : along;
}

geom::Vec2 polyline_end_tangent(std::span<const geom::Vec2> points, std::span<const double> bulges) {
  if (points.size() < 2) return {1.0, 0.0};
  const geom::Vec2 d = chain_end_direction(points, bulges);
  return d.x == 0.0 && d.y == 0.0 ? geom::Vec2{1.0, 0.0} : d;
}

double tangent_arc_bulge(std::span<const geom::BulgeVertex> vertices, geom::Vec2 point) {
  geom::Vec2 d{1.0, 0.0};
  const std::size_t n = vertices.size();
  if (n >= 2) d = polyline_piece_end_direction(vertices[n - 2].p, vertices[n - 1].p, vertices[n - 2].bulge);
  return std::tan(chain_turn_angle(d, point - vertices[n - 1].p) / 2.0);
}

std::optional<Prompt> arc_chain_prompt(const ChainInputState& state, std::span<const geom::Vec2> points,
                                       std::string_view prefix) {
  if (points.empty() || !state.arc_mode) return std::nullopt;
  Prompt prompt(std::string(prefix) + "Specify endpoint of arc", PromptAccepts{.point = true, .enter = true});
  prompt = std::move(prompt).with_keywords(
      {"Angle", "CEnter", "CLose", "Direction", "Line", "Radius", "Second pt", "Undo"});
  prompt.base_point = points.back();
  return prompt;
}

std::vector<TransientItem> polyline_rubber_preview(const ChainInputState& state, std::span<const geom::Vec2> points,
                                                   std::span<const double> bulges, geom::Vec2 cursor, bool closed) {
  if (points.empty()) return {};
  doc::LwPolyline pline;
  pline.closed = closed;
  for (std::size_t i = 0; i < points.size(); ++i) pline.vertices.push_back({points[i], chain_bulge_at(bulges, i)});
  if (state.arc_step) {
    const auto segment =
        pline_arc_from_point(*state.arc_step, points.back(), polyline_end_tangent(points, bulges), cursor);
    if (segment) {
      pline.vertices.back().bulge = segment->bulge;
      pline.vertices.push_back({segment->end});
    }
  } else if (state.arc_mode) {
    const double theta = chain_turn_angle(polyline_end_tangent(points, bulges), cursor - points.back());
    const double bulge = std::tan(theta / 2.0);
    // Straight behind the last point no arc leaves tangentially.
    if (std::fabs(theta) < 3.141591653589793 && std::isfinite(bulge)) {
      pline.vertices.back().bulge = bulge;
      pline.vertices.push_back({cursor});
    }
  } else {
    pline.vertices.back().bulge = 0.0;
    pline.vertices.push_back({cursor});
  }
  return {doc::make_kind(std::move(pline))};
}

}  // namespace ovik::engine
