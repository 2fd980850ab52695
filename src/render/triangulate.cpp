#include "render/triangulate.hpp"
#include "render/points.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovik::render {
namespace {

using geom::Vec2;

struct Edge {
  Vec2 lo, hi;  // lo.y < hi.y
  double x_at(double y) const noexcept {
    const double t = (y - lo.y) / (hi.y - lo.y);
    return lo.x + (hi.x - lo.x) * t;
  }
};


constexpr std::size_t kSplitBudget = 100'000;

}  // namespace

std::vector<Vec2> triangulate_even_odd(std::span<const std::vector<Vec2>> rings) {
  std::vector<Vec2> out;
  std::vector<Edge> edges;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    for (std::size_t j = 0; j < ring.size(); ++j) {
      const Vec2 p = ring[j == 0 ? ring.size() - 1 : j - 1];
      const Vec2 q = ring[j];
      if (!finite_point(p) || !finite_point(q) || !(std::fabs(p.y - q.y) > 1e-15)) continue;
      edges.push_back(p.y < q.y ? Edge{p, q} : Edge{q, p});
      if (edges.size() > kMaxTriangulatedEdges) return {};
    }
  }
  if (edges.empty()) return out;

  std::vector<double> heights;
  heights.reserve(edges.size() * 2);
  for (const Edge& e : edges) {
    heights.push_back(e.lo.y);
    heights.push_back(e.hi.y);
  }
  std::sort(heights.begin(), heights.end());
  std::size_t kept = 0;
  for (double h : heights)
    if (kept == 0 || h - heights[kept - 1] > 1e-12) heights[kept++] = h;
  heights.resize(kept);
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo.y < b.lo.y; });

  std::size_t budget = kSplitBudget;
  std::size_t next = 0;                 // first edge not yet active
  std::vector<const Edge*> active;
  struct Slab { double lo, hi; };
  std::vector<Slab> stack;
  struct At { const Edge* e; double xi, xj, xm; };
  std::vector<At> row;
  std::vector<double> cuts;

  for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
    const double m = heights[k] + (heights[k + 1] - heights[k]) * 0.5;
    while (next < edges.size() && edges[next].lo.y <= m) active.push_back(&edges[next++]);
    std::erase_if(active, [m](const Edge* e) { return e->hi.y <= m; });
    if (active.size() < 2) continue;
    stack.push_back({heights[k], heights[k + 1]});
    while (!stack.empty()) {
      const Slab s = stack.back();
      stack.pop_back();
      const double mid = s.lo + (s.hi - s.lo) * 0.5;
      row.clear();
      for (const Edge* e : active) row.push_back({e, e->x_at(s.lo), e->x_at(s.hi), e->x_at(mid)});
      std::stable_sort(row.begin(), row.end(), [](const At& a, const At& b) { return a.xm < b.xm; });
      cuts.clear();
      if (budget > 0) {
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
          const double di = row[i].xi - row[i + 1].xi;
          const double dj = row[i].xj - row[i + 1].xj;
          if (di <= 0 && dj <= 0) continue;
          const double y = s.lo + (s.hi - s.lo) * di / (di - dj);
          if (std::isfinite(y) && y - s.lo > 1e-12 && s.hi - y > 1e-12) cuts.push_back(y);
        }
      }
      if (!cuts.empty()) {
        std::sort(cuts.begin(), cuts.end());
        std::size_t n = 0;
        for (double c : cuts)
          if (n == 0 || c - cuts[n - 1] > 1e-12) cuts[n++] = c;
        cuts.resize(std::min(n, budget));
        budget -= cuts.size();
        // Highest sub-slab pushed first so the lowest is taken first.
        double upper = s.hi;
        for (std::size_t i = cuts.size(); i-- > 0;) {
          stack.push_back({cuts[i], upper});
          upper = cuts[i];
        }
        stack.push_back({s.lo, upper});
        continue;
      }
      for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
        const At& l = row[i];
        const At& r = row[i + 1];
        out.push_back({l.xi, s.lo});
        out.push_back({r.xi, s.lo});
        out.push_back({r.xj, s.hi});
        out.push_back({l.xi, s.lo});
        out.push_back({r.xj, s.hi});
        out.push_back({l.xj, s.hi});
      }
      if (out.size() > kMaxTriangulatedPoints) return out;
    }
  }
  return out;
}

}  // namespace ovik::render
