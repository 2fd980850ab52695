#include "doc/entity/loops.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace ovik::doc {

using geom::Box2;
using geom::BulgePolyline;

namespace {

constexpr std::uint64_t kNestingWorkLimit = 50'000'000;

BulgePolyline closed_polyline(const BoundaryLoop& loop) { return BulgePolyline{loop.vertices, true}; }

// max − min, the largest finite value when only the subtraction overflowed.
double span_of(double lo, double hi) {
  const double d = hi - lo;
  if (std::isinf(d) && std::isfinite(lo) && std::isfinite(hi)) return std::numeric_limits<double>::max();
  return d;
}

std::optional<Box2> box_of_points(const std::vector<Vec2>& pts) {
  if (pts.empty()) return std::nullopt;
  Box2 b;
  for (const Vec2 p : pts) {
    if (!p.is_finite()) return std::nullopt;
    b.add(p);
  }
  return b;
}

// The midpoint of the first edge longer than 1e-12 with a finite midpoint.
std::optional<Vec2> sample_point(const std::vector<Vec2>& pts) {
  const std::size_t n = pts.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vec2 a = pts[k];
    const Vec2 b = pts[(k + 1) % n];
    if (!((b - a).length() > 1e-12)) continue;
    const Vec2 mid{base::midpoint(a.x, b.x), base::midpoint(a.y, b.y)};
    if (mid.is_finite()) return mid;
  }
  return std::nullopt;
}

// Even-odd crossing rule.
bool polygon_contains(const std::vector<Vec2>& pts, Vec2 pt) {
  bool inside = false;
  const std::size_t n = pts.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vec2 p = pts[k];
    const Vec2 q = pts[(k + n - 1) % n];
    if ((pt.y < p.y) != (pt.y < q.y) && pt.x < (pt.y - p.y) * (q.x - p.x) / (q.y - p.y) + p.x) inside = !inside;
  }
  return inside;
}

}  // namespace

std::vector<BulgePolyline> loops_as_polylines(std::span<const BoundaryLoop> loops) {
  std::vector<BulgePolyline> out;
  out.reserve(loops.size());
  for (const auto& l : loops) out.push_back(closed_polyline(l));
  return out;
}

double loops_area(std::span<const BoundaryLoop> loops) {
  double sum = -0.0;
  for (const auto& l : loops) {
    const double a = std::fabs(geom::polyline_area(closed_polyline(l)));
    sum += l.outer ? a : -a;
  }
  return sum;
}

double loops_length(std::span<const BoundaryLoop> loops) {
  double sum = -0.0;
  for (const auto& l : loops) sum += geom::polyline_length(closed_polyline(l));
  return sum;
}

Box2 loops_extents(std::span<const BoundaryLoop> loops) {
  Box2 box;
  for (const auto& l : loops) box.unite(geom::polyline_extents(closed_polyline(l)));
  return box;
}

std::vector<geom::PolylineSegment> loops_segments(std::span<const BoundaryLoop> loops) {
  std::vector<geom::PolylineSegment> out;
  for (const auto& l : loops) {
    auto segs = geom::polyline_segments(closed_polyline(l));
    out.insert(out.end(), std::make_move_iterator(segs.begin()), std::make_move_iterator(segs.end()));
  }
  return out;
}

std::vector<std::vector<Vec2>> loops_flatten(std::span<const BoundaryLoop> loops, double tolerance) {
  std::vector<std::vector<Vec2>> out;
  out.reserve(loops.size());
  // A fresh budget per loop: one huge loop cannot starve the others.
  for (const auto& l : loops) out.push_back(geom::flatten_polyline_default(closed_polyline(l), tolerance));
  return out;
}

double loop_tolerance(std::span<const BoundaryLoop> loops, double factor) {
  const Box2 b = loops_extents(loops);
  if (!b.is_valid()) return 1e-6;
  const double w = span_of(b.min.x, b.max.x);
  const double h = span_of(b.min.y, b.max.y);
  return std::max((w + h) * factor, 1e-12);
}

bool classify_loop_nesting(std::vector<BoundaryLoop>& loops) {
  const double tol = loop_tolerance(loops, 1e-5);
  const auto pts = loops_flatten(loops, tol);
  const std::size_t n = loops.size();
  std::vector<std::optional<Box2>> boxes;
  boxes.reserve(n);
  for (const auto& p : pts) boxes.push_back(box_of_points(p));

  std::vector<std::size_t> depth(n, 0);
  std::uint64_t work = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto sample = sample_point(pts[i]);
    if (!sample) continue;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      if (boxes[j] && !boxes[j]->contains(*sample)) continue;
      const std::uint64_t count = pts[j].size();
      work = count > std::numeric_limits<std::uint64_t>::max() - work ? std::numeric_limits<std::uint64_t>::max()
                                                                       : work + count;
      if (work > kNestingWorkLimit) return false;
      if (pts[j].size() >= 3 && polygon_contains(pts[j], *sample)) ++depth[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) loops[i].outer = depth[i] % 2 == 0;
  return true;
}

MassProperties loops_mass_properties(std::span<const BoundaryLoop> loops) {
  const double tol = loop_tolerance(loops, 1e-5);
  const auto pts = loops_flatten(loops, tol);
  double a = 0.0, sx = 0.0, sy = 0.0, ixx = 0.0, iyy = 0.0, pxy = 0.0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const auto& p = pts[i];
    const std::size_t n = p.size();
    if (n == 0) continue;
    const bool outer = loops[i].outer;
    double sigma = outer ? 1.0 : -1.0;
    if (n >= 3) {
      double s = 0.0;
      for (std::size_t k = 1; k + 1 < n; ++k) s += (p[k] - p[0]).cross(p[k + 1] - p[0]);
      sigma = (outer && s >= 0.0) || (!outer && s < 0.0) ? 1.0 : -1.0;
    }
    for (std::size_t k = 0; k < n; ++k) {
      const Vec2 p0 = p[k];
      const Vec2 p1 = p[(k + 1) % n];
      const double c = sigma * (p0.x * p1.y - p1.x * p0.y);
      a += c / 2.0;
      sx += (p0.x + p1.x) * c / 6.0;
      sy += (p0.y + p1.y) * c / 6.0;
      ixx += (p0.y * p1.y + p0.y * p0.y + p1.y * p1.y) * c / 12.0;
      iyy += (p0.x * p1.x + p0.x * p0.x + p1.x * p1.x) * c / 12.0;
      pxy += (p0.x * p1.y + 2.0 * p0.x * p0.y + 2.0 * p1.x * p1.y + p1.x * p0.y) * c / 24.0;
    }
  }
  MassProperties m;
  m.extents = loops_extents(loops);
  m.centroid = std::fabs(a) > 1e-300 ? Vec2{sx / a, sy / a} : Vec2{};
  m.area = loops_area(loops);
  m.perimeter = loops_length(loops);
  m.moment_x = ixx;
  m.moment_y = iyy;
  m.product = pxy;
  m.centroid_moment_x = ixx - a * m.centroid.y * m.centroid.y;
  m.centroid_moment_y = iyy - a * m.centroid.x * m.centroid.x;
  m.centroid_product = pxy - a * m.centroid.x * m.centroid.y;
  return m;
}

}  // namespace ovik::doc
