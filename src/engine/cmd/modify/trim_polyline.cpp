// Trimming a 2D bulge polyline. Distances along the polyline (from its first vertex, over its
// line and arc segments) are its parameters: cuts, the pick and the pieces are all distances.

#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>
#include <optional>

#include "engine/cmd/modify/trim_geometry.hpp"
#include "geom/curve_trim.hpp"
#include "geom/intersect.hpp"

namespace ovik::engine {

using geom::ArcSegment;
using geom::BulgeVertex;
using geom::LineSegment;
using geom::PolylineSegment;
using geom::Vec2;

namespace {

TrimOutcome pl_fail(TrimFailure reason) { return {TrimOutcome::Failure{reason}}; }

const LineSegment* as_line(const PolylineSegment& s) { return std::get_if<LineSegment>(&s); }

// Two line segments running along one line (either way); an arc is never parallel.
bool parallel_lines(const PolylineSegment& a, const PolylineSegment& b) {
  const LineSegment* la = as_line(a);
  const LineSegment* lb = as_line(b);
  if (!la || !lb) return false;
  const Vec2 d1 = la->end - la->start;
  const Vec2 d2 = lb->end - lb->start;
  return std::fabs(d1.cross(d2)) < 1e-8 * d1.length() * d2.length();
}

bool pl_boxes_overlap(const geom::Box2& a, const geom::Box2& b) {
  if (!a.is_valid() || !b.is_valid()) return false;
  return !(a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y);
}

geom::Box2 pl_box_union(const geom::Box2& a, const geom::Box2& b) {
  if (!a.is_valid()) return b;
  if (!b.is_valid()) return a;
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)}, {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

struct Chain {
  std::vector<ChainSegment> segments;
  std::vector<double> starts;
  std::vector<double> lengths;
  double total = 0.0;
  bool closed = false;

  std::size_t size() const { return segments.size(); }
  const PolylineSegment& seg(std::size_t i) const { return segments[i].segment; }
  // The segment before i (wrapping on a closed polyline); none at the start of an open one.
  std::optional<std::size_t> before(std::size_t i) const {
    if (i > 0) return i - 1;
    if (closed && size() > 0) return size() - 1;
    return std::nullopt;
  }
  std::optional<std::size_t> after(std::size_t i) const {
    if (i + 1 < size()) return i + 1;
    if (closed && size() > 0) return 0;
    return std::nullopt;
  }
};

// The corners of the polyline and, on the stretch around the picked segment, the points where it
// crosses itself.
std::expected<std::vector<double>, TrimFailure> self_cuts(const Chain& chain, std::size_t picked) {
  const std::size_t n = chain.size();
  std::vector<double> cuts;
  for (std::size_t k = chain.closed ? 0 : 1; k < n; ++k) {
    const std::size_t prev = k == 0 ? n - 1 : k - 1;
    if (!parallel_lines(chain.seg(prev), chain.seg(k))) cuts.push_back(chain.starts[k]);
  }
  // The run: the picked segment with the segments that continue it straight on either side.
  std::vector<std::size_t> run{picked};
  for (std::size_t cur = picked; run.size() < n;) {
    const std::optional<std::size_t> prev = chain.before(cur);
    if (!prev || !parallel_lines(chain.seg(*prev), chain.seg(cur))) break;
    run.insert(run.begin(), *prev);
    cur = *prev;
  }
  for (std::size_t cur = picked; run.size() < n;) {
    const std::optional<std::size_t> next = chain.after(cur);
    if (!next || !parallel_lines(chain.seg(cur), chain.seg(*next))) break;
    run.push_back(*next);
    cur = *next;
  }
  std::vector<geom::Box2> boxes;
  boxes.reserve(n);
  for (const ChainSegment& s : chain.segments) boxes.push_back(geom::segment_extents(s.segment));
  geom::Box2 run_box = geom::Box2::empty();
  for (std::size_t r : run) run_box = pl_box_union(run_box, boxes[r]);
  std::vector<std::size_t> candidates;
  for (std::size_t c = 0; c < n; ++c)
    if (pl_boxes_overlap(boxes[c], run_box)) candidates.push_back(c);
  std::uint64_t pairs = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(run.size()), static_cast<std::uint64_t>(candidates.size()),
                             &pairs) ||
      pairs > kMaxSelfCutPairs)
    return std::unexpected(TrimFailure::TooManySegments);
  std::size_t crossings = 0;
  for (std::size_t r : run) {
    const PolylineSegment& rs = chain.seg(r);
    for (std::size_t c : candidates) {
      if (c == r) continue;
      const PolylineSegment& cs = chain.seg(c);
      if (parallel_lines(rs, cs) || !pl_boxes_overlap(boxes[r], boxes[c])) continue;
      for (Vec2 p : geom::intersect_curve_pair(rs, cs, false)) {
        const double t = geom::segment_fraction_at(rs, p);
        bool record = false;
        if (t > 1e-9 && t < 0.999999999) {
          record = true;
        } else if (t <= 1e-9) {
          const std::optional<std::size_t> prev = chain.before(r);
          record = (!chain.closed && r == 0) || (prev && parallel_lines(chain.seg(*prev), rs));
        } else {
          const std::optional<std::size_t> next = chain.after(r);
          record = (!chain.closed && r + 1 == n) || (next && parallel_lines(rs, chain.seg(*next)));
        }
        if (!record) continue;
        if (++crossings > kMaxSelfCrossings) return std::unexpected(TrimFailure::TooManyCrossings);
        cuts.push_back(chain.starts[r] + t * chain.lengths[r]);
      }
    }
  }
  return cuts;
}

}  // namespace

