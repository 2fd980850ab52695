#include "engine/snap/snap.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <variant>

#include "doc/kinds/viewport.hpp"
#include "doc/visibility.hpp"
#include "engine/input/osnap_words.hpp"
#include "engine/spatial/index.hpp"
#include "geom/conic_spline.hpp"
#include "geom/ellipse.hpp"
#include "geom/ellipse_search.hpp"
#include "geom/intersect.hpp"
#include "geom/spline_intersect.hpp"
#include "geom/spline_measure.hpp"
#include "geom/spline_nearest.hpp"

namespace ovik::engine {

namespace {

using geom::Box2;
using geom::Vec2;
namespace prim = doc::prim;

constexpr std::size_t kIntersectionCurveLimit = 200;

bool snap_clip_holds(const std::optional<SnapClip>& clip, Vec2 p) noexcept {
  if (!clip) return true;
  return clip->min.x <= p.x && p.x <= clip->max.x && clip->min.y <= p.y && p.y <= clip->max.y;
}

bool snap_within(Vec2 p, Vec2 cursor, double aperture) noexcept {
  return p.is_finite() && (p - cursor).length() <= aperture;
}

geom::EllipticArc snap_elliptic(const prim::Ellipse& e) { return {e.center, e.major, e.ratio, e.start, e.end}; }

bool snap_is_simple(const SnapCurve& c) {
  return std::holds_alternative<prim::Segment>(c) || std::holds_alternative<prim::Circle>(c) ||
         std::holds_alternative<prim::InfiniteLine>(c);
}

Box2 snap_segment_box(const geom::PolylineSegment& s) {
  if (const auto* l = std::get_if<geom::LineSegment>(&s)) return Box2::of(l->start, l->end);
  return geom::arc_extents(std::get<geom::ArcSegment>(s).arc);
}

bool segment_near_box(const geom::PolylineSegment& s, const std::optional<Box2>& box) {
  if (!box) return true;
  const Box2 b = snap_segment_box(s);
  if (!b.is_valid()) return true;
  const double big = std::numeric_limits<double>::max();
  double w = b.max.x - b.min.x, h = b.max.y - b.min.y;
  if (!std::isfinite(w)) w = big;
  if (!std::isfinite(h)) h = big;
  const double g = 1e-9 * std::max({1.0, std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.max.x),
                                    std::fabs(b.max.y), w, h});
  return b.min.x - g <= box->max.x && box->min.x <= b.max.x + g && b.min.y - g <= box->max.y &&
         box->min.y <= b.max.y + g;
}

// The cursor box widened by a tiny relative margin; none when it cannot be formed.
std::optional<Box2> snap_cursor_box(Vec2 c, double aperture) {
  if (!(aperture > 0.0) || !std::isfinite(aperture) || !c.is_finite()) return std::nullopt;
  const double g = 1e-9 * std::max({std::fabs(c.x), std::fabs(c.y), aperture, 1.0});
  const Box2 b{{c.x - aperture - g, c.y - aperture - g}, {c.x + aperture + g, c.y + aperture + g}};
  if (!b.min.is_finite() || !b.max.is_finite() || !b.is_valid()) return std::nullopt;
  return b;
}

geom::PolylineSegment snap_segment_full_circle(const geom::PolylineSegment& s) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&s)) return geom::ArcSegment{snap_full_if_closed(a->arc), a->ccw};
  return s;
}

// Crossings of a segment (line or arc) with an elliptical arc.
std::vector<Vec2> snap_segment_ellipse(const geom::PolylineSegment& s, const geom::EllipticArc& e) {
  if (const auto* l = std::get_if<geom::LineSegment>(&s)) {
    std::vector<Vec2> out;
    for (const geom::LineHit& h : geom::intersect_segment_ellipse(l->start, l->end, e)) out.push_back(h.point);
    return out;
  }
  const geom::CircularArc& a = std::get<geom::ArcSegment>(s).arc;
  if (!a.center.is_finite() || !(a.radius > 1e-9) || !std::isfinite(a.radius) || !std::isfinite(a.start_angle) ||
      !std::isfinite(a.end_angle))
    return {};
  const geom::EllipticArc circle{a.center, {a.radius, 0.0}, 1.0, 0.0, geom::kTwoPi};
  std::vector<Vec2> out;
  const double sweep = snap_sweep(a.start_angle, a.end_angle);
  for (const Vec2& p : geom::intersect_ellipses(circle, e))
    if (angle_on_sweep(geom::vec2_angle(p - a.center), a.start_angle, sweep)) out.push_back(p);
  return out;
}

