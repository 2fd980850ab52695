#include "engine/select/pick.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "doc/entity/curves.hpp"
#include "doc/entity/loops.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/text.hpp"
#include "engine/select/extents.hpp"
#include "engine/select/outline.hpp"

namespace ovik::engine {

namespace {

using geom::Box2;
using geom::Vec2;

double outline_distance(const Outline& outline, Vec2 p) {
  double best = std::numeric_limits<double>::infinity();
  auto keep = [&](double dist) {
    if (dist < best) best = dist;  // a NaN distance is ignored
  };
  for (const PointRun& run : outline) {
    if (run.size() == 1) {
      keep(run[0].distance(p));
      continue;
    }
    for (std::size_t i = 1; i < run.size(); ++i) keep(point_segment_distance(p, run[i - 1], run[i]));
  }
  return best;
}

bool text_block_hit(const doc::Drawing& d, const doc::Dimension& dim, Vec2 p) {
  // The point is tested in the block's own coordinates.
  const Vec2 local = p - dim.insertionPoint.xy();
  const doc::Block* block = d.blocks.find(*dim.block);
  for (const doc::Entity& e : block->entities) {
    // Text laid out as MText is measured by rendering, which draws the dimension text.
    if (doc::kind_if<doc::Text>(e.kind) && displayed_extents(d, e).contains(local)) return true;
  }
  return false;
}

bool filled_loops_hit(std::span<const doc::BoundaryLoop> loops, double tolerance, Vec2 p) {
  std::size_t crossings = 0;
  for (const auto& loop : doc::loops_flatten(loops, tolerance)) {
    if (loop.size() < 3) continue;
    crossings += ray_crossings(loop, p);
  }
  return crossings % 2 == 1;
}

bool solid_hit(const doc::Entity& e, Vec2 p) {
  for (const doc::CurvePrimitive& c : doc::entity_curves(e))
    if (const auto* poly = std::get_if<doc::prim::Polygon>(&c); poly && inside_even_odd(poly->points, p)) return true;
  return false;
}

// Whether p lies on an area that counts as the object itself.
bool area_hit(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double tolerance) {
  using K = doc::KindIndex;
  const K kind = doc::kind_index(e.kind);
  switch (kind) {
    case K::Text:
    case K::MText:
    case K::AttDef:
    case K::Table:
    case K::Tolerance:
      if (displayed_extents(d, e).contains(p)) return true;
      break;
    default:
      break;
  }
  if (const auto frame = blank_text_frame(d, e); frame && blank_text_frame_contains(*frame, p)) return true;
  // The text of a multileader, and of a dimension without its block, is laid out by rendering.
  if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind); dim && dim->block && d.blocks.find(*dim->block))
    if (text_block_hit(d, *dim, p)) return true;
  if (const auto* hatch = doc::kind_if<doc::Hatch>(e.kind); hatch && hatch->solid)
    if (filled_loops_hit(hatch->loops, tolerance, p)) return true;
  if (const auto* mp = doc::kind_if<doc::MPolygon>(e.kind); mp && mp->fill && mp->solid)
    if (filled_loops_hit(mp->loops, tolerance, p)) return true;
  if (kind == K::Solid && solid_hit(e, p)) return true;
  return false;
}

}  // namespace

double point_segment_distance(Vec2 p, Vec2 a, Vec2 b) noexcept {
  const Vec2 ab = b - a;
  const double len2 = ab.dot(ab);
  double t = len2 <= 1e-18 ? 0.0 : (p - a).dot(ab) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return (a + ab * t - p).length();
}

std::size_t ray_crossings(std::span<const Vec2> polygon, Vec2 p) noexcept {
  std::size_t n = 0;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Vec2 a = polygon[j];
    const Vec2 b = polygon[i];
    if ((a.y > p.y) == (b.y > p.y)) continue;
    const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x > p.x) ++n;
  }
  return n;
}

double pick_distance(const doc::Drawing& d, const doc::Entity& e, double x, double y, double tolerance) {
  const Vec2 p{x, y};
  if (area_hit(d, e, p, tolerance)) return 0.0;
  return outline_distance(entity_outline_points(d, e, tolerance), p);
}

}  // namespace ovik::engine
