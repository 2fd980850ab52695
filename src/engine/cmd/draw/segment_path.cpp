#include "engine/cmd/draw/segment_path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline.hpp"
#include "geom/spline_measure.hpp"
#include "geom/spline_nearest.hpp"

namespace ovik::engine {

namespace {

double finite_or_zero(double a) { return std::isfinite(a) ? a : 0.0; }

// One line from each point to the next, pairs at most 1e-15 apart giving none.
void join_by_lines(std::span<const geom::Vec2> points, std::vector<geom::PolylineSegment>& out) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i - 1].distance(points[i]) > 1e-15) out.push_back(geom::LineSegment{points[i - 1], points[i]});
  }
}

geom::Vec2 arc_point(const geom::CircularArc& arc, double angle) {
  return arc.center + geom::Vec2{std::cos(angle), std::sin(angle)} * arc.radius;
}

// The point where travel on the piece ends.
geom::Vec2 segment_end(const geom::PolylineSegment& seg) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&seg)) {
    return arc_point(a->arc, a->ccw ? a->arc.end_angle : a->arc.start_angle);
  }
  return std::get<geom::LineSegment>(seg).end;
}
geom::Vec2 segment_start(const geom::PolylineSegment& seg) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&seg)) {
    return arc_point(a->arc, a->ccw ? a->arc.start_angle : a->arc.end_angle);
  }
  return std::get<geom::LineSegment>(seg).start;
}

// The unit direction of travel at a point of the piece; zero when degenerate.
geom::Vec2 segment_tangent_at(const geom::PolylineSegment& seg, geom::Vec2 point) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&seg)) {
    const geom::Vec2 v = point - a->arc.center;
    const double len = v.length();
    if (!(len > 1e-9)) return {};
    const geom::Vec2 t = v.perp() / len;
    return a->ccw ? t : -t;
  }
  const auto& line = std::get<geom::LineSegment>(seg);
  const double len = line.start.distance(line.end);
  if (!(len > 1e-9)) return {};
  return (line.end - line.start) / len;
}

// The point of the piece nearest to p and its position on the piece (0 to 1, travel order).
struct NearestOnPiece {
  double distance = 0.0;
  double position = 0.0;
};

NearestOnPiece nearest_on_piece(const geom::PolylineSegment& seg, geom::Vec2 p) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&seg)) {
    const geom::Vec2 q = geom::nearest_point_on_arc(a->arc, p);
    const double sweep = geom::ccw_sweep(a->arc.start_angle, a->arc.end_angle);
    const double offset = geom::normalize_angle(geom::vec2_angle(q - a->arc.center) - a->arc.start_angle);
    double t = offset / sweep;
    if (offset > sweep) t = offset - sweep < geom::kTwoPi - offset ? 1.0 : 0.0;
    return {q.distance(p), a->ccw ? t : 1.0 - t};
  }
  const auto& line = std::get<geom::LineSegment>(seg);
  const geom::Vec2 d = line.end - line.start;
  const double len2 = d.dot(d);
  if (len2 <= 1e-18) return {line.start.distance(p), 0.0};
  const double t = std::clamp((p - line.start).dot(d) / len2, 0.0, 1.0);
  return {(line.start + d * t).distance(p), t};
}

// Index plus position of the nearest piece: the strictly nearest wins, the earlier on a tie.
template <class PieceAt>
double nearest_param_over(std::size_t count, geom::Vec2 p, PieceAt&& piece_at) {
  double best = std::numeric_limits<double>::infinity();
  double param = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<geom::PolylineSegment> seg = piece_at(i);
    if (!seg) continue;
    const NearestOnPiece n = nearest_on_piece(*seg, p);
    if (n.distance < best) {
      best = n.distance;
      param = static_cast<double>(i) + n.position;
    }
  }
  return param;
}

geom::ArcSegment circle_half(geom::Vec2 c, double r, double from, double to) {
  return geom::ArcSegment{geom::CircularArc{c, r, from, to}, true};
}

}  // namespace