std::vector<Vec2> snap_segment_spline(const geom::PolylineSegment& s, const geom::Spline& sp) {
  std::vector<Vec2> out;
  if (const auto* l = std::get_if<geom::LineSegment>(&s)) {
    for (const geom::LineHit& h : geom::spline_segment_intersections(sp, l->start, l->end)) out.push_back(h.point);
    return out;
  }
  const geom::CircularArc& a = std::get<geom::ArcSegment>(s).arc;
  if (!a.center.is_finite() || !(a.radius > 1e-9) || !std::isfinite(a.start_angle) || !std::isfinite(a.end_angle))
    return {};
  double sweep = snap_sweep(a.start_angle, a.end_angle);
  if (sweep <= 1e-9) sweep = geom::kTwoPi;
  const auto arc = geom::arc_to_spline(a.center, {a.radius, 0.0}, {0.0, a.radius}, a.start_angle, sweep);
  if (!arc) return {};
  return geom::spline_spline_intersections(*arc, sp);
}

// An infinite line cut to a segment around `centre` of half-length `half`.
std::pair<Vec2, Vec2> snap_cut_line(const prim::InfiniteLine& l, Vec2 centre, double half) {
  const Vec2 foot = l.base + l.dir * (centre - l.base).dot(l.dir);
  return {foot - l.dir * half, foot + l.dir * half};
}

bool snap_line_usable(const prim::InfiniteLine& l) {
  return l.base.is_finite() && l.dir.is_finite() && l.dir.length() > 1e-9;
}

bool snap_ray_keeps(const prim::InfiniteLine& l, Vec2 p) {
  if (!l.ray) return true;
  return l.dir.dot(p - l.base) >= -1e-9 * ((p - l.base).length() + 1);
}

std::optional<std::vector<Vec2>> snap_exact_pair(const SnapCurve& a, const SnapCurve& b) {
  const auto* ea = std::get_if<prim::Ellipse>(&a);
  const auto* sa = std::get_if<prim::Spline>(&a);
  if (!ea && !sa) return std::nullopt;
  if (const auto* seg = std::get_if<prim::Segment>(&b)) {
    if (ea) return snap_segment_ellipse(seg->segment, snap_elliptic(*ea));
    return snap_segment_spline(seg->segment, sa->spline);
  }
  if (const auto* c = std::get_if<prim::Circle>(&b)) {
    if (!c->center.is_finite() || !std::isfinite(c->radius) || !(c->radius > 1e-9)) return std::vector<Vec2>{};
    if (ea) return geom::intersect_ellipses(geom::EllipticArc{c->center, {c->radius, 0.0}, 1.0, 0.0, geom::kTwoPi},
                                            snap_elliptic(*ea));
    const auto circle = geom::arc_to_spline(c->center, {c->radius, 0.0}, {0.0, c->radius}, 0.0, geom::kTwoPi);
    if (!circle) return std::vector<Vec2>{};
    return geom::spline_spline_intersections(*circle, sa->spline);
  }
  if (const auto* eb = std::get_if<prim::Ellipse>(&b)) {
    if (ea) return geom::intersect_ellipses(snap_elliptic(*ea), snap_elliptic(*eb));
    const auto es = geom::ellipse_to_spline(snap_elliptic(*eb));
    if (!es) return std::vector<Vec2>{};
    return geom::spline_spline_intersections(*es, sa->spline);
  }
  if (const auto* sb = std::get_if<prim::Spline>(&b)) {
    if (sa) return geom::spline_spline_intersections(sa->spline, sb->spline);
    const auto es = geom::ellipse_to_spline(snap_elliptic(*ea));
    if (!es) return std::vector<Vec2>{};
    return geom::spline_spline_intersections(*es, sb->spline);
  }
  if (const auto* l = std::get_if<prim::InfiniteLine>(&b)) {
    if (!snap_line_usable(*l)) return std::vector<Vec2>{};
    std::vector<Vec2> out;
    if (ea) {
      const auto [p0, p1] = snap_cut_line(*l, ea->center, 1.000000001 * ea->major.length());
      for (const geom::LineHit& h : geom::intersect_segment_ellipse(p0, p1, snap_elliptic(*ea))) out.push_back(h.point);
    } else {
      Box2 box;
      for (const Vec2& p : sa->spline.control) box.add(p);
      const Vec2 centre = box.is_valid() ? (box.min + box.max) * 0.5 : Vec2{};
      double half = 1.0;
      if (!sa->spline.control.empty())
        for (const Vec2& p : sa->spline.control) half = std::max(half, (p - sa->spline.control.front()).length());
      const auto [p0, p1] = snap_cut_line(*l, centre, half);
      for (const geom::LineHit& h : geom::spline_segment_intersections(sa->spline, p0, p1)) out.push_back(h.point);
    }
    std::erase_if(out, [&](Vec2 p) { return !snap_ray_keeps(*l, p); });
    return out;
  }
  return std::nullopt;
}

