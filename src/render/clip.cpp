#include "render/clip.hpp"

#include <algorithm>
#include <cmath>

namespace ovik::render {
namespace {

bool inside(Vec2 p, const ClipBounds& r) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

// Liang-Barsky: the parameter range of a + t·(b − a) inside the rectangle, within [t0, t1].
bool clip_parameter(Vec2 a, Vec2 d, const ClipBounds& r, double& t0, double& t1) noexcept {
  const double p[4] = {-d.x, d.x, -d.y, d.y};
  const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  return t0 <= t1;
}

// One Sutherland-Hodgman pass against the half-plane `keep`.
template <class Keep, class Cut>
std::vector<Vec2> clip_pass(const std::vector<Vec2>& poly, Keep keep, Cut cut) {
  std::vector<Vec2> out;
  if (poly.empty()) return out;
  out.reserve(poly.size() + 4);
  Vec2 prev = poly.back();
  bool prev_in = keep(prev);
  for (const Vec2& cur : poly) {
    const bool cur_in = keep(cur);
    if (cur_in != prev_in) out.push_back(cut(prev, cur));
    if (cur_in) out.push_back(cur);
    prev = cur;
    prev_in = cur_in;
  }
  return out;
}

Vec2 lerp_at_x(Vec2 a, Vec2 b, double x) {
  const double t = (x - a.x) / (b.x - a.x);
  return {x, a.y + t * (b.y - a.y)};
}
Vec2 lerp_at_y(Vec2 a, Vec2 b, double y) {
  const double t = (y - a.y) / (b.y - a.y);
  return {a.x + t * (b.x - a.x), y};
}

}  // namespace

std::vector<std::vector<Vec2>> clip_polyline_to_rect(std::span<const Vec2> points, const ClipBounds& r) {
  std::vector<std::vector<Vec2>> runs;
  if (!r.valid() || points.empty()) return runs;
  if (std::all_of(points.begin(), points.end(), [&](Vec2 p) { return inside(p, r); })) {
    runs.emplace_back(points.begin(), points.end());
    return runs;
  }
  std::vector<Vec2> cur;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    double t0 = 0.0, t1 = 1.0;
    if (!a.is_finite() || !b.is_finite() || !clip_parameter(a, b - a, r, t0, t1)) {
      if (cur.size() >= 2) runs.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    const Vec2 p = t0 == 0.0 ? a : a + (b - a) * t0;
    const Vec2 q = t1 == 1.0 ? b : a + (b - a) * t1;
    if (cur.empty() || t0 != 0.0) {
      if (cur.size() >= 2) runs.push_back(std::move(cur));
      cur.clear();
      cur.push_back(p);
    }
    cur.push_back(q);
    if (t1 != 1.0) {
      if (cur.size() >= 2) runs.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (cur.size() >= 2) runs.push_back(std::move(cur));
  return runs;
}

std::vector<Vec2> clip_polygon_to_rect(std::span<const Vec2> polygon, const ClipBounds& r) {
  if (!r.valid()) return {};
  std::vector<Vec2> poly(polygon.begin(), polygon.end());
  for (const Vec2& p : poly)
    if (!p.is_finite()) return {};
  poly = clip_pass(poly, [&](Vec2 p) { return p.x >= r.x0; }, [&](Vec2 a, Vec2 b) { return lerp_at_x(a, b, r.x0); });
  poly = clip_pass(poly, [&](Vec2 p) { return p.x <= r.x1; }, [&](Vec2 a, Vec2 b) { return lerp_at_x(a, b, r.x1); });
  poly = clip_pass(poly, [&](Vec2 p) { return p.y >= r.y0; }, [&](Vec2 a, Vec2 b) { return lerp_at_y(a, b, r.y0); });
  poly = clip_pass(poly, [&](Vec2 p) { return p.y <= r.y1; }, [&](Vec2 a, Vec2 b) { return lerp_at_y(a, b, r.y1); });
  if (poly.size() < 3) return {};
  return poly;
}

std::vector<Vec2> clip_triangles_to_rect(std::span<const Vec2> triangles, const ClipBounds& r) {
  std::vector<Vec2> out;
  if (!r.valid()) return out;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const std::span<const Vec2> tri = triangles.subspan(i, 3);
    if (inside(tri[0], r) && inside(tri[1], r) && inside(tri[2], r)) {
      out.insert(out.end(), tri.begin(), tri.end());
      continue;
    }
    const std::vector<Vec2> poly = clip_polygon_to_rect(tri, r);
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
      out.push_back(poly[0]);
      out.push_back(poly[k]);
      out.push_back(poly[k + 1]);
    }
  }
  return out;
}

std::optional<std::array<Vec2, 2>> clip_infinite_line_to_rect(Vec2 base, Vec2 direction, bool ray, const ClipBounds& r) {
  if (!r.valid() || !base.is_finite() || !direction.is_finite()) return std::nullopt;
  for (double v : {r.x0, r.y0, r.x1, r.y1})
    if (!std::isfinite(v)) return std::nullopt;
  const double len = std::hypot(direction.x, direction.y);
  if (len == 0.0) return std::nullopt;
  const Vec2 centre{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
  const double reach = 2.0 * ((r.x1 - r.x0) + (r.y1 - r.y0) + std::hypot(base.x - centre.x, base.y - centre.y)) /
                       std::max(len, 1e-300);
  double t0 = ray ? 0.0 : -reach, t1 = reach;
  if (!clip_parameter(base, direction, r, t0, t1)) return std::nullopt;
  return std::array<Vec2, 2>{base + direction * t0, base + direction * t1};
}

bool clip_segment_to_rect(Vec2 a, Vec2 b, const ClipBounds& rect, double& t0, double& t1) noexcept {
  t0 = 0.0;
  t1 = 1.0;
  return clip_parameter(a, {b.x - a.x, b.y - a.y}, rect, t0, t1) && std::isfinite(t0) && std::isfinite(t1);
}

}  // namespace ovik::render
