// Clip polygons: ring clean-up, the inside test with its boundary rule, segment crossings, and
// polylines, lines and triangle lists cut against the inside or the outside.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "render/clip_polygon.hpp"

namespace clip_polygon_test {

using namespace ovik;
using render::BandedPolygon;
using render::Vec2;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

BandedPolygon square(double size = 10.0) {
  const Vec2 pts[4] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  return *BandedPolygon::build(pts);
}

double area(std::span<const Vec2> tris) {
  double a = 0.0;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
    a += std::abs(u.x * v.y - u.y * v.x) / 2.0;
  }
  return a;
}

TEST(ClipRing, CleanUp) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    std::size_t kept;  // 0: none
  } cases[] = {
      {"three collinear points", {{0, 0}, {1, 1}, {2, 2}}, 0},
      {"a box too thin", {{0, 0}, {2, 0}, {2, 1e-13}, {0, 1e-13}}, 0},
      {"a closing repeat is dropped", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 3},
      {"near repeats and NaN points are dropped", {{0, 0}, {0, 1e-13}, {1, 0}, {kNaN, 0}, {1, 1}}, 3},
      {"two points", {{0, 0}, {1, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ring = render::clean_polygon_ring(c.points);
    if (c.kept == 0) {
      EXPECT_FALSE(ring);
      continue;
    }
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->size(), c.kept);
  }
  // A ring of 10,000 points is thinned with stride 3.
  std::vector<Vec2> circle;
  for (int i = 0; i < 10'000; ++i) {
    const double a = 2.0 * std::numbers::pi * i / 10'000.0;
    circle.push_back({std::cos(a), std::sin(a)});
  }
  const auto thinned = render::clean_polygon_ring(circle);
  ASSERT_TRUE(thinned);
  EXPECT_EQ(thinned->size(), 3'334u);
}

TEST(ClipPolygon, InsideTestAndBoundaryRule) {
  const BandedPolygon sq = square();
  struct Case {
    Vec2 p;
    bool inside;
  } cases[] = {
      {{5, 5}, true},   {{0, 5}, true},    {{5, 0}, true},     // left and bottom sides are inside
      {{10, 5}, false}, {{5, 10}, false}, {{10, 10}, false},  // right and top sides are outside
      {{-1, 5}, false}, {{5, kNaN}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(sq.contains(c.p), c.inside) << c.p.x << ", " << c.p.y;

  // An L shape: the notch is outside although it lies in the bounding box.
  const Vec2 l[6] = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  const BandedPolygon ell = *BandedPolygon::build(l);
  EXPECT_TRUE(ell.contains({2, 8}));
  EXPECT_TRUE(ell.contains({8, 2}));
  EXPECT_FALSE(ell.contains({8, 8}));
}

TEST(ClipPolygon, SegmentCrossings) {
  const BandedPolygon sq = square();
  EXPECT_EQ(sq.crossings({-5, 5}, {15, 5}), (std::vector<double>{0.25, 0.75}));
  // Crossings at exactly 0 and 1 are not reported.
  EXPECT_TRUE(sq.crossings({0, 5}, {10, 5}).empty());
  // Through a vertex shared by two edges (listed in several bands): once.
  const std::vector<double> diagonal = sq.crossings({-5, -5}, {15, 15});
  ASSERT_EQ(diagonal.size(), 2u);
  EXPECT_NEAR(diagonal[0], 0.25, 1e-12);
  EXPECT_NEAR(diagonal[1], 0.75, 1e-12);
}

TEST(ClipPolygon, PolylinesAndLines) {
  const BandedPolygon sq = square();
  // In and out twice: two runs inside, three outside.
  const Vec2 zigzag[4] = {{-5, 5}, {15, 5}, {15, 7}, {-5, 7}};
  const auto in = render::polyline_inside_polygon(sq, zigzag);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0], (std::vector<Vec2>{{0, 5}, {10, 5}}));
  EXPECT_EQ(in[1], (std::vector<Vec2>{{10, 7}, {0, 7}}));
  const auto out = render::polyline_outside_polygon(sq, zigzag);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], (std::vector<Vec2>{{10, 5}, {15, 5}, {15, 7}, {10, 7}}));
  // A path wholly outside the polygon's box is kept whole outside and gives nothing inside.
  const Vec2 far[3] = {{20, 0}, {30, 0}, {30, 5}};
  EXPECT_TRUE(render::polyline_inside_polygon(sq, far).empty());
  ASSERT_EQ(render::polyline_outside_polygon(sq, far).size(), 1u);
  EXPECT_EQ(render::polyline_outside_polygon(sq, far)[0].size(), 3u);
  // A line through the square leaves two rays' worth outside; a ray starting inside, one.
  EXPECT_EQ(render::line_outside_polygon(sq, {5, 5}, {1, 0}, false).size(), 2u);
  const auto ray = render::line_outside_polygon(sq, {5, 5}, {1, 0}, true);
  ASSERT_EQ(ray.size(), 1u);
  EXPECT_NEAR(ray[0][0].x, 10.0, 1e-6);
  EXPECT_EQ(ray[0][0].y, 5.0);
  EXPECT_TRUE(render::line_outside_polygon(sq, {5, 5}, {0, 0}, false).empty());
}

TEST(ClipPolygon, TriangleLists) {
  const BandedPolygon sq = square();
  // Wholly inside: kept as it is.
  const std::vector<Vec2> inner = {{1, 1}, {5, 1}, {1, 5}};
  EXPECT_EQ(render::triangles_inside_polygon(sq, inner), inner);
  EXPECT_TRUE(render::triangles_outside_polygon(sq, inner).empty());
  // Half outside: cut to the part inside; kept whole outside.
  const std::vector<Vec2> half = {{5, 2}, {15, 2}, {5, 8}};
  EXPECT_NEAR(area(render::triangles_inside_polygon(sq, half)), 30.0 - 7.5, 1e-9);
  EXPECT_EQ(render::triangles_outside_polygon(sq, half), half);
  // Wholly outside.
  const std::vector<Vec2> away = {{20, 20}, {25, 20}, {20, 25}};
  EXPECT_TRUE(render::triangles_inside_polygon(sq, away).empty());
  EXPECT_EQ(render::triangles_outside_polygon(sq, away), away);
  // A concave polygon cuts a covering triangle to its own area.
  const Vec2 l[6] = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  const BandedPolygon ell = *BandedPolygon::build(l);
  const std::vector<Vec2> cover = {{-1, -1}, {30, -1}, {-1, 30}};
  EXPECT_NEAR(area(render::triangles_inside_polygon(ell, cover)), 64.0, 1e-9);
}

}  // namespace clip_polygon_test
