// The fillet of ellipses and splines with one another and with lines, arcs and circles: the
// touching circles come from the general solver in geom; the objects are cut here.

#include <cmath>
#include <limits>

#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/fillet_curves.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "geom/fillet_curves.hpp"
#include "geom/spline_edit.hpp"
#include "geom/spline_nearest.hpp"

namespace ovik::engine {

using geom::Vec2;

namespace {

constexpr std::string_view kFilletKinds =
    "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";

// Reduced into [0, 2π); a value that is not finite gives 0.
double turn(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  return r >= geom::kTwoPi ? 0.0 : r;
}

std::optional<geom::FilletCurve> fillet_curve_of(const doc::EntityKind& kind) {
  if (const auto* l = doc::kind_if<doc::Line>(kind)) {
    const Vec2 a = l->a.xy();
    const Vec2 b = l->b.xy();
    if (!(a.distance(b) > 1e-12)) return std::nullopt;
    return geom::fillet_shapes::Line{a, b};
  }
  if (const auto* c = doc::kind_if<doc::Circle>(kind))
    return geom::fillet_shapes::Circle{{c->center.xy(), std::fabs(c->radius)}};
  if (const auto* a = doc::kind_if<doc::Arc>(kind))
    return geom::fillet_shapes::Circle{{a->center.xy(), std::fabs(a->radius)}};
  if (const auto* e = doc::kind_if<doc::Ellipse>(kind))
    return geom::fillet_shapes::Ellipse{{e->center.xy(), e->major.xy(), e->ratio, 0.0, geom::kTwoPi}};
  if (const auto* s = doc::kind_if<doc::Spline>(kind)) {
    if (!geom::spline_is_valid(*s)) return std::nullopt;
    return geom::fillet_shapes::SplineCurve{*s};
  }
  return std::nullopt;
}

TangentCut cut_ellipse(const doc::Ellipse& e, Vec2 pick, double param) {
  const double s = e.start;
  const double end = e.end;
  const double sweep = turn(end - s);
  if (sweep <= 1e-9 || std::fabs(sweep - geom::kTwoPi) <= 1e-9) return {};
  const double a = turn(param);
  const Vec2 major = e.major.xy();
  const Vec2 minor = Vec2{-major.y, major.x} * e.ratio;
  Vec2 dir = major * -std::sin(a) + minor * std::cos(a);
  dir = dir.length() > 1e-9 ? dir / dir.length() : Vec2{};
  bool keep_start_side;  // the part from s to A stays
  const double off_a = turn(a - s);
  if (off_a <= sweep + 1e-12 || geom::kTwoPi - off_a < 1e-12) {
    // The pick's own parameter, in the ellipse's axes.
    double p = 0.0;
    const double len = major.length();
    if (len >= 1e-9) {
      const Vec2 u = major / len;
      const double minor_len = std::max(minor.length(), 1e-9);
      const Vec2 v{-u.y, u.x};
      const Vec2 q = pick - e.center.xy();
      p = turn(std::atan2(q.dot(v) / minor_len, q.dot(u) / len));
    }
    const double off_p = turn(p - s);
    const double limit = off_a <= 1e-9 ? 6.283185307180586 : off_a + 1e-12;
    keep_start_side = off_p <= limit || geom::kTwoPi - off_p < 1e-12;
  } else {
    double past = turn(a - end);
    double before = turn(s - a);
    if (past <= 1e-9) past = geom::kTwoPi;
    if (before <= 1e-9) before = geom::kTwoPi;
    keep_start_side = past <= before;
  }
  doc::Ellipse out = e;  // centre, axis and their z stay
  if (keep_start_side) {
    out.end = a;
  } else {
    out.start = a;
    dir = dir * -1.0;
  }
  return TangentCut{TangentCut::Status::Changed, doc::make_kind(out), dir};
}

TangentCut cut_spline(const geom::Spline& s, Vec2 pick, double param) {
  if (s.closed) return {};
  const double lo = s.degree < s.knots.size() ? s.knots[s.degree] : 0.0;
  const double hi = s.control.size() < s.knots.size() ? s.knots[s.control.size()] : 1.0;
  const double p = geom::spline_nearest_param(s, pick).value_or((lo + hi) / 2.0);
  const bool keep_start = p <= param;
  const std::optional<geom::Spline> part = keep_start ? geom::spline_sub_range(s, lo, param)
                                                      : geom::spline_sub_range(s, param, hi);
  if (!part) return TangentCut{TangentCut::Status::Failed, std::nullopt, std::nullopt};
  Vec2 dir = geom::spline_tangent_at(s, param);
  if (!keep_start) dir = dir * -1.0;
  return TangentCut{TangentCut::Status::Changed, doc::make_kind(*part), dir};
}

struct FilletArc {
  Vec2 centre;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
};

FilletArc fillet_arc_from_candidate(const geom::FilletSolution& c, const std::optional<Vec2>& d1,
                                    const std::optional<Vec2>& d2, double radius) {
  const double a1 = turn(std::atan2(c.first_point.y - c.centre.y, c.first_point.x - c.centre.x));
  const double a2 = turn(std::atan2(c.second_point.y - c.centre.y, c.second_point.x - c.centre.x));
  bool forward;
  if (d1) {
    forward = (c.first_point - c.centre).cross(*d1) > 0.0;
  } else if (d2) {
    forward = (c.second_point - c.centre).cross(*d2) < 0.0;
  } else {
    const double delta = turn(a2 - a1);
    forward = delta > 1e-9 && delta <= std::numbers::pi;
  }
  return FilletArc{c.centre, std::fabs(radius), forward ? a1 : a2, forward ? a2 : a1};
}

}  // namespace

TangentCut trim_curve_at_tangent(const doc::EntityKind& kind, Vec2 pick, double param, Vec2 tangent_point) {
  if (const auto* e = doc::kind_if<doc::Ellipse>(kind)) return cut_ellipse(*e, pick, param);
  if (const auto* s = doc::kind_if<doc::Spline>(kind)) return cut_spline(*s, pick, param);
  return trim_simple_curve_at_tangent(kind, pick, tangent_point);
}

CommandResult<std::optional<doc::Handle>> fillet_ellipse_spline(Session& session, doc::Handle first, Vec2 first_pick,
                                                                doc::Handle second, Vec2 second_pick, double radius,
                                                                const doc::Entity& first_object,
                                                                const doc::Entity& second_object) {
  if (first == second) return std::unexpected(failed("Cannot fillet an object to itself."));
  if (!std::isfinite(radius) || radius < 0.0) return std::unexpected(failed("The fillet radius must be zero or more."));
  const std::optional<geom::FilletCurve> ca = fillet_curve_of(first_object.kind);
  const std::optional<geom::FilletCurve> cb = fillet_curve_of(second_object.kind);
  if (!ca || !cb) return std::unexpected(failed(kFilletKinds));
  const std::array<Vec2, 2> hints{first_pick, second_pick};
  const std::vector<geom::FilletSolution> found = geom::fillet_solutions(*ca, *cb, radius, hints);
  const geom::FilletSolution* chosen = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const geom::FilletSolution& c : found) {
    const double score = c.first_point.distance(first_pick) + c.second_point.distance(second_pick);
    if (!std::isfinite(score)) continue;
    if (!chosen || score < best) {
      chosen = &c;
      best = score;
    }
  }
  if (!chosen) {
    return std::unexpected(
        failed(radius > 0.0 ? "No fillet of that radius fits these objects." : "The objects do not intersect."));
  }
  const TangentCut cut_a = trim_curve_at_tangent(first_object.kind, first_pick, chosen->first_param, chosen->first_point);
  const TangentCut cut_b =
      trim_curve_at_tangent(second_object.kind, second_pick, chosen->second_param, chosen->second_point);
  if (cut_a.status == TangentCut::Status::Failed || cut_b.status == TangentCut::Status::Failed)
    return std::unexpected(failed(kFilletKinds));
  if (cut_a.kind) {
    if (CommandResult<void> r = replace_entity(session, first, *cut_a.kind); !r) return std::unexpected(std::move(r.error()));
  }
  if (cut_b.kind) {
    if (CommandResult<void> r = replace_entity(session, second, *cut_b.kind); !r)
      return std::unexpected(std::move(r.error()));
  }
  if (!(radius > 0.0)) return std::optional<doc::Handle>{};
  const FilletArc arc = fillet_arc_from_candidate(*chosen, cut_a.direction, cut_b.direction, radius);
  // The arc belongs with the first object: its space and its properties.
  const std::optional<doc::SpaceRef> space = doc::entity_space(*active_drawing(session), first);
  CommandResult<doc::Handle> h =
      insert_entity_into_space(session, space ? *space : current_space(session), first_object.common,
                               doc::make_kind(doc::Arc{{arc.centre.x, arc.centre.y, 0.0}, arc.radius, arc.start, arc.end}));
  if (!h) return std::unexpected(std::move(h.error()));
  return std::optional<doc::Handle>{*h};
}

}  // namespace ovik::engine
