#include "render/clip_polygon.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/clip.hpp"
#include "render/triangulate.hpp"

namespace ovik::render {
namespace {

constexpr double kNear = 1e-12;

double cross2(Vec2 a, Vec2 b) noexcept { return a.x * b.y - a.y * b.x; }

ClipBounds polygon_box(const BandedPolygon& p) noexcept { return {p.box_min().x, p.box_min().y, p.box_max().x, p.box_max().y}; }

// Sub-segments joined into runs: one that starts where the run ends continues it.
struct RunChain {
  std::vector<std::vector<Vec2>> runs;
  std::vector<Vec2> cur;
  void add(Vec2 s, Vec2 e) {
    if (cur.empty() || cur.back().distance(s) > kNear) {
      close();
      cur.push_back(s);
    }
    cur.push_back(e);
  }
  void close() {
    if (cur.size() >= 2) runs.push_back(std::move(cur));
    cur.clear();
  }
};

// The runs of the polyline on the kept side: each segment is cut at its crossings and an
// interval is kept when its middle lies on that side.
std::vector<std::vector<Vec2>> polyline_side(const BandedPolygon& poly, std::span<const Vec2> pts, bool inside) {
  RunChain chain;
  if (pts.size() < 2) return {};
  const ClipBounds box = polygon_box(poly);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vec2 a = pts[i], b = pts[i + 1];
    if (!a.is_finite() || !b.is_finite()) {
      chain.close();
      continue;
    }
    double t0 = 0.0, t1 = 1.0;
    if (!clip_segment_to_rect(a, b, box, t0, t1)) {
      if (inside) chain.close();
      else chain.add(a, b);
      continue;
    }
    std::vector<double> cuts = poly.crossings(a, b);
    cuts.push_back(1.0);
    double from = 0.0;
    bool any = false;
    for (double to : cuts) {
      if (to - from > kNear) {
        const Vec2 mid = a + (b - a) * ((from + to) / 2.0);
        if (poly.contains(mid) == inside) {
          chain.add(from == 0.0 ? a : a + (b - a) * from, to == 1.0 ? b : a + (b - a) * to);
          any = true;
        } else {
          chain.close();
        }
      }
      from = to;
    }
    if (!any) chain.close();
  }
  chain.close();
  return std::move(chain.runs);
}

// One Sutherland-Hodgman stage: the part of the polygon left of the edge p-q.
std::vector<Vec2> keep_left_of(const std::vector<Vec2>& poly, Vec2 p, Vec2 q) {
  std::vector<Vec2> out;
  if (poly.empty()) return out;
  const Vec2 d = q - p;
  const auto side = [&](Vec2 v) { return cross2(d, v - p); };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vec2 u = poly[i], v = poly[(i + 1) % poly.size()];
    const double zu = side(u), zv = side(v);
    if (zu >= 0.0) out.push_back(u);
    if ((zu >= 0.0) != (zv >= 0.0)) {
      const double t = zu / (zu - zv);
      if (std::isfinite(t)) out.push_back(u + (v - u) * t);
    }
  }
  return out;
}

bool boxes_overlap(Vec2 amin, Vec2 amax, Vec2 bmin, Vec2 bmax) noexcept {
  return !(amax.x < bmin.x || bmax.x < amin.x || amax.y < bmin.y || bmax.y < amin.y);
}

// The box of the triangle's finite vertices; false when none is finite.
bool triangle_box(std::span<const Vec2> tri, Vec2& lo, Vec2& hi) noexcept {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  lo = {kInf, kInf};
  hi = {-kInf, -kInf};
  for (const Vec2& p : tri) {
    if (!p.is_finite()) continue;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return lo.x <= hi.x && lo.y <= hi.y;
}

// Whether the triangle lies inside the polygon with no edge crossing its boundary.
bool wholly_inside(const BandedPolygon& poly, std::span<const Vec2> tri) {
  for (const Vec2& p : tri)
    if (!poly.contains(p)) return false;
  for (int k = 0; k < 3; ++k)
    if (!poly.crossings(tri[k], tri[(k + 1) % 3]).empty()) return false;
  return true;
}

}  // namespace