std::optional<SnapHit> map_viewport_hit(SnapHit hit, const doc::Viewport& vp, doc::Handle handle, double s,
                                        const Box2& paper) {
  const double twist = std::isfinite(vp.twist) ? vp.twist : 0.0;
  const double ct = std::cos(twist), st = std::sin(twist);
  const Vec2 centre = vp.center.xy();
  auto to_paper = [&](Vec2 m) {
    const Vec2 d = m - vp.viewCenter;
    return centre + Vec2{ct * d.x - st * d.y, st * d.x + ct * d.y} * s;
  };
  const Vec2 p = to_paper(hit.point);
  if (!p.is_finite() || p.x < paper.min.x || p.x > paper.max.x || p.y < paper.min.y || p.y > paper.max.y)
    return std::nullopt;
  hit.kind = 1;
  hit.model_point = hit.point;
  hit.viewport = handle;
  hit.viewport_scale = s;
  hit.point = p;
  if (hit.deferred) {
    DeferredPick& dp = *hit.deferred;
    bool ok = true;
    auto point = [&](double& x, double& y) {
      const Vec2 q = to_paper({x, y});
      ok = ok && q.is_finite();
      x = q.x;
      y = q.y;
    };
    auto radius = [&](double& r) {
      r *= s;
      ok = ok && r > 0.0 && std::isfinite(r);
    };
    std::visit(
        [&](auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, SnapCircle>) {
            point(c.cx, c.cy);
            radius(c.radius);
          } else if constexpr (std::is_same_v<C, SnapArc>) {
            point(c.cx, c.cy);
            radius(c.radius);
            c.start_angle += twist;
            c.end_angle += twist;
          } else {
            point(c.x1, c.y1);
            point(c.x2, c.y2);
          }
        },
        dp.curve);
    dp.pick = to_paper(dp.pick);
    ok = ok && dp.pick.is_finite();
    if (!ok) return std::nullopt;
  }
  return hit;
}

int snap_hit_class(const SnapHit& h) noexcept {
  if (h.deferred) return 1;
  return h.mode == kSnapNearest ? 2 : 0;
}

double snap_adjusted_distance(const SnapHit& h, Vec2 cursor, double aperture) noexcept {
  const double d = (h.point - cursor).length();
  return h.mode == kSnapEndpoint || h.mode == kSnapIntersection ? d - 0.15 * aperture : d;
}

// A floating viewport of a layout under the cursor.
struct ViewportUnderCursor {
  doc::Viewport data;
  doc::Handle handle;
  double scale = 0.0;
  Box2 model_window;
  Box2 paper;
};

