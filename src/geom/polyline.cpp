#include "geom/polyline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numeric.hpp"

namespace ovik::geom {

namespace {

// A bulge smaller than this is a straight piece.
constexpr double kBulgeEps = 1e-12;
// Slack at both ends of an arc when testing whether an angle lies on it.
constexpr double kAngleSlack = 1e-12;
// Flattened points closer than this to the previous one are not repeated.
constexpr double kSamePoint = 1e-9;

Vec2 point_at_angle(Vec2 centre, double radius, double angle) noexcept {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

Vec2 arc_start_point(const CircularArc& a) noexcept { return point_at_angle(a.center, a.radius, a.start_angle); }
Vec2 arc_end_point(const CircularArc& a) noexcept { return point_at_angle(a.center, a.radius, a.end_angle); }

double sweep_of(const CircularArc& a) noexcept { return ccw_sweep(a.start_angle, a.end_angle); }

// Visits the pieces of a polyline in vertex order without building the list.
template <class Visit>
void for_each_piece(const BulgePolyline& poly, Visit&& visit) {
  const auto& v = poly.vertices;
  const std::size_t n = v.size();
  const std::size_t pieces = n == 0 ? 0 : (poly.closed ? n : n - 1);
  for (std::size_t i = 0; i < pieces; ++i) {
    const Vec2 p0 = v[i].p;
    const Vec2 p1 = v[i + 1 == n ? 0 : i + 1].p;
    const double bulge = v[i].bulge;
    if (std::fabs(bulge) < kBulgeEps && line_length(p0, p1) <= kDirEps) continue;
    if (auto arc = bulge_arc(p0, p1, bulge)) {
      visit(PolylineSegment{*arc});
    } else {
      visit(PolylineSegment{LineSegment{p0, p1}});
    }
  }
}

// Within 1e-9 of each other; most pairs are told apart without a hypot.
bool near_same(Vec2 p, Vec2 q) noexcept {
  if (std::fabs(p.x - q.x) > kSamePoint || std::fabs(p.y - q.y) > kSamePoint) return false;
  return within_distance(p, q, kSamePoint);
}

// About how many points `flatten_polyline` will produce (it only sizes the result). An arc's
// radius and sweep come straight from its bulge and chord, without placing the arc.
std::size_t estimated_flat_points(const BulgePolyline& poly, double tolerance, std::size_t budget) noexcept {
  const auto& v = poly.vertices;
  const std::size_t n = v.size();
  const std::size_t pieces = n == 0 ? 0 : (poly.closed ? n : n - 1);
  std::size_t total = 1;
  for (std::size_t i = 0; i < pieces; ++i) {
    std::size_t count = 2;
    const double b = std::fabs(v[i].bulge);
    if (budget != 0 && b >= kBulgeEps && std::isfinite(b)) {
      const Vec2 d = v[i + 1 == n ? 0 : i + 1].p - v[i].p;
      // sin(θ/2) = 2b/(1 + b²) for θ = 4·atan(b).
      const double r = std::sqrt(d.dot(d)) * (1.0 + b * b) / (4.0 * b);
      count = chord_count(r, 4.0 * std::atan(b), tolerance) + 2;  // one spare for rounding
    }
    budget -= std::min(budget, count);
    total += count;
  }
  return total;
}

// Twice the area between the chord p0→p1 and the arc of the bulge (signed by travel).
double arc_area_term(Vec2 p0, Vec2 p1, double bulge) noexcept {
  const auto a = bulge_arc(p0, p1, bulge);
  if (!a) return 0.0;
  const double s = sweep_of(a->arc);
  const double t = a->ccw ? s : -s;
  return (t - std::sin(t)) * a->arc.radius * a->arc.radius;
}

// Accumulates the area and first moment of a polyline's region. Every length is taken relative
// to the first vertex and scaled by a power of two that brings the coordinates near 1, so the
// moment (a cube of lengths) cannot overflow for far-out or huge outlines, nor underflow for
// tiny ones; the power of two keeps every product exact.
struct AreaMoment {
  Vec2 origin;
  double scale = 1.0;
  int exponent = 0;
  double area = 0.0;
  Vec2 moment;

  explicit AreaMoment(const std::vector<BulgeVertex>& v) noexcept : origin(v.front().p) {
    double big = 0.0;
    for (const BulgeVertex& vx : v) {
      if (std::isfinite(vx.p.x)) big = std::fmax(big, std::fabs(vx.p.x));
      if (std::isfinite(vx.p.y)) big = std::fmax(big, std::fabs(vx.p.y));
    }
    if (big > 0.0) {
      exponent = std::clamp(std::ilogb(big), -1000, 1000);  // the scale stays a normal number
      scale = std::ldexp(1.0, -exponent);
    }
  }

  Vec2 rel(Vec2 p) const noexcept { return p * scale - origin * scale; }

  // The triangle (origin, p0, p1).
  void add_triangle(Vec2 p0, Vec2 p1) noexcept {
    const Vec2 a = rel(p0);
    const Vec2 b = rel(p1);
    const double t = a.cross(b) / 2.0;
    area += t;
    moment += (a + b) * (t / 3.0);
  }

  // The circular segment between the chord p0→p1 and its bulge arc.
  void add_arc_segment(Vec2 p0, Vec2 p1, double bulge) noexcept {
    const auto a = bulge_arc(p0, p1, bulge);
    if (!a) return;
    const CircularArc& arc = a->arc;
    const double r = arc.radius * scale;
    const double s = sweep_of(arc);
    double k = r * r * (s - std::sin(s)) / 2.0;
    if (!(k > 0.0)) return;
    const double dist = 4.0 * r * std::pow(std::sin(s / 2.0), 3) / (3.0 * (s - std::sin(s)));
    const Vec2 dir = segment_direction(arc.center, arc_midpoint(arc));
    const Vec2 centroid = rel(arc.center) + dir * dist;
    if (!a->ccw) k = -k;
    area += k;
    moment += centroid * k;
  }
};

}  // namespace

// ---- polylines ---------------------------------------------------------------------------

BulgePolyline polyline_from_points(std::span<const Vec2> points, bool closed) {
  BulgePolyline poly;
  poly.closed = closed;
  poly.vertices.reserve(points.size());
  for (const Vec2 p : points) poly.vertices.push_back(BulgeVertex{p, 0.0, 0.0, 0.0});
  return poly;
}

std::vector<PolylineSegment> polyline_segments(const BulgePolyline& poly) {
  std::vector<PolylineSegment> out;
  out.reserve(poly.vertices.size());
  for_each_piece(poly, [&](const PolylineSegment& seg) { out.push_back(seg); });
  return out;
}

double polyline_length(const BulgePolyline& poly) noexcept {
  double total = 0.0;
  for_each_piece(poly, [&](const PolylineSegment& seg) { total += segment_length(seg); });
  return total;
}

double polyline_area(const BulgePolyline& poly) noexcept {
  const auto& v = poly.vertices;
  if (v.empty()) return 0.0;
  const Vec2 o = v[0].p;
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    sum += (v[i].p - o).cross(v[i + 1].p - o);
    sum += arc_area_term(v[i].p, v[i + 1].p, v[i].bulge);
  }
  // The closing chord passes through the origin vertex, so only its arc contributes.
  if (poly.closed) sum += arc_area_term(v.back().p, v[0].p, v.back().bulge);
  return sum / 2.0;
}

std::optional<Vec2> polyline_centroid(const BulgePolyline& poly) noexcept {
  const auto& v = poly.vertices;
  if (v.empty()) return std::nullopt;
  AreaMoment acc(v);
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    acc.add_triangle(v[i].p, v[i + 1].p);
    acc.add_arc_segment(v[i].p, v[i + 1].p, v[i].bulge);
  }
  // The closing triangle is flat (it has the origin vertex as a corner); only the arc counts.
  if (poly.closed) acc.add_arc_segment(v.back().p, v[0].p, v.back().bulge);

