#include "geom/curve_trim.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "geom/conic_spline.hpp"
#include "geom/intersect.hpp"
#include "geom/spline_edit.hpp"
#include "geom/spline_intersect.hpp"

namespace ovik::geom {

namespace {

// How far the ray of an extension reaches.
constexpr double kRayLength = 1e8;
// A boundary must lie farther ahead than this.
constexpr double kAheadEps = 1e-9;

}  // namespace

std::vector<Vec2> curve_spline_intersections(const PolylineSegment& segment, const Spline& s) {
  if (const auto* line = std::get_if<LineSegment>(&segment)) {
    std::vector<Vec2> out;
    for (const LineHit& h : spline_segment_intersections(s, line->start, line->end)) out.push_back(h.point);
    return out;
  }
  const CircularArc& arc = std::get<ArcSegment>(segment).arc;
  if (!arc.center.is_finite() || !std::isfinite(arc.radius) || !(arc.radius > 1e-9) ||
      !std::isfinite(arc.start_angle) || !std::isfinite(arc.end_angle)) {
    return {};
  }
  const double sweep = normalize_angle(arc.end_angle - arc.start_angle);
  const double r = arc.radius;
  auto as_spline = arc_to_spline(arc.center, {r, 0.0}, {0.0, r}, arc.start_angle, sweep <= 1e-9 ? kTwoPi : sweep);
  if (!as_spline) return {};
  as_spline->closed = sweep <= 1e-9 || std::fabs(sweep - kTwoPi) <= 1e-9;
  return spline_spline_intersections(*as_spline, s);
}

double segment_fraction_at(const PolylineSegment& segment, Vec2 p) noexcept {
  if (!p.is_finite()) return 0.0;
  if (const auto* a = std::get_if<ArcSegment>(&segment)) {
    const CircularArc& arc = a->arc;
    const double angle = normalize_angle(std::atan2(p.y - arc.center.y, p.x - arc.center.x));
    const double r = normalize_angle(angle - arc.start_angle);
    const double s = ccw_sweep(arc.start_angle, arc.end_angle);
    double f = 0.0;
    if (r <= s) {
      f = r / s;
    } else {
      f = r - s < kTwoPi - r ? 1.0 : 0.0;
    }
    return a->ccw ? f : 1.0 - f;
  }
  const auto& line = std::get<LineSegment>(segment);
  const Vec2 d = line.end - line.start;
  const double len2 = d.dot(d);
  if (!(len2 > 1e-18)) return 0.0;
  const double t = (p - line.start).dot(d) / len2;
  return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}

std::string_view message(ExtendSplineError error) noexcept {
  switch (error) {
    case ExtendSplineError::Closed:
      return "Cannot extend a closed spline.";
    case ExtendSplineError::Invalid:
      return "Invalid spline.";
    case ExtendSplineError::NoDirection:
      return "The spline has no direction at that end.";
    case ExtendSplineError::NoEdgeAhead:
      return "Object does not intersect an edge.";
    case ExtendSplineError::CannotExtend:
      return "Cannot extend that spline.";
  }
  return "Cannot extend that spline.";
}

std::expected<Spline, ExtendSplineError> extend_spline_to_edges(const Spline& s, std::span<const PolylineSegment> edges,
                                                                Vec2 pick) {
  if (s.closed) return std::unexpected(ExtendSplineError::Closed);
  if (!spline_is_valid(s)) return std::unexpected(ExtendSplineError::Invalid);
  if (!pick.is_finite()) return std::unexpected(ExtendSplineError::CannotExtend);

  const SplineDomain dom = spline_domain(s);
  const Vec2 start = spline_point_clamped(s, dom.lo, dom.lo, dom.hi);
  const Vec2 end = spline_point_clamped(s, dom.hi, dom.lo, dom.hi);
  const SplineEnd which = pick.distance(start) < pick.distance(end) ? SplineEnd::Start : SplineEnd::End;
  const Vec2 from = which == SplineEnd::Start ? start : end;
  Vec2 dir = spline_tangent_at(s, which == SplineEnd::Start ? dom.lo : dom.hi);
  if (which == SplineEnd::Start) dir = -dir;
  if (dir == Vec2{}) return std::unexpected(ExtendSplineError::NoDirection);

  const PolylineSegment ray = LineSegment{from, from + dir * kRayLength};
  std::optional<double> nearest;
  for (const PolylineSegment& edge : edges) {
    for (const Vec2 q : intersect_curve_pair(ray, edge, false)) {
      const double ahead = (q - from).dot(dir);
      if (ahead > kAheadEps && (!nearest || ahead < *nearest)) nearest = ahead;
    }
  }
  if (!nearest) return std::unexpected(ExtendSplineError::NoEdgeAhead);
  auto extended = extend_spline_end(s, which, *nearest);
  if (!extended) return std::unexpected(ExtendSplineError::CannotExtend);
  return std::move(*extended);
}

}  // namespace ovik::geom