std::optional<std::vector<Vec2>> clean_polygon_ring(std::span<const Vec2> points) {
  const std::size_t n = points.size();
  const std::size_t stride = n <= kMaxClipRingPoints ? 1 : (n + kMaxClipRingPoints - 1) / kMaxClipRingPoints;
  std::vector<Vec2> ring;
  ring.reserve(std::min(n, kMaxClipRingPoints));
  for (std::size_t i = 0; i < n; i += stride) {
    const Vec2 p = points[i];
    if (!p.is_finite()) continue;
    if (!ring.empty() && ring.back().distance(p) <= kNear) continue;
    ring.push_back(p);
  }
  while (ring.size() > 1 && ring.back().distance(ring.front()) <= kNear) ring.pop_back();
  if (ring.size() < 3) return std::nullopt;
  Vec2 lo = ring[0], hi = ring[0];
  for (const Vec2& p : ring) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  if (!(hi.x - lo.x > kNear) || !(hi.y - lo.y > kNear)) return std::nullopt;
  double area = 0.0;
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) area += cross2(ring[i] - ring[0], ring[i + 1] - ring[0]);
  if (!(std::abs(area) / 2.0 > 1e-18)) return std::nullopt;
  return ring;
}

std::optional<BandedPolygon> BandedPolygon::build(std::span<const Vec2> points) {
  std::optional<std::vector<Vec2>> ring = clean_polygon_ring(points);
  if (!ring) return std::nullopt;
  BandedPolygon poly;
  poly.ring_ = std::move(*ring);
  poly.min_ = poly.max_ = poly.ring_[0];
  for (const Vec2& p : poly.ring_) {
    poly.min_ = {std::min(poly.min_.x, p.x), std::min(poly.min_.y, p.y)};
    poly.max_ = {std::max(poly.max_.x, p.x), std::max(poly.max_.y, p.y)};
  }
  double height = poly.max_.y - poly.min_.y;
  if (std::isinf(height)) height = std::numeric_limits<double>::max();
  poly.band_height_ = height / static_cast<double>(kClipBands);
  const std::size_t n = poly.ring_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double y1 = poly.ring_[i].y, y2 = poly.ring_[(i + 1) % n].y;
    const std::size_t lo = poly.band_of(std::min(y1, y2)), hi = poly.band_of(std::max(y1, y2));
    for (std::size_t k = lo; k <= hi; ++k) poly.bands_[k].push_back(static_cast<std::uint32_t>(i));
  }
  const std::vector<std::vector<Vec2>> rings{poly.ring_};
  const std::vector<Vec2> tris = triangulate_even_odd(rings);
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    Triangle t{{tris[i], tris[i + 1], tris[i + 2]}, {}, {}};
    if (!triangle_box(t.p, t.min, t.max)) continue;
    if (t.max.x - t.min.x > 0.0 && t.max.y - t.min.y > 0.0) poly.triangles_.push_back(t);
  }
  return poly;
}

std::size_t BandedPolygon::band_of(double y) const noexcept {
  const double q = (y - min_.y) / band_height_;
  if (!(std::isfinite(q) && q > 0.0)) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(std::floor(std::min(q, 1e9))), kClipBands - 1);
}

