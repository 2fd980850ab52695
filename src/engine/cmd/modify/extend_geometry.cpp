#include "engine/cmd/modify/extend_geometry.hpp"

#include <cmath>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/segment_path.hpp"
#include "engine/cmd/modify/trim_edges.hpp"
#include "engine/cmd/modify/trim_intersect.hpp"
#include "geom/curve_trim.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"

namespace ovik::engine {

using geom::ArcSegment;
using geom::CircularArc;
using geom::kTwoPi;
using geom::LineSegment;
using geom::normalize_angle;
using geom::PolylineSegment;
using geom::Vec2;

namespace {

constexpr std::string_view kNoEdge = "Object does not intersect an edge.";

CommandError cannot_extend() { return failed("Cannot extend that object."); }

PolylineSegment whole_circle(Vec2 centre, double radius) {
  return ArcSegment{CircularArc{centre, std::fabs(radius), 0.0, kFullCircleEndAngle}, true};
}

Vec2 unit_from(Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double len = d.length();
  return len > 1e-9 ? d / len : Vec2{};
}

// The boundary point ahead of `from` along `u` nearest to it, the first of equals winning.
std::optional<Vec2> nearest_point_ahead(Vec2 from, Vec2 u, std::span<const PolylineSegment> boundary) {
  const PolylineSegment ray{LineSegment{from, from + u * kEdgeReach}};
  std::optional<Vec2> best;
  double best_d = 0.0;
  for (const PolylineSegment& edge : boundary) {
    for (Vec2 q : geom::intersect_curve_pair(ray, edge, false)) {
      if (!((q - from).dot(u) > 1e-9)) continue;
      const double d = q.distance(from);
      if (!best || d < best_d) {
        best = q;
        best_d = d;
      }
    }
  }
  return best;
}

// The smallest step (radians) from `from`, counter-clockwise or clockwise, to a candidate; a
// step of at most 1e-9 counts as a full turn.
std::optional<double> min_step_to(std::span<const double> candidates, double from, bool ccw) {
  std::optional<double> best;
  double best_step = 0.0;
  for (double c : candidates) {
    double step = ccw ? normalize_angle(c - from) : normalize_angle(from - c);
    if (step <= 1e-9) step = kTwoPi;
    if (!best || step < best_step) {
      best = c;
      best_step = step;
    }
  }
  return best;
}

// Whether the angle lies outside the range that starts at `start` with sweep `sweep`.
bool outside_range(double angle, double start, double sweep) {
  const double delta = normalize_angle(angle - start);
  return delta > sweep + 1e-12 && kTwoPi - delta >= 1e-12;
}

CommandResult<doc::EntityKind> extend_line(const doc::Line& line, Vec2 pick, std::span<const PolylineSegment> boundary) {
  const Vec2 a = line.a.xy();
  const Vec2 b = line.b.xy();
  const bool end_moves = pick.distance(b) < pick.distance(a);
  const Vec2 m = end_moves ? b : a;
  const Vec2 f = end_moves ? a : b;
  const Vec2 u = unit_from(f, m);
  const std::optional<Vec2> q = nearest_point_ahead(m, u, boundary);
  if (!q) return std::unexpected(no_edge_intersection_error());
  // The new end stays on the line in 3D: its z follows the line's slope.
  const Vec2 d = b - a;
  const double len2 = d.dot(d);
  const double t = len2 <= 1e-18 ? 0.0 : (*q - a).dot(d) / len2;
  const geom::Vec3 end{q->x, q->y, line.a.z + (line.b.z - line.a.z) * t};
  doc::Line out = line;
  (end_moves ? out.b : out.a) = end;
  return doc::make_kind(out);
}

CommandResult<doc::EntityKind> extend_arc(const doc::Arc& arc, Vec2 pick, std::span<const PolylineSegment> boundary) {
  const Vec2 c = arc.center.xy();
  const double r = std::fabs(arc.radius);
  const double alpha = normalize_angle(arc.start);
  const double beta = normalize_angle(arc.end);
  const double sigma = normalize_angle(beta - alpha);
  const auto on_circle = [&](double angle) { return c + Vec2{std::cos(angle), std::sin(angle)} * r; };
  const bool end_moves = pick.distance(on_circle(beta)) < pick.distance(on_circle(alpha));
  std::vector<double> candidates;
  if (sigma > 1e-9) {
    const PolylineSegment circle = whole_circle(c, r);
    for (const PolylineSegment& edge : boundary) {
      for (Vec2 q : geom::intersect_curve_pair(circle, edge, false)) {
        const double theta = normalize_angle(std::atan2(q.y - c.y, q.x - c.x));
        if (outside_range(theta, alpha, sigma)) candidates.push_back(theta);
      }
    }
  }
  if (candidates.empty()) return std::unexpected(no_edge_intersection_error());
  doc::Arc out = arc;
  out.radius = r;
  out.start = alpha;
  out.end = beta;
  if (end_moves) {
    out.end = normalize_angle(*min_step_to(candidates, beta, true));
  } else {
    out.start = normalize_angle(*min_step_to(candidates, alpha, false));
  }
  return doc::make_kind(out);
}

CommandResult<doc::EntityKind> extend_polyline(const doc::LwPolyline& poly, Vec2 pick,
                                               std::span<const PolylineSegment> boundary) {
  const auto& v = poly.vertices;
  const std::size_t n = v.size();
  std::vector<PolylineEdge> edges;
  edges.reserve(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) edges.push_back(PolylineEdge{v[i].p, v[i + 1].p, v[i].bulge});
  const double p = edges_nearest_param(edges, pick);
  const bool last = 2.0 * p >= static_cast<double>(n - 1);
  const std::size_t m = last ? n - 1 : 0;
  const std::size_t k = last ? n - 2 : 1;
  const double bulge = last ? v[k].bulge : -v[0].bulge;
  doc::LwPolyline out = poly;
  out.closed = false;
  if (const std::optional<ArcSegment> arc = geom::bulge_arc(v[k].p, v[m].p, bulge)) {
    const Vec2 o = arc->arc.center;
    const double rho = arc->arc.radius;
    const double included = 4.0 * std::atan(bulge);
    const double theta_m = normalize_angle(std::atan2(v[m].p.y - o.y, v[m].p.x - o.x));
    const PolylineSegment circle = whole_circle(o, rho);
    std::optional<Vec2> best;
    double best_step = 0.0;
    for (const PolylineSegment& edge : boundary) {
      for (Vec2 q : geom::intersect_curve_pair(circle, edge, false)) {
        const double theta_q = normalize_angle(std::atan2(q.y - o.y, q.x - o.x));
        const double step = included > 0.0 ? normalize_angle(theta_q - theta_m) : normalize_angle(theta_m - theta_q);
        if (!(step > 1e-9 && std::fabs(included) + step < 6.283185306179586)) continue;
        if (!best || step < best_step) {
          best = q;
          best_step = step;
        }
      }
    }
    if (!best) return std::unexpected(no_edge_intersection_error());
    out.vertices[m].p = *best;
    const double grown = std::copysign(std::tan((std::fabs(included) + best_step) / 4.0), included);
    if (last) {
      out.vertices[n - 2].bulge = grown;
    } else {
      out.vertices[0].bulge = -grown;
    }
    return doc::make_kind(std::move(out));
  }
  const Vec2 u = unit_from(v[k].p, v[m].p);
  const std::optional<Vec2> q = nearest_point_ahead(v[m].p, u, boundary);
  if (!q) return std::unexpected(no_edge_intersection_error());
  out.vertices[m].p = *q;
  return doc::make_kind(std::move(out));
}

CommandResult<doc::EntityKind> extend_ellipse(const doc::Ellipse& ellipse, Vec2 pick,
                                              std::span<const PolylineSegment> boundary) {
  const double s = ellipse.start;
  const double e = ellipse.end;
  const double sigma = normalize_angle(e - s);
  if (!std::isfinite(e - s) || sigma <= 1e-9 || std::fabs(sigma - kTwoPi) <= 1e-9)
    return std::unexpected(failed("Cannot extend a closed ellipse."));
  const geom::EllipticArc whole{ellipse.center.xy(), ellipse.major.xy(), ellipse.ratio, 0.0, kTwoPi};
  const bool end_moves = pick.distance(geom::ellipse_point(whole, e)) < pick.distance(geom::ellipse_point(whole, s));
  std::vector<double> candidates;
  for (const PolylineSegment& edge : boundary) {
    for (Vec2 q : ellipse_edge_intersections(edge, whole)) {
      const double t = normalize_angle(geom::ellipse_param_of_point(whole, q));
      if (outside_range(t, s, sigma)) candidates.push_back(t);
    }
  }
  if (candidates.empty()) return std::unexpected(no_edge_intersection_error());
  doc::Ellipse out = ellipse;
  if (end_moves) {
    out.end = *min_step_to(candidates, e, true);
  } else {
    out.start = *min_step_to(candidates, s, false);
  }
  return doc::make_kind(out);
}

geom::Box2 box_of(std::initializer_list<Vec2> points) {
  geom::Box2 b = geom::Box2::empty();
  for (Vec2 p : points) {
    if (!b.is_valid()) {
      b = {p, p};
      continue;
    }
    b = {{std::min(b.min.x, p.x), std::min(b.min.y, p.y)}, {std::max(b.max.x, p.x), std::max(b.max.y, p.y)}};
  }
  return b;
}

geom::Box2 joined(const geom::Box2& a, const geom::Box2& b) {
  if (!a.is_valid()) return b;
  if (!b.is_valid()) return a;
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)}, {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

geom::Box2 circle_box(Vec2 c, double r) { return box_of({c - Vec2{r, r}, c + Vec2{r, r}}); }

// The reach of one polyline end: along a straight end edge, or round the circle of an arc one.
geom::Box2 polyline_end_reach(Vec2 from, Vec2 to, double bulge) {
  if (const auto arc = geom::bulge_arc(from, to, bulge)) return circle_box(arc->arc.center, arc->arc.radius);
  const Vec2 u = unit_from(from, to);
  return box_of({to, to + u * kEdgeReach});
}

}  // namespace

CommandError no_edge_intersection_error() { return failed(kNoEdge); }

bool is_no_edge_intersection(const CommandError& error) {
  const auto* f = error.get_if<CommandError::Failed>();
  return f && f->message == kNoEdge;
}

CommandResult<doc::EntityKind> extend_geometry(const doc::EntityKind& kind, Vec2 pick,
                                               std::span<const PolylineSegment> boundary) {
  if (const auto* line = doc::kind_if<doc::Line>(kind)) return extend_line(*line, pick, boundary);
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) return extend_arc(*arc, pick, boundary);
  if (const auto* poly = doc::kind_if<doc::LwPolyline>(kind); poly && !poly->closed && poly->vertices.size() >= 2)
    return extend_polyline(*poly, pick, boundary);
  return extend_ellipse_or_spline(kind, boundary, pick);
}

