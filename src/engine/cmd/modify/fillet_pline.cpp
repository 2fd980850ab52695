#include "engine/cmd/modify/fillet_pline.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "geom/intersect.hpp"
#include "geom/polyline.hpp"
#include "geom/polyline_reverse.hpp"

namespace ovik::engine {

namespace fillet_pline_impl {

using geom::BulgeVertex;
using geom::Vec2;
using Outcome = CommandResult<std::optional<doc::Handle>>;

constexpr std::string_view kStraight = "Fillet and chamfer work on straight polyline segments.";

CommandError fail(std::string_view text) { return failed(text); }

// A segment of the polyline with the vertex it starts at: zero-length segments are left out, so
// list positions and vertex numbers part when vertices repeat.
struct Segment {
  std::size_t vertex = 0;
  Vec2 start, end;
  double bulge = 0.0;
  bool straight() const { return std::abs(bulge) <= 1e-12; }
};

std::vector<Segment> segments_of(const std::vector<BulgeVertex>& v, bool closed) {
  std::vector<Segment> out;
  const std::size_t n = v.size();
  if (n < 2) return out;
  const std::size_t count = closed ? n : n - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 a = v[i].p;
    const Vec2 b = v[(i + 1) % n].p;
    if (a.distance(b) <= 1e-12) continue;
    out.push_back({i, a, b, v[i].bulge});
  }
  return out;
}

double distance_to(const Segment& s, Vec2 p) {
  if (!s.straight()) {
    if (const std::optional<geom::ArcSegment> arc = geom::bulge_arc(s.start, s.end, s.bulge)) {
      return geom::nearest_point_on_arc(arc->arc, p).distance(p);
    }
  }
  const Vec2 d = s.end - s.start;
  const double len2 = d.dot(d);
  if (len2 <= 1e-18) return s.start.distance(p);
  const double t = std::clamp((p - s.start).dot(d) / len2, 0.0, 1.0);
  return (s.start + d * t).distance(p);
}

// The list position of the segment nearest the pick, the earlier on ties.
std::optional<std::size_t> nearest_segment(const std::vector<Segment>& segs, Vec2 p) {
  std::optional<std::size_t> best;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const double d = distance_to(segs[i], p);
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

// A vertex within 1e-12 of the last one is not added; the last one takes its bulge instead.
void push_vertex_merging(std::vector<BulgeVertex>& list, const BulgeVertex& v) {
  if (!list.empty() && std::abs(list.back().p.x - v.p.x) <= 1e-12 && std::abs(list.back().p.y - v.p.y) <= 1e-12) {
    list.back().bulge = v.bulge;
    return;
  }
  list.push_back(v);
}

struct Leg {
  Vec2 dir;
  double length = 0.0;
};

Leg leg(Vec2 from, Vec2 to) { return {geom::vec2_normalize(to - from), from.distance(to)}; }

struct CornerPoints {
  Vec2 p1, p2;
  double bulge = 0.0;
};

CommandResult<CornerPoints> corner_fillet_points(Vec2 k, Leg l1, Leg l2, double radius,
                                                 const std::optional<ChamferParams>& chamfer, const ChamferRule& rule) {
  const auto zero = [](Vec2 v) { return v.x == 0.0 && v.y == 0.0; };
  if (zero(l1.dir) || zero(l2.dir)) return std::unexpected(fail("The segments meet at a kept end; nothing to cut."));
  double d1 = 0.0;
  double d2 = 0.0;
  double bulge = 0.0;
  if (chamfer) {
    CommandResult<std::pair<double, double>> d = rule(*chamfer, l1.dir, l2.dir);
    if (!d) return std::unexpected(std::move(d.error()));
    d1 = d->first;
    d2 = d->second;
  } else if (radius > 1e-12) {
    const double theta = std::acos(std::clamp(l1.dir.dot(l2.dir), -1.0, 1.0));
    if (theta / 2 < 1e-9 || std::abs(theta / 2 - geom::kPi / 2) < 1e-9) {
      return std::unexpected(fail("The segments are parallel or in line."));
    }
    d1 = d2 = radius / std::tan(theta / 2);
    const double cross = l1.dir.x * l2.dir.y - l1.dir.y * l2.dir.x;
    bulge = std::tan(std::atan2(-cross, -l1.dir.dot(l2.dir)) / 4);
  }
  if (d2 > l2.length + 1e-9 || d1 > l1.length + 1e-9 || !std::isfinite(d1) || !std::isfinite(d2)) {
    return std::unexpected(fail(chamfer ? "The chamfer distances are too large." : "Radius is too large."));
  }
  return CornerPoints{k + l1.dir * d1, k + l2.dir * d2, bulge};
}

// With trimming off: the arc (or line) from A to B as an object of its own, with the polyline's
// properties, in the polyline's space.
Outcome add_corner_object(Session& session, doc::Handle pline, Vec2 a, Vec2 b, double bulge) {
  CommandResult<doc::Entity> e = entity_by_handle_cloned(session, pline);
  if (!e) return std::unexpected(std::move(e.error()));
  std::optional<doc::EntityKind> kind;
  if (std::abs(bulge) >= 1e-12) {
    if (const std::optional<geom::ArcSegment> arc = geom::bulge_arc(a, b, bulge)) {
      const geom::CircularArc& c = arc->arc;
      kind = doc::make_kind(doc::Arc{{c.center.x, c.center.y, 0.0}, c.radius, c.start_angle, c.end_angle});
    }
  }
  if (!kind) {
    if (a.distance(b) <= 1e-12) return std::optional<doc::Handle>{};
    kind = doc::make_kind(doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}});
  }
  const std::optional<doc::SpaceRef> space = doc::entity_space(*active_drawing(session), pline);
  CommandResult<doc::Handle> h = insert_entity_into_space(session, space ? *space : current_space(session), e->common,
                                                          std::move(*kind));
  if (!h) return std::unexpected(std::move(h.error()));
  return std::optional<doc::Handle>{*h};
}