std::optional<SegmentPath> entity_to_segments(const doc::EntityKind& kind) {
  SegmentPath path;
  if (const auto* line = doc::kind_if<doc::Line>(kind)) {
    path.segments.push_back(geom::LineSegment{line->a.xy(), line->b.xy()});
  } else if (const auto* circle = doc::kind_if<doc::Circle>(kind)) {
    const double r = std::fabs(circle->radius);
    path.segments.push_back(circle_half(circle->center.xy(), r, 0.0, geom::kPi));
    path.segments.push_back(circle_half(circle->center.xy(), r, geom::kPi, 0.0));
    path.closed = true;
  } else if (const auto* arc = doc::kind_if<doc::Arc>(kind)) {
    path.segments.push_back(circle_half(arc->center.xy(), std::fabs(arc->radius),
                                        geom::normalize_angle(finite_or_zero(arc->start)),
                                        geom::normalize_angle(finite_or_zero(arc->end))));
  } else if (const auto* e = doc::kind_if<doc::Ellipse>(kind)) {
    const geom::EllipticArc ellipse{e->center.xy(), e->major.xy(), e->ratio, e->start, e->end};
    std::vector<geom::Vec2> points;
    geom::flatten_ellipse(ellipse, 1e-4 * e->major.length(), points);
    join_by_lines(points, path.segments);
    const double sweep = geom::normalize_angle(e->end - e->start);
    path.closed = sweep <= 1e-9 || sweep >= geom::kTwoPi - 1e-9;
  } else if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind)) {
    path.segments = geom::polyline_segments(geom::BulgePolyline{pl->vertices, pl->closed});
    path.closed = pl->closed;
  } else if (const auto* p3 = doc::kind_if<doc::Polyline3d>(kind)) {
    std::vector<geom::Vec2> points;
    points.reserve(p3->points.size() + 1);
    for (const geom::Vec3& v : p3->points) points.push_back(v.xy());
    if (p3->closed && !points.empty()) points.push_back(points.front());
    join_by_lines(points, path.segments);
    path.closed = p3->closed;
  } else if (const auto* spline = doc::kind_if<doc::Spline>(kind)) {
    join_by_lines(geom::flatten_spline(*spline, 1e-4), path.segments);
    path.closed = spline->closed;
  } else {
    return std::nullopt;
  }
  if (path.segments.empty()) return std::nullopt;
  return path;
}

double path_length(const SegmentPath& path) {
  double total = 0.0;
  for (const geom::PolylineSegment& seg : path.segments) total += geom::segment_length(seg);
  return total;
}

std::vector<double> path_cumulative_lengths(const SegmentPath& path) {
  std::vector<double> out;
  out.reserve(path.segments.size());
  double total = 0.0;
  for (const geom::PolylineSegment& seg : path.segments) {
    total += geom::segment_length(seg);
    out.push_back(total);
  }
  return out;
}

std::optional<PathPoint> path_point_at_distance(const SegmentPath& path, std::span<const double> cumulative,
                                                double distance) {
  const std::size_t n = std::min(path.segments.size(), cumulative.size());
  const auto first = std::partition_point(cumulative.begin(), cumulative.begin() + static_cast<std::ptrdiff_t>(n),
                                          [&](double c) { return c + 1e-12 < distance; });
  std::size_t g = static_cast<std::size_t>(first - cumulative.begin());
  const double before = g == 0 ? 0.0 : cumulative[g - 1];
  while (g < n && cumulative[g] <= before) ++g;  // zero-length pieces at the joint
  if (g >= n) {
    if (n == 0) return std::nullopt;
    const geom::PolylineSegment& last = path.segments[n - 1];
    const geom::Vec2 end = segment_end(last);
    return PathPoint{end, segment_tangent_at(last, end)};
  }
  const geom::PolylineSegment& seg = path.segments[g];
  const double start = g == 0 ? 0.0 : cumulative[g - 1];
  const double t = std::clamp((distance - start) / geom::segment_length(seg), 0.0, 1.0);
  const geom::Vec2 point = geom::segment_point_at(seg, t);
  return PathPoint{point, segment_tangent_at(seg, point)};
}

std::optional<geom::Vec2> path_start_point(const SegmentPath& path) {
  if (path.segments.empty()) return std::nullopt;
  return segment_start(path.segments.front());
}

std::optional<geom::Vec2> path_end_point(const SegmentPath& path) {
  if (path.segments.empty()) return std::nullopt;
  return segment_end(path.segments.back());
}

double path_nearest_param(const SegmentPath& path, geom::Vec2 p) {
  return nearest_param_over(path.segments.size(), p,
                            [&](std::size_t i) { return std::optional<geom::PolylineSegment>(path.segments[i]); });
}

double edges_nearest_param(std::span<const PolylineEdge> edges, geom::Vec2 p) {
  return nearest_param_over(edges.size(), p, [&](std::size_t i) -> std::optional<geom::PolylineSegment> {
    const PolylineEdge& e = edges[i];
    if (!(e.start.distance(e.end) > 1e-9)) return std::nullopt;
    if (const auto arc = geom::bulge_arc(e.start, e.end, e.bulge)) return geom::PolylineSegment{*arc};
    return geom::PolylineSegment{geom::LineSegment{e.start, e.end}};
  });
}

SegmentPath reverse_path(SegmentPath path) {
  std::reverse(path.segments.begin(), path.segments.end());
  for (geom::PolylineSegment& seg : path.segments) {
    if (auto* a = std::get_if<geom::ArcSegment>(&seg)) {
      a->ccw = !a->ccw;
    } else {
      auto& line = std::get<geom::LineSegment>(seg);
      std::swap(line.start, line.end);
    }
  }
  return path;
}

double spline_param_near(const geom::Spline& spline, geom::Vec2 p) {
  if (const auto t = geom::spline_nearest_param(spline, p)) return *t;
  const auto knot = [&](std::size_t i, double missing) { return i < spline.knots.size() ? spline.knots[i] : missing; };
  return (knot(spline.degree, 0.0) + knot(spline.control.size(), 1.0)) / 2.0;
}

}  // namespace ovik::engine
