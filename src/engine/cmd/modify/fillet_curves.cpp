#include "engine/cmd/modify/fillet_curves.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "geom/intersect.hpp"
#include "geom/tangent.hpp"

namespace ovik::engine {

namespace fillet_curves_impl {

using geom::Vec2;

constexpr std::string_view kKinds =
    "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";

// An object reduced to what a corner needs: the infinite line through a line's ends, or the
// whole circle of a circle or an arc.
struct InfiniteLine {
  Vec2 p1, p2;
};
using SimpleTarget = std::variant<InfiniteLine, geom::Circle2>;

std::optional<SimpleTarget> target_of(const doc::EntityKind& kind) {
  if (const auto* l = doc::kind_if<doc::Line>(kind)) {
    const Vec2 a{l->a.x, l->a.y};
    const Vec2 b{l->b.x, l->b.y};
    if (a.distance(b) <= 1e-9) return std::nullopt;
    return InfiniteLine{a, b};
  }
  if (const auto* c = doc::kind_if<doc::Circle>(kind)) return geom::Circle2{{c->center.x, c->center.y}, std::abs(c->radius)};
  if (const auto* a = doc::kind_if<doc::Arc>(kind)) return geom::Circle2{{a->center.x, a->center.y}, std::abs(a->radius)};
  return std::nullopt;
}

std::vector<Vec2> crossings(const SimpleTarget& a, const SimpleTarget& b) {
  const auto* la = std::get_if<InfiniteLine>(&a);
  const auto* lb = std::get_if<InfiniteLine>(&b);
  if (la && lb) {
    if (auto hit = geom::intersect_lines(la->p1, la->p2, lb->p1, lb->p2)) return {hit->point};
    return {};
  }
  if (!la && !lb) return geom::intersect_circles(std::get<geom::Circle2>(a), std::get<geom::Circle2>(b));
  const InfiniteLine& line = la ? *la : *lb;
  const geom::Circle2& circle = std::get<geom::Circle2>(la ? b : a);
  std::vector<Vec2> out;
  for (const geom::LineHit& h : geom::intersect_line_circle(line.p1, line.p2, circle)) out.push_back(h.point);
  return out;
}

// The point with the smallest sum of distances to the two picks, the first on ties.
std::optional<Vec2> nearest_corner(const std::vector<Vec2>& points, Vec2 pick_a, Vec2 pick_b) {
  std::optional<Vec2> best;
  double best_sum = std::numeric_limits<double>::infinity();
  for (const Vec2& p : points) {
    const double sum = p.distance(pick_a) + p.distance(pick_b);
    if (!best || sum < best_sum) {
      best = p;
      best_sum = sum;
    }
  }
  return best;
}

double wrap(double a) { return geom::normalize_angle(a); }

// What becomes of an object cut or extended to a point T, keeping the side of its pick P.
struct TrimResult {
  enum class Status { Changed, Unchanged, Unsupported } status = Status::Unchanged;
  std::optional<doc::EntityKind> kind;
  // The direction in which the kept piece arrives at T.
  Vec2 dir;
};

// The counter-clockwise tangent of the circle about `c` at `t` (zero when t is at c).
Vec2 ccw_tangent(Vec2 c, Vec2 t) {
  const double len = t.distance(c);
  if (len <= 1e-9) return {0.0, 0.0};
  return Vec2{-(t.y - c.y), t.x - c.x} / len;
}

TrimResult trim_to_tangent_point(const doc::EntityKind& kind, Vec2 pick, Vec2 t) {
  using S = TrimResult::Status;
  if (const auto* l = doc::kind_if<doc::Line>(kind)) {
    const Vec2 p1{l->a.x, l->a.y};
    const Vec2 p2{l->b.x, l->b.y};
    const Vec2 towards = pick - t;
    const bool keep_first = (p1 - t).dot(towards) >= (p2 - t).dot(towards);
    const Vec2 kept = keep_first ? p1 : p2;
    if (kept.distance(t) <= 1e-9) return {S::Unchanged, std::nullopt};
    const Vec2 a = keep_first ? p1 : t;
    const Vec2 b = keep_first ? t : p2;
    return {S::Changed, doc::make_kind(doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}), geom::vec2_normalize(t - kept)};
  }
  if (doc::kind_if<doc::Circle>(kind)) return {S::Unchanged, std::nullopt};
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) {
    constexpr double kTwoPi = geom::kTwoPi;
    const Vec2 c{arc->center.x, arc->center.y};
    const double a0 = wrap(arc->start);
    const double a1 = wrap(arc->end);
    const double ta = wrap(std::atan2(t.y - c.y, t.x - c.x));
    const double pa = wrap(std::atan2(pick.y - c.y, pick.x - c.x));
    const double sweep = wrap(a1 - a0);
    const double dt = wrap(ta - a0);
    const double dp = wrap(pa - a0);
    const double bound = (sweep <= 1e-9 ? kTwoPi : sweep) + 1e-12;
    bool to_t;  // true: the arc keeps (a0 -> t); false: (t -> a1)
    if (dt <= bound || kTwoPi - dt < 1e-12) {
      const double dt_full = dt <= 1e-9 ? kTwoPi : dt;
      to_t = dp <= dt_full + 1e-12 || kTwoPi - dp < 1e-12;
    } else {
      double gap_end = wrap(ta - a1);
      double gap_start = wrap(a0 - ta);
      if (gap_end <= 1e-9) gap_end = kTwoPi;
      if (gap_start <= 1e-9) gap_start = kTwoPi;
      to_t = gap_end <= gap_start;
    }
    const doc::Arc out{{c.x, c.y, 0.0}, std::abs(arc->radius), to_t ? a0 : ta, to_t ? ta : a1};
    const Vec2 tangent = ccw_tangent(c, t);
    return {S::Changed, doc::make_kind(out), to_t ? tangent : -tangent};
  }
  return {S::Unsupported, std::nullopt};
}