CommandResult<doc::EntityKind> extend_ellipse_or_spline(const doc::EntityKind& kind,
                                                        std::span<const PolylineSegment> boundary, Vec2 pick) {
  if (const auto* ellipse = doc::kind_if<doc::Ellipse>(kind)) return extend_ellipse(*ellipse, pick, boundary);
  if (const auto* spline = doc::kind_if<doc::Spline>(kind)) {
    auto grown = geom::extend_spline_to_edges(*spline, boundary, pick);
    if (!grown) return std::unexpected(failed(geom::message(grown.error())));
    return doc::make_kind(std::move(*grown));
  }
  return std::unexpected(cannot_extend());
}

std::optional<geom::Box2> extend_reach_box(const doc::EntityKind& kind, Vec2 pick) {
  if (const auto* line = doc::kind_if<doc::Line>(kind)) {
    const Vec2 a = line->a.xy();
    const Vec2 b = line->b.xy();
    const bool end_moves = pick.distance(b) < pick.distance(a);
    const Vec2 m = end_moves ? b : a;
    const Vec2 u = unit_from(end_moves ? a : b, m);
    return box_of({m, m + u * kEdgeReach});
  }
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) return circle_box(arc->center.xy(), std::fabs(arc->radius));
  if (const auto* poly = doc::kind_if<doc::LwPolyline>(kind); poly && poly->vertices.size() >= 2) {
    const auto& v = poly->vertices;
    const std::size_t n = v.size();
    return joined(polyline_end_reach(v[n - 2].p, v[n - 1].p, v[n - 2].bulge),
                  polyline_end_reach(v[1].p, v[0].p, -v[0].bulge));
  }
  if (const auto* ellipse = doc::kind_if<doc::Ellipse>(kind)) {
    const geom::EllipticArc whole{ellipse->center.xy(), ellipse->major.xy(), ellipse->ratio, 0.0, kTwoPi};
    return geom::ellipse_extents(whole);
  }
  return std::nullopt;
}

}  // namespace ovik::engine