  double w = 0.0;  // the largest distance of a vertex from the origin, scaled like the area
  for (const BulgeVertex& vx : v) w = std::fmax(w, acc.rel(vx.p).length());
  if (!std::isfinite(acc.area) || !(std::fabs(acc.area) > 1e-12 * w * w)) return std::nullopt;
  const Vec2 g = acc.moment / acc.area;
  return acc.origin + Vec2{std::ldexp(g.x, acc.exponent), std::ldexp(g.y, acc.exponent)};
}

Box2 polyline_extents(const BulgePolyline& poly) noexcept {
  Box2 box;
  for (const BulgeVertex& vx : poly.vertices) box.add(vx.p);
  for_each_piece(poly, [&](const PolylineSegment& seg) { box.unite(segment_extents(seg)); });
  return box;
}

std::vector<Vec2> flatten_polyline(const BulgePolyline& poly, double tolerance, std::size_t& budget) {
  std::vector<Vec2> out;
  // Large outlines give millions of points: size the list once instead of growing it through
  // several copies.
  out.reserve(estimated_flat_points(poly, tolerance, budget));
  for_each_piece(poly, [&](const PolylineSegment& seg) {
    const std::size_t first = out.size();
    if (budget != 0) {
      flatten_segment(seg, tolerance, out);
      budget -= std::min(budget, out.size() - first);
    } else if (const auto* arc = std::get_if<ArcSegment>(&seg)) {
      const Vec2 s = arc_start_point(arc->arc);
      const Vec2 e = arc_end_point(arc->arc);
      out.push_back(arc->ccw ? s : e);
      out.push_back(arc->ccw ? e : s);
    } else {
      const auto& line = std::get<LineSegment>(seg);
      out.push_back(line.start);
      out.push_back(line.end);
    }
    // The piece starts where the previous one ended: keep that point once.
    if (first != 0 && out.size() > first && near_same(out[first], out[first - 1]))
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
  });
  if (out.empty() && !poly.vertices.empty()) out.push_back(poly.vertices.front().p);
  return out;
}