std::vector<ChainSegment> polyline_chain(const doc::LwPolyline& poly) {
  const auto& v = poly.vertices;
  const std::size_t n = v.size();
  const std::size_t pieces = n == 0 ? 0 : (poly.closed ? n : n - 1);
  std::vector<ChainSegment> out;
  out.reserve(pieces);
  for (std::size_t i = 0; i < pieces; ++i) {
    const Vec2 p0 = v[i].p;
    const Vec2 p1 = v[i + 1 == n ? 0 : i + 1].p;
    const double bulge = v[i].bulge;
    if (std::fabs(bulge) < 1e-12 && geom::line_length(p0, p1) <= 1e-9) continue;
    ChainSegment s{PolylineSegment{LineSegment{p0, p1}}, v[i].start_width, v[i].end_width};
    if (auto arc = geom::bulge_arc(p0, p1, bulge)) s.segment = *arc;
    out.push_back(s);
  }
  return out;
}

std::vector<BulgeVertex> polyline_sub_range(std::span<const ChainSegment> chain, double from, double to) {
  std::vector<BulgeVertex> out;
  double e = 0.0;
  for (const ChainSegment& cs : chain) {
    const PolylineSegment& seg = cs.segment;
    const double h = geom::segment_length(seg);
    if (h > 1e-15 && e < to - 1e-12 && from + 1e-12 < e + h) {
      const double t0 = std::clamp((from - e) / h, 0.0, 1.0);
      const double t1 = std::clamp((to - e) / h, 0.0, 1.0);
      const Vec2 first = geom::segment_point_at(seg, t0);
      double bulge = 0.0;
      if (const auto* arc = std::get_if<ArcSegment>(&seg)) {
        const double sweep = geom::ccw_sweep(arc->arc.start_angle, arc->arc.end_angle);
        bulge = std::tan((t1 - t0) * sweep / 4.0);
        if (!arc->ccw) bulge = -bulge;
      }
      // Widths run linearly along the segment, so a cut keeps the width the polyline has there.
      const double w0 = cs.start_width + (cs.end_width - cs.start_width) * t0;
      const double w1 = cs.start_width + (cs.end_width - cs.start_width) * t1;
      if (!out.empty() && out.back().p.distance(first) <= 1e-9) {
        out.back().bulge = bulge;
        out.back().start_width = w0;
        out.back().end_width = w1;
      } else {
        out.push_back(BulgeVertex{first, bulge, w0, w1});
      }
      out.push_back(BulgeVertex{geom::segment_point_at(seg, t1), 0.0, 0.0, 0.0});
    }
    e += h;
  }
  return out;
}

std::vector<BulgeVertex> sub_polyline(std::span<const PolylineSegment> segments, double from, double to) {
  std::vector<ChainSegment> chain;
  chain.reserve(segments.size());
  for (const PolylineSegment& s : segments) chain.push_back(ChainSegment{s, 0.0, 0.0});
  return polyline_sub_range(chain, from, to);
}

