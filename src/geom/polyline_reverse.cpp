#include "geom/polyline_reverse.hpp"

namespace ovik::geom {

std::vector<BulgeVertex> reverse_polyline_vertices(std::span<const BulgeVertex> v, bool closed) {
  const std::size_t n = v.size();
  if (n < 2) return {v.begin(), v.end()};
  std::vector<BulgeVertex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    const BulgeVertex& s = v[(2 * n - 2 - k) % n];
    out[k] = BulgeVertex{v[n - 1 - k].p, -s.bulge, s.end_width, s.start_width};
  }
  if (!closed) out[n - 1] = BulgeVertex{out[n - 1].p, 0.0, 0.0, 0.0};
  return out;
}

}  // namespace ovik::geom