std::vector<Vec2> flatten_polyline_default(const BulgePolyline& poly, double tolerance) {
  std::size_t budget = kDefaultFlattenBudget;
  return flatten_polyline(poly, tolerance, budget);
}

// ---- pieces and arcs ---------------------------------------------------------------------

double ccw_sweep(double start, double end) noexcept {
  const double s = normalize_angle(end - start);
  return s <= kDirEps ? kTwoPi : s;
}

std::optional<ArcSegment> bulge_arc(Vec2 p0, Vec2 p1, double bulge) noexcept {
  if (!std::isfinite(bulge) || std::fabs(bulge) < kBulgeEps) return std::nullopt;
  const double chord = line_length(p0, p1);
  // A chord that is not finite (a NaN coordinate, or points so far apart that the distance
  // overflows) has no usable arc: the piece stays a straight one.
  if (chord <= kDirEps || !std::isfinite(chord)) return std::nullopt;
  const double theta = 4.0 * std::atan(bulge);
  if (std::fabs(theta) <= 1e-9) return std::nullopt;

  const double r = chord / (2.0 * std::fabs(std::sin(theta / 2.0)));
  const Vec2 mid{base::midpoint(p0.x, p1.x), base::midpoint(p0.y, p1.y)};
  const Vec2 u = (p1 - p0) / chord;  // the chord is longer than 1e-9 here
  double h = std::fabs(std::cos(theta / 2.0)) * r;
  if (!(bulge > 0.0)) h = -h;
  // From a half circle on, the centre lies on the far side of the chord (the major arc).
  const bool minor = std::fabs(theta) < kPi;
  const Vec2 centre = mid + u.perp() * (minor ? h : -h);
  if (!std::isfinite(r) || !centre.is_finite()) return std::nullopt;

  const double a0 = normalize_angle((p0 - centre).angle());
  const double a1 = normalize_angle((p1 - centre).angle());
  ArcSegment seg;
  seg.arc.center = centre;
  seg.arc.radius = std::fabs(r);
  seg.ccw = bulge > 0.0;
  seg.arc.start_angle = seg.ccw ? a0 : a1;
  seg.arc.end_angle = seg.ccw ? a1 : a0;
  // A tiny included angle just above the straight-piece threshold can come out of the angle
  // rounding as a sweep of at most 1e-9, which every measure would read as the full circle
  // of an enormous radius. Such a piece is straight for all purposes.
  if (minor && normalize_angle(seg.arc.end_angle - seg.arc.start_angle) <= kDirEps) return std::nullopt;
  return seg;
}

