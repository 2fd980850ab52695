#include <gtest/gtest.h>

#include "test_util.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "doc/entity/loops.hpp"

namespace ovik::doc {
namespace {

using geom::kPi;


BoundaryLoop square(double x0, double y0, double side, bool outer, bool ccw = true) {
  BoundaryLoop l;
  l.outer = outer;
  std::vector<Vec2> pts = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  if (!ccw) std::reverse(pts.begin(), pts.end());
  for (const Vec2 p : pts) l.vertices.push_back(BulgeVertex{p});
  return l;
}

// A circle of radius r about c from two half-circle bulges.
BoundaryLoop circle(Vec2 c, double r, bool outer) {
  BoundaryLoop l;
  l.outer = outer;
  l.vertices = {BulgeVertex{{c.x - r, c.y}, 1.0}, BulgeVertex{{c.x + r, c.y}, 1.0}};
  return l;
}

TEST(Loops, AreaAndLengthWhateverTheDirection) {
  for (bool ccw_outer : {true, false}) {
    for (bool ccw_hole : {true, false}) {
      std::vector<BoundaryLoop> loops = {square(0, 0, 10, true, ccw_outer), square(3, 3, 4, false, ccw_hole)};
      EXPECT_DOUBLE_EQ(loops_area(loops), 84.0);
      EXPECT_DOUBLE_EQ(loops_length(loops), 56.0);
    }
  }
  std::vector<BoundaryLoop> none;
  EXPECT_EQ(loops_area(none), 0.0);
  EXPECT_TRUE(std::signbit(loops_area(none)));
  EXPECT_TRUE(std::signbit(loops_length(none)));
}

TEST(Loops, ArcsMeasuredExactly) {
  std::vector<BoundaryLoop> loops = {circle({1, 2}, 3, true), circle({1, 2}, 1, false)};
  EXPECT_NEAR(loops_area(loops), kPi * 9 - kPi, 1e-12);
  EXPECT_NEAR(loops_length(loops), 2 * kPi * 4, 1e-12);
  const geom::Box2 b = loops_extents(loops);
  EXPECT_NEAR(b.min.x, -2, 1e-12);
  EXPECT_NEAR(b.min.y, -1, 1e-12);
  EXPECT_NEAR(b.max.x, 4, 1e-12);
  EXPECT_NEAR(b.max.y, 5, 1e-12);
}

TEST(Loops, ExtentsSkipEmptyLoops) {
  std::vector<BoundaryLoop> loops = {BoundaryLoop{}, square(-1, 2, 3, true), BoundaryLoop{}};
  const geom::Box2 b = loops_extents(loops);
  EXPECT_EQ(b, geom::Box2::of({-1, 2}, {2, 5}));
  EXPECT_FALSE(loops_extents(std::vector<BoundaryLoop>{BoundaryLoop{}}).is_valid());
  EXPECT_FALSE(loops_extents(std::vector<BoundaryLoop>{}).is_valid());
}

TEST(Loops, SegmentsCloseEveryLoop) {
  BoundaryLoop tri;
  tri.vertices = {BulgeVertex{{0, 0}}, BulgeVertex{{4, 0}}, BulgeVertex{{0, 3}}};
  std::vector<BoundaryLoop> loops = {tri, circle({0, 0}, 1, true)};
  auto segs = loops_segments(loops);
  ASSERT_EQ(segs.size(), 5u);
  auto last_line = std::get<geom::LineSegment>(segs[2]);
  EXPECT_EQ(last_line.start, (Vec2{0, 3}));
  EXPECT_EQ(last_line.end, (Vec2{0, 0}));
  EXPECT_TRUE(std::holds_alternative<geom::ArcSegment>(segs[3]));
  EXPECT_TRUE(std::holds_alternative<geom::ArcSegment>(segs[4]));
  EXPECT_EQ(loops_as_polylines(loops)[0].vertices, tri.vertices);
  EXPECT_TRUE(loops_as_polylines(loops)[0].closed);
}

TEST(Loops, FlattenOneListPerLoop) {
  std::vector<BoundaryLoop> loops = {square(0, 0, 1, true), BoundaryLoop{}, circle({0, 0}, 1, true)};
  auto pts = loops_flatten(loops, 1e-3);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_GE(pts[0].size(), 4u);
  EXPECT_TRUE(pts[1].empty());
  for (const Vec2 p : pts[2]) EXPECT_NEAR(p.length(), 1.0, 1e-12);
  EXPECT_GT(pts[2].size(), 20u);
}

TEST(Loops, Tolerance) {
  std::vector<BoundaryLoop> none;
  EXPECT_EQ(loop_tolerance(none, 1e-5), 1e-6);
  std::vector<BoundaryLoop> sq = {square(0, 0, 10, true)};
  EXPECT_DOUBLE_EQ(loop_tolerance(sq, 1e-5), 20 * 1e-5);
  std::vector<BoundaryLoop> tiny = {square(0, 0, 1e-10, true)};
  EXPECT_EQ(loop_tolerance(tiny, 1e-5), 1e-12);
  // A width that overflows is taken as the largest finite value.
  const double big = std::numeric_limits<double>::max();
  BoundaryLoop wide;
  wide.vertices = {BulgeVertex{{-big, 0}}, BulgeVertex{{big, 0}}, BulgeVertex{{big, 1}}};
  std::vector<BoundaryLoop> w = {wide};
  EXPECT_DOUBLE_EQ(loop_tolerance(w, 1e-6), (big + 1) * 1e-6);
}

TEST(Loops, NestingClassification) {
  std::vector<BoundaryLoop> loops = {square(0, 0, 10, false), square(3, 3, 4, false, false)};
  EXPECT_TRUE(classify_loop_nesting(loops));
  EXPECT_TRUE(loops[0].outer);
  EXPECT_FALSE(loops[1].outer);

  // Three nested, listed inside out; a circle in the innermost.
  std::vector<BoundaryLoop> three = {square(4, 4, 2, false), square(0, 0, 10, false), square(2, 2, 6, true),
                                     circle({5, 5}, 0.5, false)};
  EXPECT_TRUE(classify_loop_nesting(three));
  EXPECT_TRUE(three[0].outer);
  EXPECT_TRUE(three[1].outer);
  EXPECT_FALSE(three[2].outer);
  EXPECT_FALSE(three[3].outer);

  // Side by side: both outer.
  std::vector<BoundaryLoop> apart = {square(0, 0, 1, false), square(5, 0, 1, false)};
  EXPECT_TRUE(classify_loop_nesting(apart));
  EXPECT_TRUE(apart[0].outer && apart[1].outer);

  std::vector<BoundaryLoop> empty;
  EXPECT_TRUE(classify_loop_nesting(empty));
}

TEST(Loops, NestingDegenerateLoopIsOuter) {
  BoundaryLoop dot;
  dot.vertices = {BulgeVertex{{5, 5}}, BulgeVertex{{5, 5}}, BulgeVertex{{5, 5}}};
  BoundaryLoop nan_loop;
  nan_loop.vertices = {BulgeVertex{{kNaN, 0}}, BulgeVertex{{1, kNaN}}, BulgeVertex{{kNaN, kNaN}}};
  std::vector<BoundaryLoop> loops = {square(0, 0, 10, false), dot, nan_loop, BoundaryLoop{}};
  EXPECT_TRUE(classify_loop_nesting(loops));
  EXPECT_TRUE(loops[0].outer);
  EXPECT_TRUE(loops[1].outer);  // no edge to sample: depth 0
}

TEST(Loops, NestingWorkLimitChangesNothing) {
  // 30 equal squares of 62,500 points each: every sample point lies in every other loop's box,
  // so the tests would cost 30 · 29 · 62,500 points, past the limit of 50,000,000.
  BoundaryLoop dense;
  const int per_side = 62'500 / 4;
  for (int side = 0; side < 4; ++side) {
    for (int k = 0; k < per_side; ++k) {
      const double t = double(k) / per_side;
      const Vec2 corner[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      const Vec2 a = corner[side], b = corner[(side + 1) % 4];
      dense.vertices.push_back(BulgeVertex{a + (b - a) * t});
    }
  }
  std::vector<BoundaryLoop> loops(30, dense);
  for (std::size_t i = 0; i < loops.size(); i += 2) loops[i].outer = true;
  const auto before = loops;
  EXPECT_FALSE(classify_loop_nesting(loops));
  EXPECT_EQ(loops, before);
  // A few fewer stay within the limit.
  loops.resize(25);
  EXPECT_TRUE(classify_loop_nesting(loops));
}

TEST(Loops, MassPropertiesUnitSquare) {
  std::vector<BoundaryLoop> loops = {square(0, 0, 1, true)};
  MassProperties m = loops_mass_properties(loops);
  EXPECT_EQ(m.extents, geom::Box2::of({0, 0}, {1, 1}));
  EXPECT_DOUBLE_EQ(m.area, 1);
  EXPECT_DOUBLE_EQ(m.perimeter, 4);
  EXPECT_DOUBLE_EQ(m.centroid.x, 0.5);
  EXPECT_DOUBLE_EQ(m.centroid.y, 0.5);
  EXPECT_DOUBLE_EQ(m.moment_x, 1.0 / 3);
  EXPECT_DOUBLE_EQ(m.moment_y, 1.0 / 3);
  EXPECT_DOUBLE_EQ(m.product, 0.25);
  EXPECT_NEAR(m.centroid_moment_x, 1.0 / 12, 1e-15);
  EXPECT_NEAR(m.centroid_moment_y, 1.0 / 12, 1e-15);
  EXPECT_NEAR(m.centroid_product, 0, 1e-15);

  // Clockwise travel gives the same.
  std::vector<BoundaryLoop> cw = {square(0, 0, 1, true, false)};
  MassProperties mc = loops_mass_properties(cw);
  EXPECT_DOUBLE_EQ(mc.moment_x, 1.0 / 3);
  EXPECT_DOUBLE_EQ(mc.centroid.x, 0.5);

  // As a hole: area and moments change sign, centroid stays.
  loops[0].outer = false;
  m = loops_mass_properties(loops);
  EXPECT_DOUBLE_EQ(m.area, -1);
  EXPECT_DOUBLE_EQ(m.moment_x, -1.0 / 3);
  EXPECT_DOUBLE_EQ(m.product, -0.25);
  EXPECT_DOUBLE_EQ(m.centroid.x, 0.5);
  EXPECT_NEAR(m.centroid_moment_y, -1.0 / 12, 1e-15);
}

TEST(Loops, MassPropertiesWithHoleAgainstClosedForm) {
  // 10 × 10 square at the origin with a 4 × 4 hole at (3, 3): Ixx = ∫y² = 10·10³/3 − 4·(7³ − 3³)/3.
  std::vector<BoundaryLoop> loops = {square(0, 0, 10, true), square(3, 3, 4, false)};
  MassProperties m = loops_mass_properties(loops);
  EXPECT_DOUBLE_EQ(m.area, 84);
  EXPECT_NEAR(m.centroid.x, 5, 1e-12);
  EXPECT_NEAR(m.moment_x, 10000.0 / 3 - 4 * (343.0 - 27.0) / 3, 1e-9);
  EXPECT_NEAR(m.centroid_moment_x, 10000.0 / 12 - 256.0 / 12, 1e-9);
}

TEST(Loops, MassPropertiesCircleFromBulges) {
  const double r = 2;
  std::vector<BoundaryLoop> loops = {circle({3, -1}, r, true)};
  MassProperties m = loops_mass_properties(loops);
  EXPECT_NEAR(m.area, kPi * r * r, 1e-12);  // exact arcs
  EXPECT_NEAR(m.perimeter, 2 * kPi * r, 1e-12);
  EXPECT_NEAR(m.centroid.x, 3, 1e-9);
  EXPECT_NEAR(m.centroid.y, -1, 1e-9);
  // The polygon moment about the centroid approaches π r⁴ / 4 at the derived tolerance.
  EXPECT_NEAR(m.centroid_moment_x, kPi * std::pow(r, 4) / 4, 5e-4 * kPi * std::pow(r, 4) / 4);
}

TEST(Loops, MassPropertiesEmpty) {
  std::vector<BoundaryLoop> none;
  MassProperties m = loops_mass_properties(none);
  EXPECT_FALSE(m.extents.is_valid());
  EXPECT_EQ(m.area, 0);
  EXPECT_EQ(m.perimeter, 0);
  EXPECT_EQ(m.centroid, (Vec2{}));
  EXPECT_EQ(m.moment_x, 0);
  EXPECT_EQ(m.centroid_product, 0);
  // Loops of one or two points add nothing.
  BoundaryLoop two;
  two.outer = true;
  two.vertices = {BulgeVertex{{1, 1}}, BulgeVertex{{2, 3}}};
  std::vector<BoundaryLoop> l2 = {two};
  EXPECT_EQ(loops_mass_properties(l2).moment_x, 0);
}

}  // namespace
}  // namespace ovik::doc
