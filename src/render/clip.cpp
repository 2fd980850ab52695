#include "render/clip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/points.hpp"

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

// One Sutherland-Hodgman pass against the half-plane `keep`, over the edges u -> v of the closed
// ring in order: a ring wholly inside comes back starting one vertex on.
template <class Keep, class Cut>
std::vector<Vec2> clip_pass(const std::vector<Vec2>& poly, Keep keep, Cut cut) {
  std::vector<Vec2> out;
  if (poly.empty()) return out;
  out.reserve(poly.size() + 4);
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vec2 u = poly[i], v = poly[(i + 1) % poly.size()];
    const bool u_in = keep(u), v_in = keep(v);
    if (u_in != v_in) out.push_back(cut(u, v));
    if (v_in) out.push_back(v);
  }
  return out;
}

// The crossing parameter on one axis, clamped to [0, 1]; 0 when it is not finite.
double crossing(double bound, double u, double v) {
  const double t = (bound - u) / (v - u);
  return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}
Vec2 lerp_at_x(Vec2 a, Vec2 b, double x) { return a + (b - a) * crossing(x, a.x, b.x); }
Vec2 lerp_at_y(Vec2 a, Vec2 b, double y) { return a + (b - a) * crossing(y, a.y, b.y); }

// hi − lo, an overflow counting as the largest finite value.
double rect_span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) ? std::numeric_limits<double>::max() : d;
}

}  // namespace

std::vector<std::vector<Vec2>> clip_polyline_to_rect(std::span<const Vec2> points, const ClipBounds& r) {
  std::vector<std::vector<Vec2>> runs;
  if (!r.valid() || points.empty()) return runs;
  if (std::all_of(points.begin(), points.end(), [&](Vec2 p) { return inside(p, r); })) {
    if (points.size() >= 2) runs.emplace_back(points.begin(), points.end());
    return runs;
  }
  std::vector<Vec2> cur;
  const auto close = [&] {
    if (cur.size() >= 2) runs.push_back(std::move(cur));
    cur.clear();
  };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    double t0 = 0.0, t1 = 1.0;
    if (!a.is_finite() || !b.is_finite() || !clip_parameter(a, b - a, r, t0, t1)) {
      close();
      continue;
    }
    const Vec2 p = t0 == 0.0 ? a : a + (b - a) * t0;
    const Vec2 q = t1 == 1.0 ? b : a + (b - a) * t1;
    // A part that starts where the run ends continues it.
    if (cur.empty() || cur.back().distance(p) > 1e-12) {
      close();
      cur.push_back(p);
    }
    cur.push_back(q);
    if (q.distance(b) > 1e-12) close();
  }
  close();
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
  if (direction.x == 0.0 && direction.y == 0.0) return std::nullopt;
  const double w = rect_span(r.x0, r.x1), h = rect_span(r.y0, r.y1);
  const Vec2 centre{overflow_free_midpoint(r.x0, r.x1), overflow_free_midpoint(r.y0, r.y1)};
  const double reach = 2.0 * (w + h + (base - centre).length()) / std::max(direction.length(), 1e-300);
  double t0 = ray ? 0.0 : -reach, t1 = reach;
  if (!clip_parameter(base, direction, r, t0, t1) || !std::isfinite(t0) || !std::isfinite(t1)) return std::nullopt;
  return std::array<Vec2, 2>{base + direction * t0, base + direction * t1};
}

bool clip_segment_to_rect(Vec2 a, Vec2 b, const ClipBounds& rect, double& t0, double& t1) noexcept {
  t0 = 0.0;
  t1 = 1.0;
  return clip_parameter(a, {b.x - a.x, b.y - a.y}, rect, t0, t1) && std::isfinite(t0) && std::isfinite(t1);
}

}  // namespace ovik::render