Outcome store_polyline(Session& session, doc::Handle h, doc::LwPolyline p, std::vector<BulgeVertex> vertices) {
  p.vertices = std::move(vertices);
  if (CommandResult<void> r = replace_entity(session, h, doc::make_kind(std::move(p))); !r) {
    return std::unexpected(std::move(r.error()));
  }
  return std::optional<doc::Handle>{h};
}

Outcome segments_of_polyline(Session& session, doc::Handle h, const doc::LwPolyline& p, Vec2 pick1, Vec2 pick2,
                             double radius, const std::optional<ChamferParams>& chamfer, const ChamferRule& rule,
                             bool trim) {
  const std::vector<Segment> segs = segments_of(p.vertices, p.closed);
  const std::optional<std::size_t> r = nearest_segment(segs, pick1);
  const std::optional<std::size_t> u = nearest_segment(segs, pick2);
  if (!r || !u) return std::unexpected(fail("Select two segments."));
  if (*r == *u) return std::unexpected(fail("Select two different segments of the polyline."));
  const std::size_t n = segs.size();
  const auto next = [&](std::size_t i, std::size_t k) -> std::optional<std::size_t> {
    if (p.closed) return (i + k) % n;
    return i + k < n ? std::optional<std::size_t>(i + k) : std::nullopt;
  };
  bool adjacent = false;
  bool in_order = false;
  if (next(*r, 1) == u) {
    adjacent = in_order = true;
  } else if (next(*u, 1) == r) {
    adjacent = true;
  } else if (next(*r, 2) == u) {
    in_order = true;
  } else if (next(*u, 2) != r) {
    return std::unexpected(fail("The segments must be adjacent or separated by one segment."));
  }
  const Segment& lo = segs[in_order ? *r : *u];
  const Segment& hi = segs[in_order ? *u : *r];
  if (!lo.straight() || !hi.straight()) return std::unexpected(fail(kStraight));
  Vec2 k = lo.end;
  if (!adjacent) {
    const std::optional<geom::LinesHit> hit = geom::intersect_lines(lo.start, lo.end, hi.start, hi.end);
    if (!hit) return std::unexpected(fail("The segments are parallel."));
    k = hit->point;
  }
  const Leg to_lo = leg(k, lo.start);
  const Leg to_hi = leg(k, hi.end);
  CommandResult<CornerPoints> c =
      corner_fillet_points(k, in_order ? to_lo : to_hi, in_order ? to_hi : to_lo, radius, chamfer, rule);
  if (!c) return std::unexpected(std::move(c.error()));
  const Vec2 a = in_order ? c->p1 : c->p2;
  const Vec2 b = in_order ? c->p2 : c->p1;
  const double bulge = in_order ? c->bulge : -c->bulge;
  if (!trim) return add_corner_object(session, h, a, b, bulge);

  // Vertex numbers, not list positions, say where to cut.
  const std::vector<BulgeVertex>& v = p.vertices;
  const std::size_t nv = v.size();
  const std::size_t shift = p.closed ? lo.vertex : 0;
  const auto at = [&](std::size_t i) -> const BulgeVertex& { return v[(i + shift) % nv]; };
  const std::size_t lo_start = lo.vertex - shift;
  std::size_t hi_end = (hi.vertex + 1 + nv - shift) % nv;
  if (hi_end == 0) hi_end = nv;
  const BulgeVertex* widths = lo_start + 1 < nv ? &at(lo_start + 1) : nullptr;
  const double sw = widths ? widths->start_width : 0.0;
  const double ew = widths ? widths->end_width : 0.0;
  std::vector<BulgeVertex> out;
  out.reserve(nv + 2);
  for (std::size_t i = 0; i <= lo_start; ++i) push_vertex_merging(out, at(i));
  push_vertex_merging(out, BulgeVertex{a, bulge, sw, ew});
  push_vertex_merging(out, BulgeVertex{b, 0.0, sw, ew});
  for (std::size_t i = hi_end; i < nv; ++i) push_vertex_merging(out, at(i));
  return store_polyline(session, h, p, std::move(out));
}