double bulge_from_angle(double included_angle) noexcept { return std::tan(included_angle / 4.0); }

std::size_t chord_count(double radius, double sweep, double tolerance) noexcept {
  const double r = std::fabs(radius);
  const double s = std::fabs(sweep);
  if (r <= kDirEps || !std::isfinite(r) || !std::isfinite(s)) return 1;
  // Never finer than a millionth of the radius; fmax also turns a NaN tolerance into the floor.
  const double tol = std::fmax(tolerance, r * 1e-6);
  const double c = std::clamp(1.0 - std::fmin(r, tol) / r, -1.0, 1.0);
  const double alpha = 2.0 * std::acos(c);  // the angle of a chord whose sagitta is tol
  if (!(alpha > 1e-6)) return kMaxChords;
  const auto count = base::saturating_cast<std::int64_t>(std::ceil(s / alpha));
  if (count <= 0) return 1;
  return static_cast<std::size_t>(std::min<std::int64_t>(count, kMaxChords));
}

void flatten_arc(const CircularArc& arc, double tolerance, std::vector<Vec2>& out) {
  const double s = sweep_of(arc);
  const std::size_t n = chord_count(arc.radius, s, tolerance);
  const double step = s / static_cast<double>(n);
  for (std::size_t j = 0; j <= n; ++j)
    out.push_back(point_at_angle(arc.center, arc.radius, arc.start_angle + static_cast<double>(j) * step));
}

void flatten_segment(const PolylineSegment& seg, double tolerance, std::vector<Vec2>& out) {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) {
    const std::size_t first = out.size();
    flatten_arc(a->arc, tolerance, out);
    if (!a->ccw && out.size() - first >= 2) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    return;
  }
  const auto& line = std::get<LineSegment>(seg);
  out.push_back(line.start);
  out.push_back(line.end);
}

Vec2 segment_point_at(const PolylineSegment& seg, double t) noexcept {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) {
    const double s = sweep_of(a->arc);
    return point_at_angle(a->arc.center, a->arc.radius, a->arc.start_angle + (a->ccw ? t : 1.0 - t) * s);
  }
  const auto& line = std::get<LineSegment>(seg);
  return line.start + (line.end - line.start) * t;
}

Vec2 segment_start_tangent(const PolylineSegment& seg) noexcept {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) {
    const Vec2 p = segment_point_at(seg, 0.0);
    const Vec2 t = vec2_normalize((p - a->arc.center).perp());
    return a->ccw ? t : -t;
  }
  const auto& line = std::get<LineSegment>(seg);
  return segment_direction(line.start, line.end);
}

double segment_length(const PolylineSegment& seg) noexcept {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) return arc_length(a->arc);
  const auto& line = std::get<LineSegment>(seg);
  return line_length(line.start, line.end);
}

Vec2 segment_midpoint(const PolylineSegment& seg) noexcept {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) return arc_midpoint(a->arc);
  const auto& line = std::get<LineSegment>(seg);
  return {base::midpoint(line.start.x, line.end.x), base::midpoint(line.start.y, line.end.y)};
}

Box2 segment_extents(const PolylineSegment& seg) noexcept {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) return arc_extents(a->arc);
  const auto& line = std::get<LineSegment>(seg);
  return Box2::of(line.start, line.end);
}

Vec2 segment_nearest_point(const PolylineSegment& seg, Vec2 q) noexcept {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) return nearest_point_on_arc(a->arc, q);
  const auto& line = std::get<LineSegment>(seg);
  return closest_point_on_segment(line.start, line.end, q);
}