std::vector<ViewportUnderCursor> viewports_under_cursor(const doc::Drawing& d, const doc::SpaceRef& space,
                                                        Vec2 cursor, double aperture) {
  std::vector<ViewportUnderCursor> out;
  if (space.is_model()) return out;
  const doc::EntityStore* store = doc::space_store(d, space);
  if (!store) return out;
  const Box2 reach{{cursor.x - aperture, cursor.y - aperture}, {cursor.x + aperture, cursor.y + aperture}};
  for (const doc::Entity& e : *store) {
    const auto* vp = doc::kind_if<doc::Viewport>(e.kind);
    if (!vp || !doc::entity_visible(d, e)) continue;
    // The layout's own paper viewport (id 1) shows the sheet, not model space.
    if (vp->id == 1) continue;
    if (!(vp->height > 1e-12) || !(vp->viewHeight > 1e-12) || !(vp->width > 1e-12)) continue;
    const double s = vp->height / vp->viewHeight;
    const Vec2 c = vp->center.xy();
    const Box2 paper{{c.x - vp->width / 2, c.y - vp->height / 2}, {c.x + vp->width / 2, c.y + vp->height / 2}};
    if (!paper.is_valid() || paper.max.x < reach.min.x || paper.min.x > reach.max.x || paper.max.y < reach.min.y ||
        paper.min.y > reach.max.y)
      continue;
    // The model window: the paper rectangle's corners seen in model space.
    const double twist = std::isfinite(vp->twist) ? vp->twist : 0.0;
    Box2 window;
    for (const Vec2 corner : {paper.min, paper.max, Vec2{paper.min.x, paper.max.y}, Vec2{paper.max.x, paper.min.y}}) {
      const Vec2 d0 = (corner - c) / s;
      window.add(vp->viewCenter + Vec2{std::cos(-twist) * d0.x - std::sin(-twist) * d0.y,
                                       std::sin(-twist) * d0.x + std::cos(-twist) * d0.y});
    }
    out.push_back({*vp, e.handle, s, window, paper});
  }
  return out;
}

}  // namespace

std::string_view snap_hit_label(std::uint32_t mode) noexcept {
  const std::uint32_t low = mode & 0x3FFFu;
  if (std::has_single_bit(low)) return snap_mode_name(low);
  return "Snap";
}

bool same_snap(const SnapHit& kept, const SnapHit& other) noexcept {
  if (kept.mode != other.mode || kept.deferred.has_value() != other.deferred.has_value()) return false;
  if (kept.kind != other.kind) return false;
  if (kept.kind == 1 && kept.viewport != other.viewport) return false;
  const double tol = 1e-9 * (kept.point.length() + 1);
  if (!std::isfinite(tol)) return false;
  return (kept.point - other.point).length() <= tol;
}

std::vector<SnapHit> collect_snap_hits(std::span<const SnapCandidate> candidates, Vec2 cursor, double aperture,
                                       const std::optional<SnapClip>& clip) {
  std::vector<SnapHit> out;
  for (const SnapCandidate& c : candidates) {
    if (!c.point.is_finite() || !snap_clip_holds(clip, c.point)) continue;
    const bool near = (c.point - cursor).length() <= aperture;
    const bool curve_near = c.reach && c.reach->is_finite() && (*c.reach - cursor).length() <= aperture;
    if (!near && !curve_near) continue;
    SnapHit h;
    h.point = c.point;
    h.mode = c.mode;
    h.label = std::string(snap_hit_label(c.mode));
    out.push_back(std::move(h));
  }
  return out;
}

std::vector<SnapHit> rank_snap_hits(std::vector<SnapHit> hits, Vec2 cursor, double aperture) {
  std::stable_sort(hits.begin(), hits.end(), [&](const SnapHit& a, const SnapHit& b) {
    const int ca = snap_hit_class(a), cb = snap_hit_class(b);
    if (ca != cb) return ca < cb;
    const double da = snap_adjusted_distance(a, cursor, aperture);
    const double db = snap_adjusted_distance(b, cursor, aperture);
    return std::strong_order(da, db) < 0;
  });
  std::vector<SnapHit> out;
  for (SnapHit& h : hits) {
    bool repeat = false;
    for (const SnapHit& k : out)
      if (same_snap(k, h)) {
        repeat = true;
        break;
      }
    if (!repeat) out.push_back(std::move(h));
  }
  return out;
}

std::vector<geom::PolylineSegment> curve_segments(const SnapCurve& curve) {
  std::vector<geom::PolylineSegment> out;
  auto chain = [&](const std::vector<Vec2>& pts) {
    for (std::size_t i = 1; i < pts.size(); ++i) out.push_back(geom::LineSegment{pts[i - 1], pts[i]});
  };
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, prim::Segment>) {
          out.push_back(c.segment);
        } else if constexpr (std::is_same_v<C, prim::Circle>) {
          out.push_back(geom::ArcSegment{geom::CircularArc{c.center, std::fabs(c.radius), 0.0, 0.0}, true});
        } else if constexpr (std::is_same_v<C, prim::Ellipse>) {
          std::vector<Vec2> pts;
          geom::flatten_ellipse(snap_elliptic(c), 0.001 * c.major.length(), pts);
          chain(pts);
        } else if constexpr (std::is_same_v<C, prim::Spline>) {
          chain(geom::flatten_spline(c.spline, 0.001));
        } else if constexpr (std::is_same_v<C, prim::InfiniteLine>) {
          out.push_back(geom::LineSegment{c.base - c.dir * 1e7, c.base + c.dir * 1e7});
        } else if constexpr (std::is_same_v<C, prim::Polygon>) {
          const std::size_t n = c.points.size();
          for (std::size_t i = 0; i < n; ++i) out.push_back(geom::LineSegment{c.points[i], c.points[(i + 1) % n]});
        }
      },
      curve);
  return out;
}

