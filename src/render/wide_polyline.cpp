#include "render/wide_polyline.hpp"

#include <algorithm>
#include <cmath>

#include "geom/polyline.hpp"
#include "render/linetype.hpp"

namespace ovik::render {
namespace {

// A segment of the polyline with the vertex its widths come from.
struct WideSegment {
  geom::PolylineSegment segment;
  double w0 = 0.0, w1 = 0.0;
};

std::vector<WideSegment> wide_segments(const doc::LwPolyline& poly) {
  std::vector<WideSegment> out;
  const auto& v = poly.vertices;
  const std::size_t n = v.size();
  const std::size_t cuts = n == 0 ? 0 : (poly.closed ? n : n - 1);
  const bool constant = poly.const_width > 0.0;
  for (std::size_t i = 0; i < cuts; ++i) {
    const Vec2 p0 = v[i].p, p1 = v[i + 1 == n ? 0 : i + 1].p;
    geom::PolylineSegment seg = geom::LineSegment{p0, p1};
    if (auto arc = geom::bulge_arc(p0, p1, v[i].bulge)) seg = *arc;
    else if (geom::line_length(p0, p1) <= 1e-9) continue;
    out.push_back({seg, constant ? poly.const_width : v[i].start_width, constant ? poly.const_width : v[i].end_width});
  }
  return out;
}

// The centre-line points of a segment: flattened while the budget lasts, else its two ends.
void segment_points(const geom::PolylineSegment& seg, double tolerance, std::size_t& budget, std::vector<Vec2>& out) {
  out.clear();
  if (budget > 0) {
    geom::flatten_segment(seg, tolerance, out);
    budget -= std::min(budget, out.size());
    return;
  }
  out.push_back(geom::segment_point_at(seg, 0.0));
  out.push_back(geom::segment_point_at(seg, 1.0));
}

Vec2 left_normal(Vec2 d, double half) {
  const double len = d.length();
  return len > 1e-9 ? Vec2{-d.y, d.x} * (half / len) : Vec2{0.0, 0.0};
}

Vec2 unit(Vec2 d) {
  const double len = d.length();
  return len > 1e-9 ? d * (1.0 / len) : Vec2{0.0, 0.0};
}

// The ends of a segment a corner wedge needs.
struct JoinEnd {
  Vec2 first, second;  // the first two centre points
  Vec2 first_left, first_right, second_left, second_right;
  double start_half = 0.0;
  Vec2 before_last, last;  // the last two centre points
  Vec2 before_last_left, before_last_right, last_left, last_right;
  double end_half = 0.0;
};

void join_triangles(std::vector<Vec2>& out, const JoinEnd& in, const JoinEnd& outgoing) {
  const double f = std::max(in.end_half, outgoing.start_half);
  if (!(f > 0.0)) return;
  const Vec2 c = in.last;
  const Vec2 u_in = unit(c - in.before_last), u_out = unit(outgoing.second - c);
  const double k = u_in.cross(u_out);
  if (std::abs(k) <= 1e-12) return;
  // The outer side of a left turn is the right side.
  const bool left_turn = k > 0.0;
  const Vec2 A = left_turn ? in.before_last_right : in.before_last_left;
  const Vec2 C = left_turn ? in.last_right : in.last_left;
  const Vec2 T = left_turn ? outgoing.first_right : outgoing.first_left;
  const Vec2 V = left_turn ? outgoing.second_right : outgoing.second_left;
  const Vec2 d1 = C - A, d2 = T - V;
  const double e = d1.cross(d2);
  const bool parallel = std::abs(e) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14;
  if (!parallel) {
    // A + s·(C - A) = V + r·(T - V): at or beyond C on the incoming line, at or before T on the
    // outgoing one.
    const Vec2 w = V - A;
    const double s = w.cross(d2) / e;
    const double r = w.cross(d1) / e;
    const Vec2 M = A + d1 * s;
    if (s >= 0.999999999 && r >= 0.999999999 && std::isfinite(M.x) && std::isfinite(M.y) &&
        (M - c).length() <= 10.0 * f) {
      out.insert(out.end(), {c, C, M, c, M, T});
      return;
    }
  }
  out.insert(out.end(), {c, C, T});
}

}  // namespace

bool polyline_has_width(const doc::LwPolyline& poly) noexcept {
  if (poly.const_width > 0.0) return true;
  for (const auto& v : poly.vertices)
    if (v.start_width > 0.0 || v.end_width > 0.0) return true;
  return false;
}

std::vector<Vec2> wide_polyline_triangles(const doc::LwPolyline& poly, double tolerance) {
  std::vector<Vec2> out;
  std::vector<JoinEnd> joins;
  std::size_t budget = kWideFlattenBudget;
  std::vector<Vec2> pts;
  for (const WideSegment& seg : wide_segments(poly)) {
    segment_points(seg.segment, tolerance, budget, pts);
    const std::size_t S = pts.size();
    if (S < 2) continue;
    std::vector<Vec2> left(S), right(S);
    for (std::size_t j = 0; j < S; ++j) {
      const Vec2 d = j + 1 < S ? pts[j + 1] - pts[j] : pts[j] - pts[j - 1];
      const double half = (seg.w0 + (seg.w1 - seg.w0) * double(j) / double(S - 1)) / 2.0;
      const Vec2 g = left_normal(d, half);
      left[j] = pts[j] + g;
      right[j] = pts[j] - g;
      if (j > 0 && out.size() < kWideBandPointLimit)
        out.insert(out.end(), {left[j - 1], right[j - 1], right[j], left[j - 1], right[j], left[j]});
    }
    if ((pts[1] - pts[0]).length() > 1e-9 && (pts[S - 1] - pts[S - 2]).length() > 1e-9)
      joins.push_back({pts[0], pts[1], left[0], right[0], left[1], right[1], seg.w0 / 2.0, pts[S - 2], pts[S - 1],
                       left[S - 2], right[S - 2], left[S - 1], right[S - 1], seg.w1 / 2.0});
  }
  for (std::size_t i = 0; i + 1 < joins.size() && out.size() < kWideBandPointLimit; ++i)
    join_triangles(out, joins[i], joins[i + 1]);
  if (poly.closed && joins.size() >= 2 && out.size() < kWideBandPointLimit) join_triangles(out, joins.back(), joins.front());
  return out;
}

double first_segment_length(const doc::LwPolyline& poly, double tolerance) {
  if (poly.vertices.size() < 2) return 0.0;
  geom::BulgePolyline first{{poly.vertices[0], poly.vertices[1]}, false};
  std::size_t budget = kWideFlattenBudget;
  const std::vector<Vec2> pts = geom::flatten_polyline(first, tolerance, budget);
  double len = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i) len += (pts[i] - pts[i - 1]).length();
  return len;
}