Vec2 flat(const doc::Vec3& p) { return {p.x, p.y}; }

Outcome end_with_line(Session& session, doc::Handle ph, const doc::LwPolyline& p, Vec2 ppick, doc::Handle lh,
                      const doc::Line& line, Vec2 lpick, bool polyline_first, double radius,
                      const std::optional<ChamferParams>& chamfer, const ChamferRule& rule, bool trim) {
  const std::vector<Segment> segs = segments_of(p.vertices, p.closed);
  const std::optional<std::size_t> picked = nearest_segment(segs, ppick);
  if (!picked) return std::unexpected(fail("Select a polyline segment."));
  if (p.closed || (*picked != 0 && *picked + 1 != segs.size())) {
    return std::unexpected(fail("A line fillets or chamfers with an end segment of an open polyline."));
  }
  const Vec2 la = flat(line.a);
  const Vec2 lb = flat(line.b);
  bool at_start = false;
  if (segs.size() > 1) {
    at_start = *picked == 0;
  } else if (const auto hit = geom::intersect_lines(segs[0].start, segs[0].end, la, lb)) {
    at_start = hit->point.distance(segs[0].start) < hit->point.distance(segs[0].end);
  }
  std::vector<BulgeVertex> work =
      at_start ? geom::reverse_polyline_vertices(p.vertices, false) : std::vector<BulgeVertex>(p.vertices);
  // Repeated vertices at the end would make the end segment zero long.
  while (work.size() >= 2 && work[work.size() - 2].p.distance(work.back().p) <= 1e-12) {
    work[work.size() - 2].bulge = work.back().bulge;
    work.pop_back();
  }
  const std::size_t m = work.size();
  if (m < 2) return std::unexpected(fail("Select a polyline segment."));
  if (std::abs(work[m - 2].bulge) > 1e-12) return std::unexpected(fail(kStraight));
  const std::optional<geom::LinesHit> hit = geom::intersect_lines(work[m - 2].p, work[m - 1].p, la, lb);
  if (!hit) return std::unexpected(fail("Lines are parallel."));
  const Vec2 k = hit->point;
  const Vec2 towards = lpick - k;
  const Vec2 q = (lb - k).dot(towards) > (la - k).dot(towards) ? lb : la;
  const Leg pleg = leg(k, work[m - 2].p);
  const Leg lleg = leg(k, q);
  CommandResult<CornerPoints> c = corner_fillet_points(k, polyline_first ? pleg : lleg, polyline_first ? lleg : pleg,
                                                       radius, chamfer, rule);
  if (!c) return std::unexpected(std::move(c.error()));
  const Vec2 a = polyline_first ? c->p1 : c->p2;
  const Vec2 b = polyline_first ? c->p2 : c->p1;
  const double bulge = polyline_first ? c->bulge : -c->bulge;
  if (!trim) return add_corner_object(session, ph, a, b, bulge);

  const BulgeVertex last = work.back();
  work.pop_back();
  push_vertex_merging(work, BulgeVertex{a, bulge, last.start_width, last.end_width});
  push_vertex_merging(work, BulgeVertex{b, 0.0, last.start_width, last.end_width});
  push_vertex_merging(work, BulgeVertex{q, 0.0, last.start_width, last.end_width});
  if (at_start) work = geom::reverse_polyline_vertices(work, false);
  Outcome stored = store_polyline(session, ph, p, std::move(work));
  if (!stored) return stored;
  // The line has become part of the polyline.
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  if (const std::optional<doc::SpaceRef> space = doc::entity_space(**d, lh)) {
    if (doc::EntityStore* store = doc::space_store_mut(**d, *space)) doc::store_remove(*store, lh);
  }
  return stored;
}

}  // namespace fillet_pline_impl