std::optional<std::vector<Vec2>> intersect_snap_curves(const SnapCurve& a, const SnapCurve& b) {
  if (auto r = snap_exact_pair(a, b)) return r;
  return snap_exact_pair(b, a);
}

void append_intersection_candidates(std::span<const SnapCurve> curves, Vec2 cursor, double aperture,
                                    std::uint32_t modes, std::vector<SnapCandidate>& out) {
  const bool apparent = (modes & kSnapApparentIntersection) != 0;
  const std::uint32_t real_mode = (modes & kSnapIntersection) != 0 ? kSnapIntersection : kSnapApparentIntersection;
  const std::size_t n = std::min(curves.size(), kIntersectionCurveLimit);
  const std::optional<Box2> box = snap_cursor_box(cursor, aperture);
  std::vector<std::vector<geom::PolylineSegment>> lists(n);
  for (std::size_t i = 0; i < n; ++i) {
    lists[i] = curve_segments(curves[i]);
    if (apparent && snap_is_simple(curves[i])) continue;
    if (!apparent && !box) continue;
    std::erase_if(lists[i], [&](const geom::PolylineSegment& s) { return !segment_near_box(s, box); });
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const bool apparent_pair = apparent && snap_is_simple(curves[i]) && snap_is_simple(curves[j]);
      std::vector<Vec2> real, extended;
      for (const geom::PolylineSegment& s0 : lists[i]) {
        const geom::PolylineSegment s = snap_segment_full_circle(s0);
        for (const geom::PolylineSegment& t0 : lists[j]) {
          const geom::PolylineSegment t = snap_segment_full_circle(t0);
          for (const Vec2& p : geom::intersect_curve_pair(s, t, false))
            if ((p - cursor).length() <= aperture) real.push_back(p);
          if (apparent_pair) {
            for (const Vec2& p : geom::intersect_curve_pair(s, t, true))
              if (snap_within(p, cursor, aperture)) extended.push_back(p);
          }
        }
      }
      if (!real.empty()) {
        if (auto exact = intersect_snap_curves(curves[i], curves[j])) {
          real.clear();
          for (const Vec2& p : *exact)
            if (snap_within(p, cursor, aperture)) real.push_back(p);
        }
      }
      for (const Vec2& p : real) out.push_back({real_mode, p, std::nullopt});
      for (const Vec2& p : extended) out.push_back({kSnapApparentIntersection, p, std::nullopt});
    }
  }
}

void append_perpendicular_tangent_candidates(std::span<const SnapCurve> curves, Vec2 b, std::uint32_t modes,
                                             std::vector<SnapCandidate>& out) {
  const bool perp = (modes & kSnapPerpendicular) != 0;
  const bool tan = (modes & kSnapTangent) != 0;
  auto add = [&](std::uint32_t mode, const std::vector<Vec2>& pts) {
    for (const Vec2& p : pts) out.push_back({mode, p, std::nullopt});
  };
  for (const SnapCurve& curve : curves) {
    if (const auto* seg = std::get_if<prim::Segment>(&curve)) {
      if (const auto* l = std::get_if<geom::LineSegment>(&seg->segment)) {
        if (perp) out.push_back({kSnapPerpendicular, snap_line_foot(l->start, l->end, b, false), std::nullopt});
      } else {
        const geom::CircularArc& a = std::get<geom::ArcSegment>(seg->segment).arc;
        const DeferredCurve dc = SnapArc{a.center.x, a.center.y, a.radius, a.start_angle, a.end_angle};
        if (perp) add(kSnapPerpendicular, perpendicular_feet(dc, b, b));
        if (tan) add(kSnapTangent, deferred_tangent_points(dc, b));
      }
    } else if (const auto* c = std::get_if<prim::Circle>(&curve)) {
      if (perp) {
        const Vec2 u = snap_unit_towards(c->center, b).value_or(Vec2{1.0, 0.0});
        out.push_back({kSnapPerpendicular, c->center + u * c->radius, std::nullopt});
      }
      if (tan) add(kSnapTangent, geom::tangent_points_from_point(geom::Circle2{c->center, c->radius}, b));
    } else if (const auto* e = std::get_if<prim::Ellipse>(&curve)) {
      if (perp) add(kSnapPerpendicular, ellipse_perpendicular_feet(*e, b));
      if (tan) add(kSnapTangent, ellipse_tangent_points(*e, b));
    } else if (const auto* s = std::get_if<prim::Spline>(&curve)) {
      if (perp) add(kSnapPerpendicular, spline_perpendicular_feet(s->spline, b));
      if (tan) add(kSnapTangent, spline_tangent_points(s->spline, b));
    } else if (const auto* l = std::get_if<prim::InfiniteLine>(&curve)) {
      if (perp) {
        const double len = l->dir.length();
        const Vec2 u = len > 0.0 ? l->dir / len : l->dir;
        out.push_back({kSnapPerpendicular, l->base + u * (b - l->base).dot(u), std::nullopt});
      }
    }
  }
}

