#include "geom/fillet.hpp"

#include <algorithm>
#include <cmath>

namespace ovik::geom {

namespace {

constexpr double kTiny = 1e-12;

// Per vertex: the two trim distances (towards the previous and the next vertex) and the bulge
// of the first new vertex.
struct Trim {
  double previous = 0.0;
  double next = 0.0;
  double bulge = 0.0;
};

Vec2 neighbour(std::span<const BulgeVertex> v, std::size_t i, bool next) {
  const std::size_t n = v.size();
  return v[next ? (i + 1) % n : (i + n - 1) % n].p;
}

bool straight_both_sides(std::span<const BulgeVertex> v, std::size_t i) {
  const std::size_t n = v.size();
  return std::abs(v[(i + n - 1) % n].bulge) <= kTiny && std::abs(v[i].bulge) <= kTiny;
}

// Neighbouring corners whose cuts do not fit on the segment between them both stay sharp; the
// segments are checked in vertex order, so a corner cleared by one check no longer counts at the
// next.
void clear_overlaps(std::span<const BulgeVertex> v, std::vector<Trim>& trims) {
  const std::size_t n = v.size();
  auto check = [&](std::size_t i, std::size_t j) {
    const double length = v[i].p.distance(v[j].p);
    if (length + 1e-9 < trims[i].next + trims[j].previous) {
      trims[i] = Trim{};
      trims[j] = Trim{};
    }
  };
  for (std::size_t j = 1; j < n; ++j) check(j - 1, j);
  check(n - 1, 0);
}

CornerRounding rebuild(std::span<const BulgeVertex> v, const std::vector<Trim>& trims) {
  CornerRounding out;
  out.vertices.reserve(v.size() * 2);
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Trim& t = trims[i];
    if (t.previous <= kTiny && t.next <= kTiny) {
      out.vertices.push_back(v[i]);
      continue;
    }
    const BulgeVertex& at = v[i];
    const Vec2 u = vec2_normalize(neighbour(v, i, false) - at.p);
    const Vec2 w = vec2_normalize(neighbour(v, i, true) - at.p);
    out.vertices.push_back(BulgeVertex{at.p + u * t.previous, t.bulge, at.start_width, at.end_width});
    out.vertices.push_back(BulgeVertex{at.p + w * t.next, 0.0, at.start_width, at.end_width});
    ++out.count;
  }
  return out;
}

bool examined(std::size_t i, std::size_t n, bool closed) { return closed || (i > 0 && i + 1 < n); }

}  // namespace

std::optional<CornerFillet> fillet_corner(Vec2 corner, Vec2 d1, Vec2 d2, double radius) {
  const double half = std::acos(std::clamp(d1.dot(d2), -1.0, 1.0)) / 2.0;
  const double s = std::sin(half);
  if (!(std::abs(s) >= kTiny)) return std::nullopt;
  const double t = radius / std::tan(half);
  CornerFillet f;
  f.tangent1 = corner + d1 * t;
  f.tangent2 = corner + d2 * t;
  f.centre = corner + vec2_normalize(d1 + d2) * (radius / s);
  f.radius = std::abs(radius);
  const double a1 = normalize_angle(std::atan2(f.tangent1.y - f.centre.y, f.tangent1.x - f.centre.x));
  const double a2 = normalize_angle(std::atan2(f.tangent2.y - f.centre.y, f.tangent2.x - f.centre.x));
  const double sweep = normalize_angle(a2 - a1);
  // The arc is the shorter way round between the tangent points.
  if (sweep > 1e-9 && sweep <= kPi) {
    f.start_angle = a1;
    f.end_angle = a2;
  } else {
    f.start_angle = a2;
    f.end_angle = a1;
  }
  return f;
}

CornerRounding fillet_polyline_corners(std::span<const BulgeVertex> v, bool closed, double radius) {
  const std::size_t n = v.size();
  if (n <= 2) return {std::vector<BulgeVertex>(v.begin(), v.end()), 0};
  std::vector<Trim> trims(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!examined(i, n, closed) || !straight_both_sides(v, i)) continue;
    const Vec2 g = vec2_normalize(neighbour(v, i, false) - v[i].p);
    const Vec2 e = vec2_normalize(neighbour(v, i, true) - v[i].p);
    if ((g.x == 0.0 && g.y == 0.0) || (e.x == 0.0 && e.y == 0.0)) continue;
    const double theta = std::acos(std::clamp(g.dot(e), -1.0, 1.0));
    const double half = theta / 2.0;
    // Folding back on itself, or running straight through: nothing to round.
    if (half < 1e-9 || std::abs(kPi / 2.0 - half) < 1e-9) continue;
    const double d = radius <= kTiny ? 0.0 : radius / std::tan(half);
    const double phi = std::atan2(g.y * e.x - g.x * e.y, -(g.x * e.x + g.y * e.y));
    trims[i] = Trim{d, d, std::tan(phi / 4.0)};
  }
  clear_overlaps(v, trims);
  return rebuild(v, trims);
}

CornerRounding chamfer_polyline_corners(std::span<const BulgeVertex> v, bool closed,
                                        const std::function<std::optional<CornerCuts>(Vec2, Vec2)>& cuts) {
  const std::size_t n = v.size();
  if (n < 3) return {std::vector<BulgeVertex>(v.begin(), v.end()), 0};
  std::vector<Trim> trims(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!examined(i, n, closed) || !straight_both_sides(v, i)) continue;
    const Vec2 u = vec2_normalize(neighbour(v, i, false) - v[i].p);
    const Vec2 w = vec2_normalize(neighbour(v, i, true) - v[i].p);
    if ((u.x == 0.0 && u.y == 0.0) || (w.x == 0.0 && w.y == 0.0)) continue;
    if (u.dot(w) < -0.999999999) continue;
    if (const std::optional<CornerCuts> c = cuts(u, w)) trims[i] = Trim{c->along_previous, c->along_next, 0.0};
  }
  clear_overlaps(v, trims);
  return rebuild(v, trims);
}

}  // namespace ovik::geom
