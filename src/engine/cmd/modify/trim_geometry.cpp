#include "engine/cmd/modify/trim_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/cmd/modify/closed_spline.hpp"
#include "engine/cmd/modify/trim_intersect.hpp"
#include "geom/curve_trim.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/spline.hpp"
#include "geom/spline_edit.hpp"
#include "geom/spline_nearest.hpp"

namespace ovik::engine {

using geom::ArcSegment;
using geom::CircularArc;
using geom::kTwoPi;
using geom::LineSegment;
using geom::normalize_angle;
using geom::PolylineSegment;
using geom::Vec2;

namespace {

// The circle as a counter-clockwise arc: a full turn would read as an empty sweep.
constexpr double kFullCircleEnd = 6.283185307178586;

TrimOutcome fail(TrimFailure reason) { return {TrimOutcome::Failure{reason}}; }

TrimOutcome pieces_of(std::vector<doc::EntityKind> kinds) { return {TrimOutcome::Pieces{std::move(kinds)}}; }

// The greatest cut strictly below `at` and the least strictly above it (cuts sorted).
std::pair<std::optional<double>, std::optional<double>> cuts_around(std::span<const double> cuts, double at) {
  std::optional<double> below;
  std::optional<double> above;
  for (double c : cuts) {
    if (c < at) below = c;
    if (c > at && !above) above = c;
  }
  return {below, above};
}

// Sorted, dropping each value within 1e-9 of the last one kept.
std::vector<double> sorted_distinct(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::vector<double> out;
  for (double v : values)
    if (out.empty() || std::fabs(v - out.back()) > 1e-9) out.push_back(v);
  return out;
}

// The gap of sorted angles a0 < ... < a(n−1) that holds `theta`: gap k runs from a(k−1) to
// a(k mod n). `last_wins`: a pick on the shared angle of two gaps takes the later one.
std::optional<std::size_t> gap_holding(std::span<const double> angles, double theta, bool last_wins) {
  const std::size_t n = angles.size();
  std::optional<std::size_t> found;
  for (std::size_t k = 1; k <= n; ++k) {
    const double from = angles[k - 1];
    const double to = angles[k % n];
    const double span = normalize_angle(to - from);
    const double limit = span <= 1e-9 ? kTwoPi + 1e-12 : span + 1e-12;
    const double rel = normalize_angle(theta - from);
    if (rel <= limit || rel >= kTwoPi - 1e-12) {
      found = k;
      if (!last_wins) break;
    }
  }
  return found;
}

TrimOutcome trim_line(const doc::Line& line, Vec2 pick, std::span<const PolylineSegment> edges) {
  const Vec2 s = line.a.xy();
  const Vec2 e = line.b.xy();
  const Vec2 d = e - s;
  const double len2 = d.dot(d);
  const PolylineSegment self{LineSegment{s, e}};
  std::vector<double> cuts;
  for (const PolylineSegment& edge : edges) {
    for (Vec2 p : geom::intersect_curve_pair(self, edge, false)) {
      const double t = len2 <= 1e-18 ? 0.0 : (p - s).dot(d) / len2;
      if (t > 1e-9 && t < 0.999999999) cuts.push_back(t);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  double tp = len2 <= 1e-18 ? 0.0 : (pick - s).dot(d) / len2;
  tp = std::isfinite(tp) ? std::clamp(tp, 0.0, 1.0) : 0.0;
  const double len = std::sqrt(len2);
  const std::size_t before = cuts.size();
  std::erase_if(cuts, [&](double t) { return std::fabs(t - tp) * len <= kPickOnCutDistance; });
  const bool discarded = cuts.size() != before;
  const auto [below, above] = cuts_around(cuts, tp);
  const double a = below.value_or(0.0);
  const double b = above.value_or(1.0);
  if (a == 0.0 && b == 1.0) return fail(discarded ? TrimFailure::PickOnCut : TrimFailure::MissesEdges);
  std::vector<doc::EntityKind> out;
  const auto at = [&](double t) { return geom::Vec3{s.x + d.x * t, s.y + d.y * t, 0.0}; };
  if (a > 0.0) out.push_back(doc::make_kind(doc::Line{{s.x, s.y, 0.0}, at(a)}));
  if (b < 1.0) out.push_back(doc::make_kind(doc::Line{at(b), {e.x, e.y, 0.0}}));
  return pieces_of(std::move(out));
}

TrimOutcome trim_arc(const doc::Arc& arc, Vec2 pick, std::span<const PolylineSegment> edges) {
  const Vec2 c = arc.center.xy();
  const double r = std::fabs(arc.radius);
  const double alpha = normalize_angle(arc.start);
  const double beta = normalize_angle(arc.end);
  const double sigma = geom::ccw_sweep(alpha, beta);
  const PolylineSegment self{ArcSegment{CircularArc{c, r, alpha, beta}, true}};
  std::vector<double> cuts;
  for (const PolylineSegment& edge : edges) {
    for (Vec2 p : geom::intersect_curve_pair(self, edge, false)) {
      const double rel = normalize_angle(normalize_angle(std::atan2(p.y - c.y, p.x - c.x)) - alpha);
      if (rel > 1e-9 && rel < sigma - 1e-9) cuts.push_back(rel);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  const double at = geom::segment_fraction_at(self, pick) * sigma;
  const std::size_t before = cuts.size();
  std::erase_if(cuts, [&](double t) { return std::fabs(t - at) * r <= kPickOnCutDistance; });
  const bool discarded = cuts.size() != before;
  const auto [below, above] = cuts_around(cuts, at);
  const double a = below.value_or(0.0);
  const double b = above.value_or(sigma);
  if (a == 0.0 && b == sigma) return fail(discarded ? TrimFailure::PickOnCut : TrimFailure::MissesEdges);
  std::vector<doc::EntityKind> out;
  const geom::Vec3 centre{c.x, c.y, 0.0};
  if (a > 0.0) out.push_back(doc::make_kind(doc::Arc{centre, r, alpha, normalize_angle(alpha + a)}));
  if (b < sigma) out.push_back(doc::make_kind(doc::Arc{centre, r, normalize_angle(alpha + b), beta}));
  return pieces_of(std::move(out));
}

TrimOutcome trim_circle(const doc::Circle& circle, Vec2 pick, std::span<const PolylineSegment> edges) {
  const Vec2 c = circle.center.xy();
  const double r = std::fabs(circle.radius);
  const PolylineSegment self{ArcSegment{CircularArc{c, r, 0.0, kFullCircleEnd}, true}};
  std::vector<double> angles;
  for (const PolylineSegment& edge : edges)
    for (Vec2 p : geom::intersect_curve_pair(self, edge, false))
      angles.push_back(normalize_angle(std::atan2(p.y - c.y, p.x - c.x)));
  angles = sorted_distinct(std::move(angles));
  if (angles.size() < 2) return fail(TrimFailure::CircleNeedsTwoCuts);
  const double theta = normalize_angle(std::atan2(pick.y - c.y, pick.x - c.x));
  std::erase_if(angles, [&](double a) {
    const double d = normalize_angle(a - theta);
    return std::min(d, kTwoPi - d) * r <= kPickOnCutDistance;
  });
  if (angles.size() < 2) return fail(TrimFailure::PickOnCut);
  const std::optional<std::size_t> k = gap_holding(angles, theta, true);
  std::vector<doc::EntityKind> out;
  if (k) {
    out.push_back(doc::make_kind(doc::Arc{{c.x, c.y, 0.0}, r, angles[*k % angles.size()], angles[*k - 1]}));
  }
  return pieces_of(std::move(out));
}

TrimOutcome trim_ellipse(const doc::Ellipse& ellipse, Vec2 pick, std::span<const PolylineSegment> edges) {
  const double s = ellipse.start;
  const double e = ellipse.end;
  const double n_sweep = normalize_angle(e - s);
  const bool closed = !std::isfinite(e - s) || n_sweep <= 1e-9 || std::fabs(n_sweep - kTwoPi) <= 1e-9;
  const geom::EllipticArc whole{ellipse.center.xy(), ellipse.major.xy(), ellipse.ratio, 0.0, kTwoPi};
  std::vector<double> cuts;
  for (const PolylineSegment& edge : edges)
    for (Vec2 p : ellipse_edge_intersections(edge, whole)) cuts.push_back(normalize_angle(geom::ellipse_param_of_point(whole, p)));
  const Vec2 m = ellipse.major.xy();
  const double len = std::hypot(m.x, m.y);
  double phi = 0.0;
  if (len >= 1e-9) {
    const Vec2 u = m / len;
    const Vec2 d = pick - ellipse.center.xy();
    phi = normalize_angle(std::atan2((u.x * d.y - u.y * d.x) / std::max(len * ellipse.ratio, 1e-9), u.dot(d) / len));
  }
  const auto piece = [&](double from, double to) {
    return doc::make_kind(doc::Ellipse{{ellipse.center.x, ellipse.center.y, 0.0}, {m.x, m.y, 0.0}, ellipse.ratio, from, to});
  };
  if (closed) {
    cuts = sorted_distinct(std::move(cuts));
    if (cuts.size() < 2) return fail(TrimFailure::EllipseNeedsTwoCuts);
    const std::optional<std::size_t> k = gap_holding(cuts, phi, false);
    if (!k) return fail(TrimFailure::MissesEdges);
    std::vector<doc::EntityKind> out;
    out.push_back(piece(cuts[*k % cuts.size()], cuts[*k - 1]));
    return pieces_of(std::move(out));
  }
  std::vector<double> rel;
  for (double p : cuts) {
    const double v = normalize_angle(p - s);
    if (v > 1e-9 && v < n_sweep - 1e-9) rel.push_back(v);
  }
  std::sort(rel.begin(), rel.end());
  const double q = std::min(normalize_angle(phi - s), n_sweep);
  const auto [below, above] = cuts_around(rel, q);
  const double a = below.value_or(0.0);
  const double b = above.value_or(n_sweep);
  if (a == 0.0 && b == n_sweep) return fail(TrimFailure::MissesEdges);
  std::vector<doc::EntityKind> out;
  if (a > 0.0) out.push_back(piece(s, normalize_angle(a + s)));
  if (b < n_sweep) out.push_back(piece(normalize_angle(s + b), e));
  return pieces_of(std::move(out));
}

TrimOutcome trim_spline(const geom::Spline& spline, Vec2 pick, std::span<const PolylineSegment> edges) {
  if (!geom::spline_is_valid(spline)) return fail(TrimFailure::InvalidSpline);
  const double lo = spline.knots[spline.degree];
  const double hi = spline.knots[spline.control.size()];
  const double eps = 1e-9 * (hi - lo);
  std::vector<double> cuts;
  for (const PolylineSegment& edge : edges) {
    for (Vec2 p : geom::curve_spline_intersections(edge, spline)) {
      const std::optional<double> t = geom::spline_nearest_param(spline, p);
      if (t && *t > lo + eps && *t < hi - eps) cuts.push_back(*t);
    }
  }
  cuts = sorted_distinct(std::move(cuts));
  const double at = geom::spline_nearest_param(spline, pick).value_or((lo + hi) / 2.0);
  if (spline.closed) return trim_closed_spline(spline, cuts, at);
  const auto [below, above] = cuts_around(cuts, at);
  const double a = below.value_or(lo);
  const double b = above.value_or(hi);
  if (a == lo && b == hi) return fail(TrimFailure::MissesEdges);
  std::vector<doc::EntityKind> out;
  if (a > lo)
    if (auto part = geom::spline_sub_range(spline, lo, a)) out.push_back(doc::make_kind(std::move(*part)));
  if (b < hi)
    if (auto part = geom::spline_sub_range(spline, b, hi)) out.push_back(doc::make_kind(std::move(*part)));
  return pieces_of(std::move(out));
}

}  // namespace

TrimOutcome trim_geometry(const doc::EntityKind& kind, Vec2 pick, bool self_cutting,
                          std::span<const PolylineSegment> edges) {
  if (const auto* line = doc::kind_if<doc::Line>(kind)) return trim_line(*line, pick, edges);
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) return trim_arc(*arc, pick, edges);
  if (const auto* circle = doc::kind_if<doc::Circle>(kind)) return trim_circle(*circle, pick, edges);
  if (const auto* poly = doc::kind_if<doc::LwPolyline>(kind)) return trim_polyline(*poly, pick, self_cutting, edges);
  return trim_ellipse_or_spline(kind, edges, pick);
}

TrimOutcome trim_ellipse_or_spline(const doc::EntityKind& kind, std::span<const PolylineSegment> edges, Vec2 pick) {
  if (const auto* ellipse = doc::kind_if<doc::Ellipse>(kind)) return trim_ellipse(*ellipse, pick, edges);
  if (const auto* spline = doc::kind_if<doc::Spline>(kind)) return trim_spline(*spline, pick, edges);
  return fail(TrimFailure::CannotTrimObject);
}

std::vector<Vec2> offset_point_run(std::span<const Vec2> points, double distance, bool closed) {
  const std::size_t n = points.size();
  std::vector<Vec2> out(points.begin(), points.end());
  if (n == 0) return out;
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 dir;
    if (n == 1) {
      if (closed) continue;
      dir = {1.0, 0.0};
    } else if (i == 0) {
      dir = closed && n >= 3 ? points[1] - points[n - 2] : points[1] - points[0];
    } else if (i + 1 == n) {
      dir = closed && n >= 3 ? points[1] - points[n - 2] : points[n - 1] - points[n - 2];
    } else {
      dir = points[i + 1] - points[i - 1];
    }
    const double len = std::hypot(dir.x, dir.y);
    if (!(len > 1e-9)) continue;
    const Vec2 u = dir / len;
    out[i] = points[i] + Vec2{-u.y, u.x} * distance;
  }
  return out;
}

}  // namespace ovik::engine
