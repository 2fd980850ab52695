#pragma once
// Clip polygons prepared for many queries: a cleaned ring cut into 64 horizontal bands of edges,
// so that an inside test or the crossings of a segment look only at the edges near its height,
// and the ring's own triangles for cutting fills. Display items are clipped against the inside
// or the outside of such a polygon (clipped block references).

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::render {

using geom::Vec2;

// Most points a clip ring keeps: longer rings are thinned to this.
inline constexpr std::size_t kMaxClipRingPoints = 4096;
inline constexpr std::size_t kClipBands = 64;
// A polygon-clipped fill stops growing past this many points.
inline constexpr std::size_t kMaxClippedFillPoints = 6'000'000;

// The ring a clip uses: thinned to at most 4096 points, non-finite points and repeats within
// 1e-12 dropped, a closing repeat of the first point removed; none when fewer than 3 points
// remain or the ring encloses no area (box not wider and taller than 1e-12, area not above 1e-18).
std::optional<std::vector<Vec2>> clean_polygon_ring(std::span<const Vec2> points);

class BandedPolygon {
 public:
  // None when `clean_polygon_ring` gives none.
  static std::optional<BandedPolygon> build(std::span<const Vec2> points);

  const std::vector<Vec2>& ring() const noexcept { return ring_; }
  Vec2 box_min() const noexcept { return min_; }
  Vec2 box_max() const noexcept { return max_; }
  // Even-odd inside test. A point on an edge counts as lying just right of it, a vertex height
  // as belonging to the edge above: of a square, the left and bottom sides are inside, the
  // right and top sides outside.
  bool contains(Vec2 p) const noexcept;
  // The parameters in (0, 1) where segment a-b crosses the ring, ascending, each once.
  std::vector<double> crossings(Vec2 a, Vec2 b) const;

  struct Triangle {
    std::array<Vec2, 3> p;
    Vec2 min, max;
  };
  const std::vector<Triangle>& triangles() const noexcept { return triangles_; }

 private:
  std::size_t band_of(double y) const noexcept;
  std::vector<Vec2> ring_;
  Vec2 min_, max_;
  double band_height_ = 0.0;
  std::array<std::vector<std::uint32_t>, kClipBands> bands_;
  std::vector<Triangle> triangles_;
};

// The runs of a polyline inside (or outside) the polygon; runs of fewer than 2 points dropped.
std::vector<std::vector<Vec2>> polyline_inside_polygon(const BandedPolygon& polygon, std::span<const Vec2> points);
std::vector<std::vector<Vec2>> polyline_outside_polygon(const BandedPolygon& polygon, std::span<const Vec2> points);
// The parts of an infinite line (or a ray from its base) outside the polygon.
std::vector<std::vector<Vec2>> line_outside_polygon(const BandedPolygon& polygon, Vec2 base, Vec2 direction, bool ray);
// The part of a triangle list inside the polygon: triangles wholly inside stay as they are, the
// others are cut against the polygon's own triangles and fanned.
std::vector<Vec2> triangles_inside_polygon(const BandedPolygon& polygon, std::span<const Vec2> triangles);
// The triangles not wholly inside the polygon, kept whole: a triangle that straddles the
// boundary is not cut.
std::vector<Vec2> triangles_outside_polygon(const BandedPolygon& polygon, std::span<const Vec2> triangles);

}  // namespace ovik::render
