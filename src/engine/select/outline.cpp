#include "engine/select/outline.hpp"

#include <cmath>
#include <type_traits>
#include <variant>

#include "doc/extents.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/unknown.hpp"
#include "engine/select/extents.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::engine {

namespace {

using geom::Box2;
using geom::Vec2;

Outline outline_of_curves(const doc::EntityKind& kind, double tolerance) {
  Outline out;
  for (const doc::CurvePrimitive& c : doc::entity_curves(kind)) out.push_back(flatten_curve_primitive(c, tolerance));
  return out;
}

bool proxy_draws_block_reference(const doc::Unknown& proxy) {
  for (const doc::Entity& g : proxy.graphics)
    if (doc::kind_if<doc::Insert>(g.kind)) return true;
  return false;
}

}  // namespace

PointRun flatten_curve_primitive(const doc::CurvePrimitive& c, double tolerance) {
  PointRun run;
  std::visit(
      [&](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, doc::prim::Segment>) {
          geom::flatten_segment(p.segment, tolerance, run);
        } else if constexpr (std::is_same_v<T, doc::prim::Circle>) {
          geom::flatten_circle(geom::Circle2{p.center, std::fabs(p.radius)}, tolerance, run);
        } else if constexpr (std::is_same_v<T, doc::prim::Ellipse>) {
          geom::flatten_ellipse(geom::EllipticArc{p.center, p.major, p.ratio, p.start, p.end}, tolerance, run);
        } else if constexpr (std::is_same_v<T, doc::prim::Spline>) {
          if (geom::spline_is_valid(p.spline)) run = geom::flatten_spline(p.spline, tolerance);
        } else if constexpr (std::is_same_v<T, doc::prim::Point>) {
          run = {p.p, p.p};
        } else if constexpr (std::is_same_v<T, doc::prim::InfiniteLine>) {
          const Vec2 reach = p.dir * kInfiniteLineReach;
          run = {p.ray ? p.base : p.base - reach, p.base + reach};
        } else if constexpr (std::is_same_v<T, doc::prim::Polygon>) {
          if (!p.points.empty()) {
            run = p.points;
            run.push_back(p.points.front());
          }
        }
      },
      c);
  return run;
}

Outline extents_rectangle_outline(const Box2& box) {
  if (box_is_empty(box)) return {};
  const double x0 = box.min.x, y0 = box.min.y, x1 = box.max.x, y1 = box.max.y;
  return {PointRun{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}};
}

Outline rendered_object_outline(const doc::Drawing& d, const doc::Entity& e, double tolerance) {
  (void)tolerance;
  return extents_rectangle_outline(displayed_extents(d, e));
}

Outline entity_outline_points(const doc::Drawing& d, const doc::Entity& e, double tolerance) {
  using K = doc::KindIndex;
  switch (doc::kind_index(e.kind)) {
    case K::Text:
    case K::MText:
    case K::AttDef:
    case K::Image:
    case K::Table:
    case K::Tolerance:
      return extents_rectangle_outline(displayed_extents(d, e));
    case K::Dimension:
    case K::MLeader:
    case K::Insert:
      return rendered_object_outline(d, e, tolerance);
    case K::Unknown: {
      const auto& proxy = *doc::kind_if<doc::Unknown>(e.kind);
      if (proxy_draws_block_reference(proxy)) return rendered_object_outline(d, e, tolerance);
      if (doc::is_ole2frame(proxy.dxf_type)) {
        const auto frame = doc::ole_frame_outline(proxy.tags);
        if (!frame) return {};
        return {PointRun(frame->begin(), frame->end())};
      }
      return outline_of_curves(e.kind, tolerance);
    }
    default:
      // Hatches and multi-polygons give their boundary loops here; their pattern lines join
      // once rendering draws them.
      return outline_of_curves(e.kind, tolerance);
  }
}

double first_to_last_distance(std::span<const Vec2> points) {
  if (points.empty()) return 0.0;
  return points.front().distance(points.back());
}

}  // namespace ovik::engine
