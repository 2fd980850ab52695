// Rounding and bevelling corners: the fillet arc between two legs, and every corner of a bulge
// polyline at once (which corners count, overlapping neighbours, widths, arc neighbours).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geom/fillet.hpp"

namespace fillet_corners_tests {

using namespace ovik::geom;

constexpr double kPiValue = std::numbers::pi;

TEST(FilletCorner, ArcRunsTheShortWayBetweenTheTangentPoints) {
  const struct {
    Vec2 d1, d2;
    double radius;
    Vec2 t1, t2, centre;
  } rows[] = {
      {{1, 0}, {0, 1}, 1, {1, 0}, {0, 1}, {1, 1}},
      {{0, 1}, {1, 0}, 2, {0, 2}, {2, 0}, {2, 2}},
      {{-1, 0}, {0, -1}, 1, {-1, 0}, {0, -1}, {-1, -1}},
      // 60° between the legs: trim length r / tan(30°).
      {{1, 0}, {0.5, std::sqrt(3.0) / 2}, 1, {std::sqrt(3.0), 0}, {std::sqrt(3.0) / 2, 1.5}, {std::sqrt(3.0), 1}},
  };
  for (const auto& r : rows) {
    const std::optional<CornerFillet> f = fillet_corner({0, 0}, r.d1, r.d2, r.radius);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->tangent1.distance(r.t1), 0, 1e-12);
    EXPECT_NEAR(f->tangent2.distance(r.t2), 0, 1e-12);
    EXPECT_NEAR(f->centre.distance(r.centre), 0, 1e-12);
    const double sweep = normalize_angle(f->end_angle - f->start_angle);
    EXPECT_GT(sweep, 0);
    EXPECT_LE(sweep, kPiValue);
    // Both ends of the arc are the tangent points.
    for (double a : {f->start_angle, f->end_angle}) {
      const Vec2 p = f->centre + Vec2{std::cos(a), std::sin(a)} * f->radius;
      EXPECT_NEAR(std::min(p.distance(r.t1), p.distance(r.t2)), 0, 1e-12);
    }
  }
  EXPECT_FALSE(fillet_corner({0, 0}, {1, 0}, {1, 0}, 1));
}

void expect_at(Vec2 p, Vec2 expected) {
  EXPECT_NEAR(p.x, expected.x, 1e-12);
  EXPECT_NEAR(p.y, expected.y, 1e-12);
}

std::vector<BulgeVertex> square(double side) { return {{{0, 0}}, {{side, 0}}, {{side, side}}, {{0, side}}}; }

TEST(FilletPolylineCorners, WhichCornersAreRounded) {
  const struct {
    std::vector<BulgeVertex> vertices;
    bool closed;
    double radius;
    std::size_t count;
  } rows[] = {
      {square(10), true, 1, 4},
      {square(10), false, 1, 2},   // the ends of an open path are no corners
      {square(10), true, 4, 4},    // 4 + 4 fit on a side of 10
      {square(10), true, 6, 0},    // 6 + 6 do not: all four stay sharp
      {square(10), true, 0, 0},
      {{{{0, 0}}, {{5, 0}}, {{10, 0}}}, false, 1, 0},               // straight through
      {{{{0, 0}}, {{5, 0}}, {{0, 0}}}, false, 1, 0},                // folding back
      {{{{0, 0}}, {{5, 0}}, {{5, 0}}, {{5, 5}}}, false, 1, 0},      // a repeated vertex
      {{{{0, 0}, 0.5}, {{5, 0}}, {{5, 5}}, {{0, 5}}}, false, 1, 1},  // next to an arc: left
      {{{{0, 0}}, {{5, 0}}}, false, 1, 0},
  };
  for (const auto& r : rows) {
    const CornerRounding out = fillet_polyline_corners(r.vertices, r.closed, r.radius);
    EXPECT_EQ(out.count, r.count) << r.radius << " " << r.vertices.size();
    EXPECT_EQ(out.vertices.size(), r.vertices.size() + r.count);
  }
}

TEST(FilletPolylineCorners, TangentPointsBulgeAndWidths) {
  std::vector<BulgeVertex> v = square(10);
  v[1].start_width = 1;
  v[1].end_width = 2;
  const CornerRounding out = fillet_polyline_corners(v, true, 1);
  ASSERT_EQ(out.vertices.size(), 8u);
  expect_at(out.vertices[2].p, Vec2{9, 0});
  EXPECT_NEAR(out.vertices[2].bulge, std::tan(kPiValue / 8), 1e-15);
  expect_at(out.vertices[3].p, Vec2{10, 1});
  EXPECT_EQ(out.vertices[3].bulge, 0);
  EXPECT_EQ(out.vertices[2].start_width, 1);
  EXPECT_EQ(out.vertices[3].end_width, 2);
  // The first corner of a closed path is rounded too: its first point lies on the closing side.
  expect_at(out.vertices[0].p, Vec2{0, 1});
  expect_at(out.vertices[1].p, Vec2{1, 0});
}

TEST(ChamferPolylineCorners, CutsAndOverlaps) {
  const auto fixed = [](double d1, double d2) {
    return [=](Vec2, Vec2) -> std::optional<CornerCuts> { return CornerCuts{d1, d2}; };
  };
  const auto never = [](Vec2, Vec2) -> std::optional<CornerCuts> { return std::nullopt; };
  EXPECT_EQ(chamfer_polyline_corners(square(10), true, fixed(1, 1)).count, 4u);
  EXPECT_EQ(chamfer_polyline_corners(square(10), false, fixed(1, 1)).count, 2u);
  EXPECT_EQ(chamfer_polyline_corners(square(10), true, fixed(6, 6)).count, 0u);
  EXPECT_EQ(chamfer_polyline_corners(square(10), true, never).count, 0u);
  // Unequal cuts: 1 towards the previous vertex, 2 towards the next.
  const CornerRounding out = chamfer_polyline_corners(square(10), false, fixed(1, 2));
  ASSERT_EQ(out.vertices.size(), 6u);
  expect_at(out.vertices[1].p, Vec2{9, 0});
  expect_at(out.vertices[2].p, Vec2{10, 2});
  expect_at(out.vertices[3].p, Vec2{10, 9});
  expect_at(out.vertices[4].p, Vec2{8, 10});
}

}  // namespace fillet_corners_tests
