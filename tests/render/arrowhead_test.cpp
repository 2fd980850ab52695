#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/arrowhead.hpp"

namespace {

using namespace ovik::render;
using ovik::geom::Vec2;

void expect_point(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-12) << what;
  EXPECT_NEAR(got.y, want.y, 1e-12) << what;
}

TEST(ArrowheadNames, NamesSelectTheirKinds) {
  const struct {
    const char* name;
    ArrowheadKind kind;
  } cases[] = {
      {"  _Dot Blank ", ArrowheadKind::DotBlank},
      {"_ClosedBlank", ArrowheadKind::ClosedBlank},
      {"_ArchTick", ArrowheadKind::ArchTick},
      {"_DatumFilled", ArrowheadKind::DatumFilled},
      {"ARCHTICK", ArrowheadKind::ArchTick},
      {"Architectural Tick", ArrowheadKind::ArchTick},
      {"OPEN 90", ArrowheadKind::Open90},
      {"rightangle", ArrowheadKind::Open90},
      {"_ClosedFilled", ArrowheadKind::ClosedFilled},
      {"", ArrowheadKind::ClosedFilled},
      {"MyArrow", ArrowheadKind::ClosedFilled},
      {"_None", ArrowheadKind::None},
      {"__Origin2", ArrowheadKind::Origin2},
      {"box", ArrowheadKind::BoxBlank},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_arrowhead_name(c.name), c.kind) << '"' << c.name << '"';
}

TEST(ArrowheadShapes, ShapesOfTheKinds) {
  // Closed filled pointing along +x at size 6: one triangle, tip and a base one size behind.
  auto filled = arrowhead_shape(ArrowheadKind::ClosedFilled, {10, 0}, {1, 0}, 6);
  ASSERT_EQ(filled.triangles.size(), 3u);
  EXPECT_TRUE(filled.outlines.empty());
  expect_point(filled.triangles[0], {10, 0}, "tip");
  expect_point(filled.triangles[1], {4, 1}, "base left");
  expect_point(filled.triangles[2], {4, -1}, "base right");

  // Closed: the blank outline, then the segment from the base to the tip.
  auto closed = arrowhead_shape(ArrowheadKind::Closed, {0, 0}, {0, 1}, 6);
  ASSERT_EQ(closed.outlines.size(), 2u);
  EXPECT_EQ(closed.outlines[0].size(), 4u);
  expect_point(closed.outlines[1][0], {0, -6}, "base");
  expect_point(closed.outlines[1][1], {0, 0}, "tip");

  // A dot at size 4 fills a disc of radius 1; the blank one is a closed 25-point circle.
  auto dot = arrowhead_shape(ArrowheadKind::Dot, {1, 2}, {1, 0}, 4);
  ASSERT_EQ(dot.triangles.size(), 72u);
  for (std::size_t i = 0; i < 72; i += 3) {
    expect_point(dot.triangles[i], {1, 2}, "disc centre");
    EXPECT_NEAR(dot.triangles[i + 1].distance({1, 2}), 1.0, 1e-12);
  }
  auto blank = arrowhead_shape(ArrowheadKind::DotBlank, {0, 0}, {1, 0}, 4);
  ASSERT_EQ(blank.outlines.size(), 1u);
  ASSERT_EQ(blank.outlines[0].size(), 25u);
  expect_point(blank.outlines[0].front(), blank.outlines[0].back(), "closed");
  EXPECT_NEAR(blank.outlines[0][6].distance({0, 0}), 1.0, 1e-12);

  // Open 90: legs of size/sqrt(2) at 45 degrees.
  auto open90 = arrowhead_shape(ArrowheadKind::Open90, {0, 0}, {1, 0}, 2);
  ASSERT_EQ(open90.outlines.size(), 1u);
  expect_point(open90.outlines[0][0], {-1, -1}, "first leg");
  expect_point(open90.outlines[0][2], {-1, 1}, "second leg");

  // Box filled: two triangles of a square of side size/2 centred on the tip.
  auto box = arrowhead_shape(ArrowheadKind::BoxFilled, {0, 0}, {1, 0}, 4);
  ASSERT_EQ(box.triangles.size(), 6u);
  expect_point(box.triangles[0], {-1, -1}, "P1");
  expect_point(box.triangles[2], {1, 1}, "P3");
  expect_point(box.triangles[5], {-1, 1}, "P4");

  EXPECT_EQ(arrowhead_shape(ArrowheadKind::Integral, {0, 0}, {1, 0}, 1).outlines.at(0).size(), 17u);
  auto none = arrowhead_shape(ArrowheadKind::None, {0, 0}, {1, 0}, 1);
  EXPECT_TRUE(none.outlines.empty() && none.triangles.empty());
}

TEST(ArrowheadShapes, SlantsAndDegenerateInput) {
  // The oblique stroke is the same segment at both ends of a dimension line.
  auto right = arrowhead_shape(ArrowheadKind::Oblique, {0, 0}, {1, 0}, 2);
  auto left = arrowhead_shape(ArrowheadKind::Oblique, {0, 0}, {-1, 0}, 2);
  ASSERT_EQ(right.outlines.size(), 1u);
  ASSERT_EQ(left.outlines.size(), 1u);
  for (int i = 0; i < 2; ++i) expect_point(left.outlines[0][i], right.outlines[0][i], "same stroke");
  expect_point(right.outlines[0][1], {std::sqrt(0.5), std::sqrt(0.5)}, "slant end");

  // A zero or non-finite direction points along +x; a non-finite size draws at size 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto zero_dir = arrowhead_shape(ArrowheadKind::ClosedFilled, {0, 0}, {0, 0}, 6);
  auto nan_dir = arrowhead_shape(ArrowheadKind::ClosedFilled, {0, 0}, {nan, 1}, 6);
  expect_point(zero_dir.triangles[1], {-6, 1}, "zero direction");
  expect_point(nan_dir.triangles[1], {-6, 1}, "NaN direction");
  auto nan_size = arrowhead_shape(ArrowheadKind::ClosedFilled, {3, 4}, {1, 0}, nan);
  for (const Vec2 p : nan_size.triangles) expect_point(p, {3, 4}, "size 0");
}

TEST(ArrowheadShapes, TrimLengths) {
  EXPECT_DOUBLE_EQ(arrowhead_trim(ArrowheadKind::ClosedBlank, 0.18), 0.18);
  EXPECT_DOUBLE_EQ(arrowhead_trim(ArrowheadKind::BoxBlank, 0.18), 0.045);
  EXPECT_DOUBLE_EQ(arrowhead_trim(ArrowheadKind::DotBlank, 4), 1.0);
  EXPECT_DOUBLE_EQ(arrowhead_trim(ArrowheadKind::Origin2, 4), 2.0);
  EXPECT_DOUBLE_EQ(arrowhead_trim(ArrowheadKind::ClosedFilled, 4), 0.0);
}

}  // namespace