using namespace fillet_pline_impl;

std::optional<Outcome> fillet_polyline_segment(Session& session, doc::Handle first, Vec2 first_pick,
                                               doc::Handle second, Vec2 second_pick, double radius,
                                               const std::optional<ChamferParams>& chamfer, const ChamferRule& rule,
                                               bool trim) {
  CommandResult<doc::Entity> a = entity_by_handle_cloned(session, first);
  if (!a) return Outcome(std::unexpected(std::move(a.error())));
  CommandResult<doc::Entity> b = entity_by_handle_cloned(session, second);
  if (!b) return Outcome(std::unexpected(std::move(b.error())));
  const doc::LwPolyline* pa = doc::kind_if<doc::LwPolyline>(a->kind);
  const doc::LwPolyline* pb = doc::kind_if<doc::LwPolyline>(b->kind);
  if (!pa && !pb) return std::nullopt;
  if (entity_is_locked(session, first) || entity_is_locked(session, second)) {
    return Outcome(std::unexpected(fail("The object is on a locked layer.")));
  }
  constexpr std::string_view kPair = "A polyline fillets or chamfers with a line, or with another segment of itself.";
  if (pa) {
    if (first == second) {
      return segments_of_polyline(session, first, *pa, first_pick, second_pick, radius, chamfer, rule, trim);
    }
    if (const doc::Line* l = doc::kind_if<doc::Line>(b->kind)) {
      return end_with_line(session, first, *pa, first_pick, second, *l, second_pick, true, radius, chamfer, rule, trim);
    }
    return Outcome(std::unexpected(fail(kPair)));
  }
  if (const doc::Line* l = doc::kind_if<doc::Line>(a->kind)) {
    return end_with_line(session, second, *pb, second_pick, first, *l, first_pick, false, radius, chamfer, rule, trim);
  }
  return Outcome(std::unexpected(fail(kPair)));
}

}  // namespace ovik::engine