std::optional<SpineRecord> spine_sample(const std::vector<SpineRecord>& spine, double x) {
  if (spine.empty()) return std::nullopt;
  const auto it = std::upper_bound(spine.begin(), spine.end(), x,
                                   [](double v, const SpineRecord& r) { return v < r.distance; });
  const std::size_t j = it == spine.begin() ? 0 : std::size_t(it - spine.begin()) - 1;
  if (j + 1 >= spine.size() || spine[j + 1].distance - spine[j].distance <= 1e-15) return spine[j];
  const SpineRecord& a = spine[j];
  const SpineRecord& b = spine[j + 1];
  const double t = std::clamp((x - a.distance) / (b.distance - a.distance), 0.0, 1.0);
  SpineRecord s;
  s.position = a.position + (b.position - a.position) * t;
  s.tangent = unit(b.position - a.position);
  s.half_width = a.half_width + (b.half_width - a.half_width) * t;
  s.distance = x;
  return s;
}

WideBand render_wide_polyline(const doc::LwPolyline& poly, double tolerance, const doc::Linetype& linetype, double scale,
                              double min_pattern_length) {
  WideBand band;
  std::vector<std::vector<SpineRecord>> spines;
  std::size_t budget = kWideFlattenBudget;
  std::vector<Vec2> pts;
  for (const WideSegment& seg : wide_segments(poly)) {
    segment_points(seg.segment, tolerance, budget, pts);
    const std::size_t n = pts.size();
    if (n < 2) continue;
    std::vector<SpineRecord>& spine = spines.emplace_back();
    spine.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
      SpineRecord r;
      r.position = pts[k];
      r.distance = k == 0 ? 0.0 : spine[k - 1].distance + (pts[k] - pts[k - 1]).length();
      r.half_width = (seg.w0 + (seg.w1 - seg.w0) * double(k) / double(n - 1)) / 2.0;
      r.tangent = unit(k + 1 < n ? pts[k + 1] - pts[k] : pts[k] - pts[k - 1]);
      spine.push_back(r);
    }
  }
  DashMode mode = DashMode::Centered;
  double phase = 0.0;
  if (poly.plinegen && spines.size() >= 2) {
    std::vector<SpineRecord> joined;
    for (const auto& spine : spines) {
      const double base = joined.empty() ? 0.0 : joined.back().distance;
      for (SpineRecord r : spine) {
        r.distance += base;
        joined.push_back(r);
      }
    }
    spines.assign(1, std::move(joined));
    if (poly.closed) {
      mode = DashMode::Fitted;
      phase = first_segment_length(poly, tolerance);
    }
  }
  for (const auto& spine : spines) {
    const double L = spine.back().distance;
    std::vector<DashSpan> spans{{0.0, L}};
    if (auto s = dash_length(L, linetype, scale, min_pattern_length, mode, phase)) spans = std::move(*s);
    for (const DashSpan& span : spans) {
      if (span.end - span.start <= 1e-12) {
        const auto s = spine_sample(spine, span.start);
        if (!s) continue;
        if (s->half_width > 0.0) {
          const Vec2 n{-s->tangent.y * s->half_width, s->tangent.x * s->half_width};
          band.dots.push_back({s->position + n, s->position - n});
        } else {
          band.dots.push_back({s->position});
        }
        continue;
      }
      const auto sa = spine_sample(spine, span.start), sb = spine_sample(spine, span.end);
      if (!sa || !sb) continue;
      std::vector<SpineRecord> recs{*sa};
      auto it = std::upper_bound(spine.begin(), spine.end(), span.start,
                                 [](double v, const SpineRecord& r) { return v < r.distance; });
      for (; it != spine.end() && it->distance < span.end; ++it) recs.push_back(*it);
      recs.push_back(*sb);
      std::vector<Vec2>& centre = band.centre_lines.emplace_back();
      centre.reserve(recs.size());
      for (std::size_t i = 0; i < recs.size(); ++i) {
        centre.push_back(recs[i].position);
        if (i == 0) continue;
        const SpineRecord& p = recs[i - 1];
        const SpineRecord& q = recs[i];
        const Vec2 w{-p.tangent.y * p.half_width, p.tangent.x * p.half_width};
        const Vec2 w2{-q.tangent.y * q.half_width, q.tangent.x * q.half_width};
        band.triangles.insert(band.triangles.end(),
                              {p.position + w, p.position - w, q.position - w2, p.position + w, q.position - w2, q.position + w2});
      }
      if (band.triangles.size() > kWideBandPointLimit) return band;
    }
  }
  return band;
}

}  // namespace ovik::render