void append_deferred_hits(std::span<const SnapCurve> curves, Vec2 cursor, double aperture, std::uint32_t modes,
                          const std::optional<SnapClip>& clip, std::vector<SnapHit>& out) {
  for (const SnapCurve& curve : curves) {
    std::optional<std::pair<Vec2, DeferredCurve>> at;
    bool circular = false;
    if (const auto* seg = std::get_if<prim::Segment>(&curve)) {
      if (const auto* l = std::get_if<geom::LineSegment>(&seg->segment)) {
        at = {snap_line_foot(l->start, l->end, cursor, true), SnapLine{l->start.x, l->start.y, l->end.x, l->end.y}};
      } else {
        const geom::CircularArc& a = std::get<geom::ArcSegment>(seg->segment).arc;
        const geom::CircularArc norm{a.center, std::fabs(a.radius), geom::normalize_angle(a.start_angle),
                                     geom::normalize_angle(a.end_angle)};
        at = {geom::nearest_point_on_arc(norm, cursor),
              SnapArc{a.center.x, a.center.y, a.radius, a.start_angle, a.end_angle}};
        circular = true;
      }
    } else if (const auto* c = std::get_if<prim::Circle>(&curve)) {
      const double r = std::fabs(c->radius);
      const auto u = snap_unit_towards(c->center, cursor);
      at = {u ? c->center + *u * r : Vec2{c->center.x + r, c->center.y}, SnapCircle{c->center.x, c->center.y, c->radius}};
      circular = true;
    } else if (const auto* l = std::get_if<prim::InfiniteLine>(&curve)) {
      const Vec2 end = l->base + l->dir;
      at = {snap_line_foot(l->base, end, cursor, false), SnapLine{l->base.x, l->base.y, end.x, end.y}};
    }
    if (!at) continue;
    const Vec2 p = at->first;
    if (!snap_within(p, cursor, aperture) || !snap_clip_holds(clip, p)) continue;
    auto add = [&](std::uint32_t mode, std::string_view label) {
      if ((modes & mode) == 0) return;
      SnapHit h;
      h.point = p;
      h.mode = mode;
      h.label = std::string(label);
      h.deferred = DeferredPick{at->second, p, mode};
      out.push_back(std::move(h));
    };
    if (circular) add(kSnapTangent, "Deferred Tangent");
    add(kSnapPerpendicular, "Deferred Perpendicular");
  }
}

