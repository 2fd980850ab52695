// Cutting geometry to an axis-aligned rectangle: polygons, triangle lists, polylines and
// infinite lines, with the rectangle's boundary counting as inside.
#include <gtest/gtest.h>

#include <limits>

#include "render/clip.hpp"

namespace clip_rect_test {

using namespace ovik;
using render::ClipBounds;
using render::Vec2;

const ClipBounds kRect{0, 0, 10, 10};

TEST(ClipRect, Polygons) {
  // Wholly inside: the same ring, its start moved on one vertex per stage (four in all).
  const std::vector<Vec2> tri = {{1, 1}, {5, 1}, {1, 5}};
  EXPECT_EQ(render::clip_polygon_to_rect(tri, kRect), (std::vector<Vec2>{{5, 1}, {1, 5}, {1, 1}}));
  const std::vector<Vec2> quad = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  EXPECT_EQ(render::clip_polygon_to_rect(quad, kRect), quad);
  // Wholly outside, or an inverted rectangle: nothing.
  EXPECT_TRUE(render::clip_polygon_to_rect(std::vector<Vec2>{{20, 20}, {30, 20}, {20, 30}}, kRect).empty());
  EXPECT_TRUE(render::clip_polygon_to_rect(quad, ClipBounds{10, 10, 0, 0}).empty());
  // A square over the corner keeps the quarter inside.
  const std::vector<Vec2> over = render::clip_polygon_to_rect(std::vector<Vec2>{{5, 5}, {15, 5}, {15, 15}, {5, 15}}, kRect);
  ASSERT_EQ(over.size(), 4u);
  for (const Vec2& p : over) EXPECT_TRUE(kRect.contains(p));
}

TEST(ClipRect, TriangleLists) {
  // A vertex on the edge, the others inside: copied unchanged.
  const std::vector<Vec2> edge = {{0, 5}, {5, 2}, {5, 8}};
  EXPECT_EQ(render::clip_triangles_to_rect(edge, kRect), edge);
  // Half outside: fanned from the clipped polygon (the part x <= 10 of the triangle).
  const std::vector<Vec2> half = render::clip_triangles_to_rect(std::vector<Vec2>{{5, 2}, {15, 2}, {5, 8}}, kRect);
  ASSERT_EQ(half.size() % 3, 0u);
  ASSERT_FALSE(half.empty());
  for (const Vec2& p : half) EXPECT_TRUE(kRect.contains(p));
  // Fewer than three points, or trailing points: ignored.
  EXPECT_TRUE(render::clip_triangles_to_rect(std::vector<Vec2>{{1, 1}, {2, 2}}, kRect).empty());
  EXPECT_EQ(render::clip_triangles_to_rect(std::vector<Vec2>{{1, 1}, {2, 1}, {1, 2}, {3, 3}}, kRect).size(), 3u);
  EXPECT_TRUE(render::clip_triangles_to_rect(edge, ClipBounds{10, 10, 0, 0}).empty());
}

TEST(ClipRect, Polylines) {
  using Runs = std::vector<std::vector<Vec2>>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    Runs runs;
  } cases[] = {
      {"leaving and re-entering gives two runs", {{-5, 2}, {15, 2}, {15, 8}, {-5, 8}}, {{{0, 2}, {10, 2}}, {{10, 8}, {0, 8}}}},
      {"wholly inside comes back whole", {{1, 1}, {2, 2}, {3, 1}}, {{{1, 1}, {2, 2}, {3, 1}}}},
      {"along the edge is kept whole", {{0, 0}, {10, 0}, {10, 10}}, {{{0, 0}, {10, 0}, {10, 10}}}},
      {"touching a corner from outside gives two equal points", {{-5, 5}, {5, 15}}, {{{0, 10}, {0, 10}}}},
      {"a run through the inside continues", {{-5, 5}, {5, 5}, {5, 8}, {15, 8}}, {{{0, 5}, {5, 5}, {5, 8}, {10, 8}}}},
      {"a NaN point ends the run", {{1, 1}, {2, 2}, {nan, 3}, {4, 4}, {5, 5}}, {{{1, 1}, {2, 2}}, {{4, 4}, {5, 5}}}},
      {"one point inside gives nothing", {{1, 1}}, {}},
      {"outside gives nothing", {{20, 0}, {30, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render::clip_polyline_to_rect(c.points, kRect), c.runs);
  }
  EXPECT_TRUE(render::clip_polyline_to_rect(std::vector<Vec2>{{1, 1}, {2, 2}}, ClipBounds{10, 10, 0, 0}).empty());
}

TEST(ClipRect, InfiniteLines) {
  using Segment = std::optional<std::array<Vec2, 2>>;
  const double max = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    Vec2 base, direction;
    bool ray;
    ClipBounds rect;
    Segment segment;
  } cases[] = {
      {"along the diagonal: corner to corner", {5, 5}, {1, 1}, false, kRect, std::array<Vec2, 2>{Vec2{0, 0}, Vec2{10, 10}}},
      {"a ray from inside", {5, 5}, {1, 0}, true, kRect, std::array<Vec2, 2>{Vec2{5, 5}, Vec2{10, 5}}},
      {"a ray pointing away", {20, 5}, {1, 0}, true, kRect, std::nullopt},
      {"a line from far outside", {-1e6, 5}, {2, 0}, false, kRect, std::array<Vec2, 2>{Vec2{0, 5}, Vec2{10, 5}}},
      {"direction zero", {5, 5}, {0, 0}, false, kRect, std::nullopt},
      {"an inverted rectangle", {5, 5}, {1, 0}, false, ClipBounds{10, 10, 0, 0}, std::nullopt},
      {"a rectangle of the widest span", {0, 0}, {0, 1}, false, ClipBounds{-max, -1, max, 1},
       std::array<Vec2, 2>{Vec2{0, -1}, Vec2{0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render::clip_infinite_line_to_rect(c.base, c.direction, c.ray, c.rect), c.segment);
  }
}

}  // namespace clip_rect_test