std::optional<PolylineSegment> offset_polyline_segment(const PolylineSegment& seg, double distance) noexcept {
  if (const auto* a = std::get_if<ArcSegment>(&seg)) {
    ArcSegment moved = *a;
    // Left of travel is towards the centre of a counter-clockwise arc.
    moved.arc.radius = a->ccw ? a->arc.radius - distance : a->arc.radius + distance;
    // A NaN radius (NaN distance) is no more usable than a collapsed one.
    if (!(moved.arc.radius > kDirEps)) return std::nullopt;
    return PolylineSegment{moved};
  }
  const auto& line = std::get<LineSegment>(seg);
  const auto [p0, p1] = offset_segment(line.start, line.end, distance);
  return PolylineSegment{LineSegment{p0, p1}};
}

bool arc_contains_angle(const CircularArc& arc, double angle) noexcept {
  double s = normalize_angle(arc.end_angle - arc.start_angle);
  if (s <= kDirEps) s = kTwoPi + kAngleSlack;
  const double d = normalize_angle(angle - arc.start_angle);
  return d <= s + kAngleSlack || kTwoPi - d < kAngleSlack;
}

double arc_length(const CircularArc& arc) noexcept { return arc.radius * sweep_of(arc); }

Vec2 arc_midpoint(const CircularArc& arc) noexcept {
  // For the full circle sweep_of gives 2π, so the half sweep is π.
  return point_at_angle(arc.center, arc.radius, arc.start_angle + sweep_of(arc) / 2.0);
}

Box2 arc_extents(const CircularArc& arc) noexcept {
  Box2 box;
  box.add(arc_start_point(arc));
  box.add(arc_end_point(arc));
  constexpr Vec2 kAxes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int k = 0; k < 4; ++k) {
    if (arc_contains_angle(arc, k * (kPi / 2.0))) box.add(arc.center + kAxes[k] * arc.radius);
  }
  return box;
}

Vec2 nearest_point_on_arc(const CircularArc& arc, Vec2 q) noexcept {
  const Vec2 d = q - arc.center;
  const double phi = normalize_angle(d.angle());
  if (arc_contains_angle(arc, phi) && d.length() > kDirEps) return point_at_angle(arc.center, arc.radius, phi);
  const Vec2 s = arc_start_point(arc);
  const Vec2 e = arc_end_point(arc);
  return e.distance(q) < s.distance(q) ? e : s;
}

std::optional<Circle2> circle_through_points(Vec2 p1, Vec2 p2, Vec2 p3) noexcept {
  if (!p1.is_finite() || !p2.is_finite() || !p3.is_finite()) return std::nullopt;
  const Vec2 b = p2 - p1;
  const Vec2 c = p3 - p1;
  const double d = 2.0 * b.cross(c);
  const double lb = b.length();
  const double lc = c.length();
  // Collinear within a relative 1e-12.
  if (!std::isfinite(d) || std::fabs(d) <= std::fmax(lb * lc, 1e-300) * 1e-12) return std::nullopt;
  const double b2 = b.dot(b);
  const double c2 = c.dot(c);
  const Vec2 centre = p1 + Vec2{(c.y * b2 - b.y * c2) / d, (b.x * c2 - c.x * b2) / d};
  if (!centre.is_finite()) return std::nullopt;
  const double r = centre.distance(p1);
  if (!std::isfinite(r)) return std::nullopt;
  return Circle2{centre, r};
}

std::optional<CircularArc> arc_through_points(Vec2 start, Vec2 middle, Vec2 end) noexcept {
  const auto circle = circle_through_points(start, middle, end);
  if (!circle) return std::nullopt;
  const double as = vec2_angle(start - circle->center);
  const double am = vec2_angle(middle - circle->center);
  const double ae = vec2_angle(end - circle->center);
  const CircularArc forward{circle->center, circle->radius, as, ae};
  if (arc_contains_angle(forward, am)) return forward;
  return CircularArc{circle->center, circle->radius, ae, as};
}

CircularArc arc_from_start_center_end(Vec2 start, Vec2 centre, Vec2 end) noexcept {
  return CircularArc{centre, start.distance(centre), vec2_angle(start - centre), vec2_angle(end - centre)};
}

}  // namespace ovik::geom