bool BandedPolygon::contains(Vec2 p) const noexcept {
  if (!p.is_finite() || p.x < min_.x || p.x > max_.x || p.y < min_.y || p.y > max_.y) return false;
  const std::size_t n = ring_.size();
  bool in = false;
  for (std::uint32_t i : bands_[band_of(p.y)]) {
    if (i >= n) continue;
    const Vec2 a = ring_[i], b = ring_[(i + 1) % n];
    if ((p.y < a.y) != (p.y < b.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

std::vector<double> BandedPolygon::crossings(Vec2 a, Vec2 b) const {
  std::vector<double> ts;
  const double ay = std::isnan(a.y) ? b.y : a.y, by = std::isnan(b.y) ? a.y : b.y;
  const std::size_t lo = band_of(std::min(ay, by)), hi = band_of(std::max(ay, by));
  const std::size_t n = ring_.size();
  const Vec2 d = b - a;
  for (std::size_t k = lo; k <= hi; ++k) {
    for (std::uint32_t i : bands_[k]) {
      if (i >= n) continue;
      const Vec2 p = ring_[i], e = ring_[(i + 1) % n] - p;
      const double den = cross2(d, e);
      if (!(std::abs(den) >= 1e-300)) continue;
      const double t = (e.y * (p.x - a.x) - e.x * (p.y - a.y)) / den;
      const double s = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / den;
      if (t > 0.0 && t < 1.0 && s >= -kNear && s <= 1.0 + kNear) ts.push_back(t);
    }
  }
  std::sort(ts.begin(), ts.end());
  std::vector<double> out;
  out.reserve(ts.size());
  for (double t : ts)
    if (out.empty() || t - out.back() > kNear) out.push_back(t);
  return out;
}

std::vector<std::vector<Vec2>> polyline_inside_polygon(const BandedPolygon& polygon, std::span<const Vec2> points) {
  return polyline_side(polygon, points, true);
}

std::vector<std::vector<Vec2>> polyline_outside_polygon(const BandedPolygon& polygon, std::span<const Vec2> points) {
  return polyline_side(polygon, points, false);
}

std::vector<std::vector<Vec2>> line_outside_polygon(const BandedPolygon& polygon, Vec2 base, Vec2 d, bool ray) {
  if (!base.is_finite() || !d.is_finite()) return {};
  const double len = d.length();
  if (!(len >= 1e-300)) return {};
  const Vec2 lo = polygon.box_min(), hi = polygon.box_max();
  const auto span = [](double a, double b) {
    const double v = b - a;
    return std::isinf(v) ? std::numeric_limits<double>::max() : v;
  };
  const double w = span(lo.x, hi.x), h = span(lo.y, hi.y);
  const Vec2 c{lo.x / 2.0 + hi.x / 2.0, lo.y / 2.0 + hi.y / 2.0};
  const double reach = ((base - c).length() + w + h) * 4.0 + 1'000'000.0;
  const Vec2 u = d * (1.0 / len);
  const Vec2 seg[2] = {ray ? base : base - u * reach, base + u * reach};
  return polyline_outside_polygon(polygon, seg);
}

std::vector<Vec2> triangles_inside_polygon(const BandedPolygon& polygon, std::span<const Vec2> tris) {
  std::vector<Vec2> out;
  if (tris.size() < 3) return out;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const std::span<const Vec2> tri = tris.subspan(i, 3);
    Vec2 lo, hi;
    if (!triangle_box(tri, lo, hi) || !boxes_overlap(lo, hi, polygon.box_min(), polygon.box_max())) continue;
    if (wholly_inside(polygon, tri)) {
      out.insert(out.end(), tri.begin(), tri.end());
    } else {
      for (const BandedPolygon::Triangle& t : polygon.triangles()) {
        if (!boxes_overlap(lo, hi, t.min, t.max)) continue;
        std::array<Vec2, 3> c = t.p;
        if (cross2(c[1] - c[0], c[2] - c[0]) < 0.0) std::swap(c[1], c[2]);
        std::vector<Vec2> cut(tri.begin(), tri.end());
        for (int k = 0; k < 3 && !cut.empty(); ++k) cut = keep_left_of(cut, c[k], c[(k + 1) % 3]);
        for (std::size_t k = 2; k < cut.size(); ++k) {
          out.push_back(cut[0]);
          out.push_back(cut[k - 1]);
          out.push_back(cut[k]);
        }
      }
    }
    if (out.size() > kMaxClippedFillPoints) break;
  }
  return out;
}

std::vector<Vec2> triangles_outside_polygon(const BandedPolygon& polygon, std::span<const Vec2> tris) {
  std::vector<Vec2> out;
  if (tris.size() < 3) return out;
  const ClipBounds box = polygon_box(polygon);
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const std::span<const Vec2> tri = tris.subspan(i, 3);
    const bool hidden = std::ranges::all_of(tri, [&](Vec2 p) { return p.is_finite() && box.contains(p); }) &&
                        wholly_inside(polygon, tri);
    if (!hidden) out.insert(out.end(), tri.begin(), tri.end());
  }
  return out;
}

}  // namespace ovik::render
