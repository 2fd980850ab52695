#include "geom/intersect.hpp"

#include <cmath>

namespace ovik::geom {

namespace {

// Slack on segment parameters, in units of the segment.
constexpr double kSegmentParamSlack = 1e-9;

bool param_on_segment(double t) noexcept { return t >= -kSegmentParamSlack && t <= 1.0 + kSegmentParamSlack; }

// Whether a point lies on an arc piece: its angle about the centre is on the arc.
bool point_on_arc(const CircularArc& arc, Vec2 p) noexcept {
  return arc_contains_angle(arc, normalize_angle(std::atan2(p.y - arc.center.y, p.x - arc.center.x)));
}

Circle2 circle_of(const CircularArc& arc) noexcept { return {arc.center, std::fabs(arc.radius)}; }

std::vector<Vec2> line_with_arc(const LineSegment& line, const CircularArc& arc, bool unbounded) {
  std::vector<Vec2> out;
  for (const LineHit& h : intersect_line_circle(line.start, line.end, circle_of(arc))) {
    if (unbounded || (param_on_segment(h.t) && point_on_arc(arc, h.point))) out.push_back(h.point);
  }
  return out;
}

}  // namespace

bool directions_parallel(Vec2 da, Vec2 db) noexcept {
  const double cross = da.cross(db);
  return std::fabs(cross) < std::fmax(da.length() * db.length(), 1e-300) * 1e-14;
}

std::vector<LineHit> intersect_line_circle(Vec2 p0, Vec2 p1, const Circle2& circle) {
  const Vec2 d = p1 - p0;
  const double q = d.dot(d);
  const double r = circle.radius;
  const Vec2 w = p0 - circle.center;
  if (!std::isfinite(q) || !(q >= 1e-18) || !std::isfinite(r) || !w.is_finite()) return {};
  const double h = -d.dot(w) / q;
  const Vec2 f = w + d * h;  // from the centre to the foot of the perpendicular
  const double disc = r * r - f.dot(f);
  if (!std::isfinite(disc)) return {};
  const double tol = 1e-12 * r * r;
  if (disc < -tol) return {};
  std::vector<LineHit> out;
  const auto keep = [&](Vec2 p, double t) {
    if (p.is_finite() && std::isfinite(t)) out.push_back({p, t});
  };
  if (disc <= tol) {
    keep(circle.center + f, h);
    return out;
  }
  const double s = std::sqrt(disc / q);
  keep(circle.center + f - d * s, h - s);
  keep(circle.center + f + d * s, h + s);
  return out;
}

std::vector<Vec2> intersect_circles(const Circle2& c1, const Circle2& c2) {
  const double r1 = c1.radius;
  const double r2 = c2.radius;
  const double dist = c1.center.distance(c2.center);
  if (r1 < 0.0 || r2 < 0.0 || dist == 0.0) return {};
  if (!std::isfinite(dist) || !std::isfinite(r1) || !std::isfinite(r2)) return {};

  // Work on lengths relative to the largest, so that the tolerances are relative.
  const double scale = std::fmax(dist, std::fmax(r1, r2));
  const double ds = dist / scale;
  const double r1s = r1 / scale;
  const double r2s = r2 / scale;
  if (ds > r1s + r2s || ds < std::fabs(r1s - r2s)) return {};

  // The construction starts from the smaller circle.
  const bool first_is_base = r1 <= r2;
  const Vec2 base = first_is_base ? c1.center : c2.center;
  const Vec2 other = first_is_base ? c2.center : c1.center;
  const double rs = first_is_base ? r1s : r2s;
  const double rb = first_is_base ? r2s : r1s;
  const Vec2 u = (other - base) / dist;

  const double a = (ds * ds + (rs + rb) * (rs - rb)) / (2.0 * ds);
  const double k = (rs + a) * (rs - a);
  const double tol = std::fmax(1e-12 * rs * rs, 1.7763568394002505e-15 * rs / ds);
  if (k < -tol) return {};
  const Vec2 foot = base + u * (a * scale);
  if (!foot.is_finite()) return {};
  if (k <= tol) return {foot};

  const double hc = std::sqrt(k) * scale;
  const Vec2 n = u.perp();
  const Vec2 p = foot + n * hc;
  const Vec2 q = foot - n * hc;
  if (!p.is_finite() || !q.is_finite()) return {};
  // n points left of base → other; from the second circle that is right of c1 → c2.
  if (first_is_base) return {p, q};
  return {q, p};
}

std::optional<LinesHit> intersect_lines(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) noexcept {
  if (!a0.is_finite() || !a1.is_finite() || !b0.is_finite() || !b1.is_finite()) return std::nullopt;
  const Vec2 da = a1 - a0;
  const Vec2 db = b1 - b0;
  if (directions_parallel(da, db)) return std::nullopt;
  const double cross = da.cross(db);
  const Vec2 w = b0 - a0;
  const double t = w.cross(db) / cross;
  const double u = w.cross(da) / cross;
  const Vec2 p = a0 + da * t;
  if (!p.is_finite() || !std::isfinite(t) || !std::isfinite(u)) return std::nullopt;
  return LinesHit{p, t, u};
}

std::optional<Vec2> intersect_segments(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) noexcept {
  const auto hit = intersect_lines(a0, a1, b0, b1);
  if (!hit || !param_on_segment(hit->t) || !param_on_segment(hit->u)) return std::nullopt;
  return hit->point;
}

std::vector<Vec2> intersect_curve_pair(const PolylineSegment& first, const PolylineSegment& second, bool unbounded) {
  const auto* l1 = std::get_if<LineSegment>(&first);
  const auto* l2 = std::get_if<LineSegment>(&second);
  if (l1 != nullptr && l2 != nullptr) {
    if (unbounded) {
      if (auto hit = intersect_lines(l1->start, l1->end, l2->start, l2->end)) return {hit->point};
      return {};
    }
    if (auto p = intersect_segments(l1->start, l1->end, l2->start, l2->end)) return {*p};
    return {};
  }
  if (l1 != nullptr) return line_with_arc(*l1, std::get<ArcSegment>(second).arc, unbounded);
  if (l2 != nullptr) return line_with_arc(*l2, std::get<ArcSegment>(first).arc, unbounded);

  const CircularArc& a1 = std::get<ArcSegment>(first).arc;
  const CircularArc& a2 = std::get<ArcSegment>(second).arc;
  std::vector<Vec2> pts = intersect_circles(circle_of(a1), circle_of(a2));
  if (unbounded || pts.empty()) return pts;
  std::vector<Vec2> out;
  for (const Vec2 p : pts) {
    if (point_on_arc(a1, p) && point_on_arc(a2, p)) out.push_back(p);
  }
  return out;
}

}  // namespace ovik::geom