std::optional<Vec2> nearest_snap_point(std::span<const SnapCurve> curves, Vec2 cursor, double aperture,
                                       const std::optional<SnapClip>& clip) {
  std::optional<Vec2> best;
  double best_d = std::numeric_limits<double>::infinity();
  auto consider = [&](Vec2 p) {
    if (!snap_within(p, cursor, aperture) || !snap_clip_holds(clip, p)) return;
    const double d = (p - cursor).length();
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  };
  for (const SnapCurve& curve : curves) {
    std::optional<Vec2> smooth;
    if (const auto* e = std::get_if<prim::Ellipse>(&curve)) {
      if (const auto t = geom::ellipse_nearest_param(snap_elliptic(*e), cursor)) {
        const Vec2 p = geom::ellipse_point(snap_elliptic(*e), *t);
        if (p.is_finite()) smooth = p;
      }
    } else if (const auto* s = std::get_if<prim::Spline>(&curve)) {
      if (const auto t = geom::spline_nearest_param(s->spline, cursor)) {
        const geom::SplineDomain dom = geom::spline_domain(s->spline);
        const Vec2 p = geom::spline_point_clamped(s->spline, *t, dom.lo, dom.hi);
        if (p.is_finite()) smooth = p;
      }
    }
    if (smooth) {
      consider(*smooth);
      continue;
    }
    for (const geom::PolylineSegment& seg : curve_segments(curve)) {
      if (const auto* a = std::get_if<geom::ArcSegment>(&seg)) {
        consider(geom::nearest_point_on_arc(snap_full_if_closed(a->arc), cursor));
      } else {
        const auto& l = std::get<geom::LineSegment>(seg);
        consider(snap_line_foot(l.start, l.end, cursor, true));
      }
    }
    if (const auto* c = std::get_if<prim::Circle>(&curve)) {
      const double r = std::fabs(c->radius);
      const auto u = snap_unit_towards(c->center, cursor);
      consider(u ? c->center + *u * r : Vec2{c->center.x + r, c->center.y});
    }
  }
  return best;
}

namespace {

// Perpendicular and Tangent stand on the object the point is given near: asked for alone (the
// override words `per` and `tan`), and finding no point of theirs within the aperture, they take
// the curve nearest to the cursor among those gathered near it, and of its perpendicular feet or
// tangent points from the base point the one nearest to the cursor, wherever it lies. A typed
// point is seldom within a few pixels of a foot or a tangent point that the user has not worked
// out, but it is on or by the object meant.
std::optional<SnapHit> perpendicular_tangent_on_nearest_curve(std::span<const SnapCurve> curves, Vec2 cursor, Vec2 base,
                                                              std::uint32_t modes, const std::optional<SnapClip>& clip) {
  constexpr double kAnywhere = std::numeric_limits<double>::infinity();
  std::optional<SnapCandidate> best;
  double best_curve = kAnywhere, best_point = kAnywhere;
  for (const SnapCurve& curve : curves) {
    const std::optional<Vec2> on = nearest_snap_point(std::span<const SnapCurve>(&curve, 1), cursor, kAnywhere, std::nullopt);
    if (!on) continue;
    const double to_curve = (*on - cursor).length();
    if (!(to_curve <= best_curve)) continue;
    std::vector<SnapCandidate> candidates;
    append_perpendicular_tangent_candidates(std::span<const SnapCurve>(&curve, 1), base, modes, candidates);
    for (const SnapCandidate& c : candidates) {
      if (!c.point.is_finite() || !snap_clip_holds(clip, c.point)) continue;
      const double to_point = (c.point - cursor).length();
      // A nearer curve wins; on the same curve, or one as near, the nearer point.
      if (to_curve < best_curve || to_point < best_point) {
        best = c;
        best_curve = to_curve;
        best_point = to_point;
      }
    }
  }
  if (!best) return std::nullopt;
  SnapHit h;
  h.point = best->point;
  h.mode = best->mode;
  h.label = std::string(snap_hit_label(best->mode));
  return h;
}

}  // namespace

std::optional<std::vector<SnapHit>> snap_in_space(const doc::Drawing& d, const doc::SpaceRef& space,
                                                  const SpatialIndex* index, Vec2 cursor, double aperture,
                                                  std::uint32_t modes, std::optional<Vec2> base, bool allow_deferred,
                                                  std::span<const std::string> skip_layers,
                                                  const std::optional<SnapClip>& clip) {
  SnapGatherRequest request;
  request.drawing = &d;
  request.space = space;
  request.index = index;
  request.cursor = cursor;
  request.aperture = aperture;
  request.modes = modes;
  request.excluded_layers = skip_layers;
  std::optional<SnapGeometry> g = gather_snap_geometry(request);
  if (!g) return std::nullopt;
  if ((modes & (kSnapIntersection | kSnapApparentIntersection)) != 0)
    append_intersection_candidates(g->curves, cursor, aperture, modes, g->candidates);
  if (base && !g->curves.empty()) append_perpendicular_tangent_candidates(g->curves, *base, modes, g->candidates);
  std::vector<SnapHit> hits = collect_snap_hits(g->candidates, cursor, aperture, clip);
  constexpr std::uint32_t kModeBits = 0x3FFF;
  const std::uint32_t asked = modes & kModeBits;
  if (base && asked != 0 && (asked & ~(kSnapPerpendicular | kSnapTangent)) == 0 && hits.empty()) {
    if (auto h = perpendicular_tangent_on_nearest_curve(g->curves, cursor, *base, modes, clip)) hits.push_back(std::move(*h));
  }
  if (allow_deferred && !base) append_deferred_hits(g->curves, cursor, aperture, modes, clip, hits);
  if ((modes & kSnapNearest) != 0) {
    if (const auto p = nearest_snap_point(g->curves, cursor, aperture, clip)) {
      SnapHit h;
      h.point = *p;
      h.mode = kSnapNearest;
      h.label = "Nearest";
      hits.push_back(std::move(h));
    }
  }
  return rank_snap_hits(std::move(hits), cursor, aperture);
}

