// Deferred tangent and perpendicular picks: the feet and tangent points a command needs once
// the other end of its line is known, the lines that satisfy two such picks at once, and the
// nearest object direction under a cursor.

#include <cmath>
#include <limits>
#include <variant>

#include "engine/snap/snap.hpp"
#include "engine/spatial/index.hpp"
#include "geom/ellipse.hpp"
#include "geom/ellipse_search.hpp"
#include "geom/spline_nearest.hpp"

namespace ovik::engine {

namespace {

using geom::Vec2;
namespace prim = doc::prim;
using Segments = std::vector<std::pair<Vec2, Vec2>>;

constexpr std::size_t kDirectionCurveLimit = 2000;

struct CircularPick {
  Vec2 c;
  double r = 0.0;
};

std::optional<CircularPick> circular_of(const DeferredCurve& curve) {
  if (const auto* c = std::get_if<SnapCircle>(&curve)) return CircularPick{{c->cx, c->cy}, c->radius};
  if (const auto* a = std::get_if<SnapArc>(&curve)) return CircularPick{{a->cx, a->cy}, a->radius};
  return std::nullopt;
}

struct LinePick {
  Vec2 s, e;
  std::optional<Vec2> u;  // unit direction when the line is longer than 1e-9
};

std::optional<LinePick> line_of(const DeferredCurve& curve) {
  const auto* l = std::get_if<SnapLine>(&curve);
  if (!l) return std::nullopt;
  LinePick out{{l->x1, l->y1}, {l->x2, l->y2}, std::nullopt};
  const Vec2 d = out.e - out.s;
  const double len = d.length();
  if (len > 1e-9) {
    const Vec2 u = d / len;
    if (u.is_finite()) out.u = u;
  }
  return out;
}

bool is_tangent(const DeferredPick& p) { return p.mode == kSnapTangent; }
bool is_perpendicular(const DeferredPick& p) { return p.mode == kSnapPerpendicular; }

geom::EllipticArc deferred_elliptic(const prim::Ellipse& e) { return {e.center, e.major, e.ratio, e.start, e.end}; }

// The counter-clockwise tangent at p of a circle about c.
Vec2 ccw_tangent(Vec2 p, Vec2 c) noexcept { return {-(p.y - c.y), p.x - c.x}; }

}  // namespace

bool point_on_arc_sweep(const DeferredCurve& curve, Vec2 p) {
  const auto* a = std::get_if<SnapArc>(&curve);
  if (!a) return true;
  if (std::fabs(a->start_angle - a->end_angle) < 1e-12) return true;
  const double start = geom::normalize_angle(a->start_angle);
  const double sweep = snap_sweep(start, geom::normalize_angle(a->end_angle));
  return angle_on_sweep(geom::vec2_angle(p - Vec2{a->cx, a->cy}), start, sweep);
}

std::vector<Vec2> perpendicular_feet(const DeferredCurve& curve, Vec2 b, Vec2 q) {
  if (const auto l = line_of(curve)) {
    if (!l->u) return {};
    return {snap_line_foot(l->s, l->e, b, false)};
  }
  const CircularPick c = *circular_of(curve);
  const auto u = snap_unit_towards(c.c, b);
  if (!u) {
    const double r = std::fabs(c.r);
    const auto toward_q = snap_unit_towards(c.c, q);
    return {toward_q ? c.c + *toward_q * r : Vec2{c.c.x + r, c.c.y}};
  }
  std::vector<Vec2> out{c.c + *u * c.r, c.c - *u * c.r};
  std::erase_if(out, [&](Vec2 p) { return !point_on_arc_sweep(curve, p); });
  return out;
}

std::vector<Vec2> deferred_tangent_points(const DeferredCurve& curve, Vec2 b) {
  const auto c = circular_of(curve);
  if (!c) return {};
  std::vector<Vec2> out = geom::tangent_points_from_point(geom::Circle2{c->c, std::fabs(c->r)}, b);
  std::erase_if(out, [&](Vec2 p) { return !point_on_arc_sweep(curve, p); });
  return out;
}

std::optional<Segments> lines_from_deferred_picks(const DeferredPick& a, const DeferredPick& b) {
  const auto ca = circular_of(a.curve), cb = circular_of(b.curve);
  const auto la = line_of(a.curve), lb = line_of(b.curve);
  Segments out;
  if (is_tangent(a) && la) return std::nullopt;
  if (is_perpendicular(a) && ca && is_perpendicular(b) && cb) {
    if (const auto w = snap_unit_towards(ca->c, cb->c)) {
      for (const double sa : {1.0, -1.0})
        for (const double sb : {1.0, -1.0}) out.push_back({ca->c + *w * (sa * ca->r), cb->c + *w * (sb * cb->r)});
    }
  } else if (is_perpendicular(a) && ca && is_perpendicular(b) && lb) {
    if (lb->u) {
      const Vec2 f = snap_line_foot(lb->s, lb->e, ca->c, false);
      const Vec2 g = snap_unit_towards(ca->c, f).value_or(Vec2{-lb->u->y, lb->u->x});
      out.push_back({ca->c + g * ca->r, f});
      out.push_back({ca->c - g * ca->r, f});
    }
  } else if (is_perpendicular(a) && la && is_perpendicular(b) && lb) {
    if (la->u && lb->u && std::fabs(la->u->x * lb->u->y - la->u->y * lb->u->x) <= 1e-9) {
      const Vec2 e = snap_line_foot(la->s, la->e, a.pick, false);
      out.push_back({e, snap_line_foot(lb->s, lb->e, e, false)});
    }
  } else if (is_tangent(a) && ca && is_tangent(b) && cb) {
    for (const auto& [p, q] :
         geom::circle_common_tangents(geom::Circle2{ca->c, std::fabs(ca->r)}, geom::Circle2{cb->c, std::fabs(cb->r)})) {
      if (p.is_finite() && q.is_finite() && (p - q).length() > 1e-9) out.push_back({p, q});
    }
  } else if (is_tangent(a) && ca && is_perpendicular(b) && cb) {
    for (const Vec2& t : geom::tangent_points_from_point(geom::Circle2{ca->c, std::fabs(ca->r)}, cb->c)) {
      const Vec2 v = snap_unit_towards(cb->c, t).value_or(Vec2{});
      out.push_back({t, cb->c + v * cb->r});
      out.push_back({t, cb->c - v * cb->r});
    }
  } else if (is_tangent(a) && ca && is_perpendicular(b) && lb) {
    if (lb->u) {
      for (const double sign : {1.0, -1.0}) {
        const Vec2 touch = ca->c + *lb->u * (sign * ca->r);
        out.push_back({touch, snap_line_foot(lb->s, lb->e, touch, false)});
      }
    }
  } else {
    return std::nullopt;
  }
  std::erase_if(out, [&](const std::pair<Vec2, Vec2>& s) {
    return !point_on_arc_sweep(a.curve, s.first) || !point_on_arc_sweep(b.curve, s.second);
  });
  return out;
}

std::optional<Segments> lines_between_deferred_picks(const DeferredPick& a, const DeferredPick& b) {
  if (auto r = lines_from_deferred_picks(a, b)) return r;
  auto swapped = lines_from_deferred_picks(b, a);
  if (!swapped) return std::nullopt;
  for (auto& s : *swapped) std::swap(s.first, s.second);
  return swapped;
}

std::optional<PointDirection> nearest_object_direction(const doc::Drawing& d, const doc::SpaceRef& space,
                                                       Vec2 cursor, double radius,
                                                       std::span<const std::string> skip_layers,
                                                       std::optional<doc::Handle> skip) {
  const std::shared_ptr<const SpatialIndex> index = spatial_index_for_space(d, space);
  SnapGatherRequest request;
  request.drawing = &d;
  request.space = space;
  request.index = index.get();
  request.cursor = cursor;
  request.aperture = radius;
  request.excluded_layers = skip_layers;
  request.skip = skip;
  const std::optional<SnapGeometry> g = gather_snap_geometry(request);
  if (!g || g->curves.empty()) return std::nullopt;

  std::optional<PointDirection> best;
  double best_d = std::numeric_limits<double>::infinity();
  auto consider = [&](Vec2 p, Vec2 dir) {
    if (!p.is_finite() || !dir.is_finite() || !(dir.length() > 1e-12)) return;
    const double dist = (p - cursor).length();
    if (!(dist <= radius) || !(dist < best_d)) return;
    best_d = dist;
    best = PointDirection{p, dir / dir.length()};
  };
  const std::size_t n = std::min(g->curves.size(), kDirectionCurveLimit);
  for (std::size_t i = 0; i < n; ++i) {
    const SnapCurve& curve = g->curves[i];
    if (const auto* l = std::get_if<prim::InfiniteLine>(&curve)) {
      const double len = l->dir.length();
      if (!(len > 1e-12)) continue;
      const Vec2 u = l->dir / len;
      double t = (cursor - l->base).dot(u);
      if (l->ray && t < 0) t = 0;
      consider(l->base + u * t, u);
      continue;
    }
    if (const auto* c = std::get_if<prim::Circle>(&curve)) {
      const Vec2 u = snap_unit_towards(c->center, cursor).value_or(Vec2{1.0, 0.0});
      const Vec2 p = c->center + u * c->radius;
      consider(p, ccw_tangent(p, c->center));
      continue;
    }
    if (const auto* e = std::get_if<prim::Ellipse>(&curve)) {
      if (const auto t = geom::ellipse_nearest_param(deferred_elliptic(*e), cursor)) {
        consider(geom::ellipse_point(deferred_elliptic(*e), *t), geom::ellipse_derivative(deferred_elliptic(*e), *t));
        continue;
      }
    } else if (const auto* s = std::get_if<prim::Spline>(&curve)) {
      if (const auto t = geom::spline_nearest_param(s->spline, cursor)) {
        const geom::SplineDomain dom = geom::spline_domain(s->spline);
        consider(geom::spline_point_clamped(s->spline, *t, dom.lo, dom.hi), geom::spline_derivative_finite(s->spline, *t));
        continue;
      }
    }
    for (const geom::PolylineSegment& seg : curve_segments(curve)) {
      if (const auto* a = std::get_if<geom::ArcSegment>(&seg)) {
        const geom::CircularArc arc = snap_full_if_closed(a->arc);
        const Vec2 p = geom::nearest_point_on_arc(arc, cursor);
        consider(p, ccw_tangent(p, arc.center));
      } else {
        const auto& line = std::get<geom::LineSegment>(seg);
        consider(snap_line_foot(line.start, line.end, cursor, true), line.end - line.start);
      }
    }
  }
  return best;
}

}  // namespace ovik::engine