doc::LwPolyline polyline_piece_from_vertices(std::vector<BulgeVertex> vertices) {
  doc::LwPolyline out;
  const std::size_t n = vertices.size();
  const bool may_close =
      n > 3 || (n == 3 && (std::fabs(vertices[0].bulge) > 1e-12 || std::fabs(vertices[1].bulge) > 1e-12));
  if (may_close) {
    const Vec2 first = vertices.front().p;
    const Vec2 last = vertices.back().p;
    const double tol = (std::max(first.length(), last.length()) + 1.0) * 1.4210854715202004e-14;
    if (std::isfinite(tol) && first.distance(last) <= tol) {
      vertices.pop_back();
      out.closed = true;
    }
  }
  out.vertices = std::move(vertices);
  return out;
}

TrimOutcome trim_polyline(const doc::LwPolyline& poly, Vec2 pick, bool self_cutting,
                          std::span<const PolylineSegment> edges) {
  Chain chain;
  chain.segments = polyline_chain(poly);
  chain.closed = poly.closed;
  const std::size_t n = chain.size();
  std::vector<double> edge_cuts;
  std::size_t picked = 0;
  double pick_at = 0.0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < n; ++k) {
    const PolylineSegment& seg = chain.seg(k);
    const double s = chain.total;
    const double h = geom::segment_length(seg);
    chain.starts.push_back(s);
    chain.lengths.push_back(h);
    for (const PolylineSegment& edge : edges)
      for (Vec2 p : geom::intersect_curve_pair(seg, edge, false)) edge_cuts.push_back(s + h * geom::segment_fraction_at(seg, p));
    const Vec2 near = geom::segment_nearest_point(seg, pick);
    const double dist = near.distance(pick);
    if (dist < best) {
      best = dist;
      picked = k;
      pick_at = s + h * geom::segment_fraction_at(seg, near);
    }
    chain.total += h;
  }
  const double total = chain.total;
  std::vector<double> own;
  if (self_cutting && n > 0) {
    auto cuts = self_cuts(chain, picked);
    if (!cuts) return pl_fail(cuts.error());
    own = std::move(*cuts);
  }
  if (!poly.closed) {
    const auto outside = [&](double c) { return !(c > 1e-9 && c < total - 1e-9); };
    std::erase_if(edge_cuts, outside);
    std::erase_if(own, outside);
  }
  const auto near_to = [&](double c, double p) {
    const double d = std::fabs(c - p);
    if (d <= kPickOnCutDistance) return true;
    return poly.closed && std::min(d, total - d) <= kPickOnCutDistance;
  };
  // A pick on a corner or crossing of the polyline itself says nothing about what to remove.
  if (std::any_of(own.begin(), own.end(), [&](double c) { return near_to(c, pick_at); })) return {TrimOutcome::Nothing{}};
  const std::size_t before = edge_cuts.size();
  std::erase_if(edge_cuts, [&](double c) { return near_to(c, pick_at); });
  const bool discarded = edge_cuts.size() != before;
  std::vector<double> cuts = std::move(edge_cuts);
  cuts.insert(cuts.end(), own.begin(), own.end());
  std::sort(cuts.begin(), cuts.end());
  if (cuts.empty()) return pl_fail(discarded ? TrimFailure::PickOnCut : TrimFailure::MissesEdges);
  if (poly.closed && std::all_of(cuts.begin(), cuts.end(), [&](double c) { return near_to(c, cuts.front()); }))
    return pl_fail(TrimFailure::CurveNeedsTwoCuts);
  std::optional<double> a;
  std::optional<double> b;
  for (double c : cuts) {
    if (c < pick_at) a = c;
    if (c > pick_at && !b) b = c;
  }
  std::vector<doc::EntityKind> out;
  const auto keep = [&](doc::LwPolyline piece) {
    if (piece.vertices.size() >= 2) out.push_back(doc::make_kind(std::move(piece)));
  };
  if (!poly.closed) {
    if (a) keep(polyline_piece_from_vertices(polyline_sub_range(chain.segments, 0.0, *a)));
    if (b) keep(polyline_piece_from_vertices(polyline_sub_range(chain.segments, *b, total)));
    return {TrimOutcome::Pieces{std::move(out)}};
  }
  const double lo = a.value_or(cuts.back() - total);
  const double hi = b.value_or(total + cuts.front());
  std::vector<ChainSegment> twice = chain.segments;
  twice.insert(twice.end(), chain.segments.begin(), chain.segments.end());
  doc::LwPolyline piece;
  piece.vertices = hi > total ? polyline_sub_range(twice, hi - total, lo) : polyline_sub_range(twice, hi, lo + total);
  keep(std::move(piece));
  return {TrimOutcome::Pieces{std::move(out)}};
}

}  // namespace ovik::engine