geom::TangentTarget tangent_target(const SimpleTarget& t) {
  if (const auto* l = std::get_if<InfiniteLine>(&t)) return geom::TangentLine{l->p1, l->p2};
  const auto& c = std::get<geom::Circle2>(t);
  return geom::TangentCircle{c.center, c.radius};
}

// The fillet arc about m from ta to tb, turned so that it continues the trimmed objects.
doc::Arc fillet_arc(Vec2 ta, Vec2 tb, const TrimResult& ra, const TrimResult& rb, Vec2 m, double radius) {
  const double alpha = wrap(std::atan2(ta.y - m.y, ta.x - m.x));
  const double beta = wrap(std::atan2(tb.y - m.y, tb.x - m.x));
  bool forward;
  if (ra.status == TrimResult::Status::Changed) {
    forward = ra.dir.dot(ccw_tangent(m, ta)) > 0.0;
  } else if (rb.status == TrimResult::Status::Changed) {
    forward = rb.dir.dot(ccw_tangent(m, tb)) < 0.0;
  } else {
    const double delta = wrap(beta - alpha);
    forward = delta > 1e-9 && delta <= geom::kPi;
  }
  return doc::Arc{{m.x, m.y, 0.0}, std::abs(radius), forward ? alpha : beta, forward ? beta : alpha};
}

}  // namespace fillet_curves_impl

using namespace fillet_curves_impl;

TangentCut trim_simple_curve_at_tangent(const doc::EntityKind& kind, Vec2 pick, Vec2 tangent_point) {
  const TrimResult r = trim_to_tangent_point(kind, pick, tangent_point);
  switch (r.status) {
    case TrimResult::Status::Changed:
      return TangentCut{TangentCut::Status::Changed, r.kind, r.dir};
    case TrimResult::Status::Unchanged:
      return TangentCut{TangentCut::Status::Unchanged, std::nullopt, std::nullopt};
    case TrimResult::Status::Unsupported:
      break;
  }
  return TangentCut{TangentCut::Status::Failed, std::nullopt, std::nullopt};
}

CommandResult<std::optional<doc::Handle>> fillet_simple_objects(Session& session, doc::Handle first, Vec2 first_pick,
                                                                doc::Handle second, Vec2 second_pick, double radius) {
  CommandResult<doc::Entity> a = entity_by_handle_cloned(session, first);
  if (!a) return std::unexpected(std::move(a.error()));
  CommandResult<doc::Entity> b = entity_by_handle_cloned(session, second);
  if (!b) return std::unexpected(std::move(b.error()));
  for (const doc::Entity* e : {&*a, &*b}) {
    const doc::KindIndex k = doc::kind_index(e->kind);
    if (k == doc::KindIndex::Ellipse || k == doc::KindIndex::Spline) {
      return fillet_ellipse_spline(session, first, first_pick, second, second_pick, radius, *a, *b);
    }
  }
  const std::optional<SimpleTarget> ta = target_of(a->kind);
  const std::optional<SimpleTarget> tb = target_of(b->kind);
  if (!ta || !tb) return std::unexpected(failed(kKinds));
  if (first == second) return std::unexpected(failed("Cannot fillet an object to itself."));
  Vec2 point_a;
  Vec2 point_b;
  std::optional<geom::TangentSolution> centre;
  if (radius > 1e-12) {
    centre = geom::tangent_circle_centers(tangent_target(*ta), first_pick, tangent_target(*tb), second_pick, radius);
    if (!centre) return std::unexpected(failed("Radius is too large."));
    point_a = geom::tangent_point_on(tangent_target(*ta), centre->centre, radius);
    point_b = geom::tangent_point_on(tangent_target(*tb), centre->centre, radius);
  } else {
    const std::optional<Vec2> corner = nearest_corner(crossings(*ta, *tb), first_pick, second_pick);
    if (!corner) return std::unexpected(failed("The objects do not intersect."));
    point_a = point_b = *corner;
  }
  const TrimResult ra = trim_to_tangent_point(a->kind, first_pick, point_a);
  const TrimResult rb = trim_to_tangent_point(b->kind, second_pick, point_b);
  if (ra.status == TrimResult::Status::Unsupported || rb.status == TrimResult::Status::Unsupported) {
    return std::unexpected(failed(kKinds));
  }
  if (ra.kind) {
    if (CommandResult<void> r = replace_entity(session, first, *ra.kind); !r) return std::unexpected(std::move(r.error()));
  }
  if (rb.kind) {
    if (CommandResult<void> r = replace_entity(session, second, *rb.kind); !r) return std::unexpected(std::move(r.error()));
  }
  if (centre) {
    // The arc belongs with the first object: its space and its properties.
    const std::optional<doc::SpaceRef> space = doc::entity_space(*active_drawing(session), first);
    CommandResult<doc::Handle> h = insert_entity_into_space(
        session, space ? *space : current_space(session), a->common,
        doc::make_kind(fillet_arc(point_a, point_b, ra, rb, centre->centre, radius)));
    if (!h) return std::unexpected(std::move(h.error()));
    return std::optional<doc::Handle>{*h};
  }
  return std::optional<doc::Handle>{};
}

}  // namespace ovik::engine