std::vector<SnapHit> snap_search(const doc::Drawing& d, const doc::SpaceRef& space, const SpatialIndex* index,
                                 Vec2 cursor, double aperture, std::uint32_t modes, std::optional<Vec2> base,
                                 bool allow_deferred) {
  if (modes == 0 || (modes & kSnapSuspended) != 0 || !cursor.is_finite() || !(aperture > 0.0) ||
      !std::isfinite(aperture))
    return {};
  std::vector<SnapHit> hits =
      snap_in_space(d, space, index, cursor, aperture, modes, base, allow_deferred, {}, std::nullopt)
          .value_or(std::vector<SnapHit>{});
  const std::vector<ViewportUnderCursor> viewports = viewports_under_cursor(d, space, cursor, aperture);
  if (viewports.empty()) return hits;

  const std::shared_ptr<const SpatialIndex> model_index = spatial_index_for_space(d, doc::SpaceRef::model());
  std::optional<SnapHit> best;
  if (!hits.empty()) best = hits.front();
  for (const ViewportUnderCursor& vp : viewports) {
    const double twist = std::isfinite(vp.data.twist) ? vp.data.twist : 0.0;
    const Vec2 centre = vp.data.center.xy();
    auto to_model = [&](Vec2 p) {
      const Vec2 q = (p - centre) / vp.scale;
      return vp.data.viewCenter + Vec2{std::cos(-twist) * q.x - std::sin(-twist) * q.y,
                                       std::sin(-twist) * q.x + std::cos(-twist) * q.y};
    };
    const double model_aperture = aperture / vp.scale;
    const Vec2 model_cursor = to_model(cursor);
    std::optional<Vec2> model_base;
    if (base) model_base = to_model(*base);
    if (!(model_aperture > 0.0) || !std::isfinite(model_aperture) || !model_cursor.is_finite() ||
        (model_base && !model_base->is_finite()))
      continue;
    const auto model_hits = snap_in_space(d, doc::SpaceRef::model(), model_index.get(), model_cursor, model_aperture,
                                          modes, model_base, allow_deferred, vp.data.frozenLayers, vp.model_window);
    if (!model_hits) continue;
    bool first = true;
    for (const SnapHit& h : *model_hits) {
      auto mapped = map_viewport_hit(h, vp.data, vp.handle, vp.scale, vp.paper);
      if (!mapped) continue;
      if (first) {
        first = false;
        if (!best || snap_adjusted_distance(*mapped, cursor, aperture) < snap_adjusted_distance(*best, cursor, aperture))
          best = *mapped;
      }
      hits.push_back(std::move(*mapped));
    }
  }
  hits = rank_snap_hits(std::move(hits), cursor, aperture);
  if (best) {
    std::erase_if(hits, [&](const SnapHit& h) { return same_snap(*best, h); });
    hits.insert(hits.begin(), *best);
  }
  return hits;
}

std::optional<SnapHit> object_snap(const doc::Drawing& d, const doc::SpaceRef& space, Vec2 cursor, double aperture,
                                   std::uint32_t modes, std::optional<Vec2> base, bool allow_deferred) {
  if (modes == 0 || (modes & kSnapSuspended) != 0) return std::nullopt;
  const std::shared_ptr<const SpatialIndex> index = spatial_index_for_space(d, space);
  std::vector<SnapHit> hits = snap_search(d, space, index.get(), cursor, aperture, modes, base, allow_deferred);
  if (hits.empty()) return std::nullopt;
  return std::move(hits.front());
}

}  // namespace ovik::engine
