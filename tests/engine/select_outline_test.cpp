#include "engine/select/outline.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"
#include "select_test_util.hpp"
#include "test_util.hpp"

using namespace select_test;
using ovik::engine::entity_outline_points;
using ovik::engine::first_to_last_distance;
using ovik::engine::Outline;
using ovik::engine::PointRun;

namespace {

Outline outline_of(const EntityKind& kind, double tolerance = 0.01) {
  const Drawing d = ovik::doc::new_drawing();
  return entity_outline_points(d, ovik::doc::entity_from_kind(kind, Handle{1}), tolerance);
}

}  // namespace

TEST(Outline, CirclesFollowTheChordRule) {
  const Outline big = outline_of(circle_kind({0, 0}, 10), 0.001);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].size(), 224u);  // ceil(2π / (2 acos 0.9999)) = 223 chords
  EXPECT_EQ(big[0].front(), (Vec2{10, 0}));
  EXPECT_NEAR(big[0].back().x, 10, 1e-12);
  EXPECT_NEAR(big[0].back().y, 0, 1e-9);

  const Outline tiny = outline_of(circle_kind({1, 1}, 1e-10));
  ASSERT_EQ(tiny.size(), 1u);
  ASSERT_EQ(tiny[0].size(), 2u);
  EXPECT_EQ(tiny[0][0], tiny[0][1]);
  EXPECT_EQ(tiny[0][0], (Vec2{1 + 1e-10, 1}));

  // A negative stored radius is measured as its size; chords are never finer than a millionth
  // of the radius.
  EXPECT_EQ(outline_of(circle_kind({0, 0}, -10), 0.001)[0].size(), 224u);
  EXPECT_EQ(outline_of(circle_kind({0, 0}, 1e6), 0.0)[0].size(), 2223u);
}

TEST(Outline, PrimitivesOfTheCommonKinds) {
  const Outline line = outline_of(line_kind({0, 0}, {3, 4}));
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0], (PointRun{{0, 0}, {3, 4}}));

  const Outline point = outline_of(point_kind({2, 5}));
  EXPECT_EQ(point, (Outline{{{2, 5}, {2, 5}}}));

  const Outline ray = outline_of(ray_kind({1, 1}, {0, 2}));
  EXPECT_EQ(ray, (Outline{{{1, 1}, {1, 1 + 1e9}}}));
  const Outline xline = outline_of(xline_kind({1, 1}, {3, 0}));
  EXPECT_EQ(xline, (Outline{{{1 - 1e9, 1}, {1 + 1e9, 1}}}));
  // A direction shorter than 1e-9 makes the run degenerate.
  EXPECT_EQ(outline_of(ray_kind({1, 1}, {1e-12, 0})), (Outline{{{1, 1}, {1, 1}}}));

  // A 2D solid is one closed run of corners 1, 2, 4, 3.
  const Outline solid = outline_of(solid_kind({0, 0}, {1, 0}, {0, 1}, {1, 1}));
  EXPECT_EQ(solid, (Outline{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}));

  ovik::doc::Polyline3d p3;
  p3.points = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}};
  p3.closed = true;
  const Outline poly3 = outline_of(ovik::doc::make_kind(p3));
  EXPECT_EQ(poly3, (Outline{{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 0}}}));

  ovik::doc::Viewport vp;
  vp.center = {10, 10, 0};
  vp.width = 4;
  vp.height = 2;
  const Outline frame = outline_of(ovik::doc::make_kind(vp));
  ASSERT_EQ(frame.size(), 4u);
  for (const PointRun& edge : frame) EXPECT_EQ(edge.size(), 2u);

  // An invalid spline gives an empty run, which still holds its place.
  ovik::geom::Spline broken;
  broken.degree = 3;
  broken.control = {{0, 0}, {1, 1}};
  EXPECT_EQ(outline_of(ovik::doc::make_kind(broken)), (Outline{{}}));
}

TEST(Outline, TextLikeKindsAreTheirExtentsRectangle) {
  // A text whose extents are empty has no outline.
  ovik::doc::Text t;
  t.insert = {kNaN, 0, 0};
  t.height = 1;
  t.value = "x";
  EXPECT_TRUE(outline_of(ovik::doc::make_kind(t)).empty());
}

TEST(Outline, OleFramesAreTheirFrame) {
  using ovik::doc::DxfGroup;
  const std::vector<DxfGroup> groups{
      {102, "{ACAD_REACTORS"}, {10, "99"}, {102, "}"}, {10, " 1.5 "}, {20, "2"}, {11, "-3"}, {21, "4"}, {10, "7"}};
  ovik::doc::Unknown ole;
  ole.dxf_type = "OLE2FRAME";
  ole.tags = groups;
  // The stored orientation is kept.
  EXPECT_EQ(outline_of(ovik::doc::make_kind(ole)), (Outline{{{1.5, 2}, {-3, 2}, {-3, 4}, {1.5, 4}, {1.5, 2}}}));
  ole.tags.pop_back();
  ole.tags.pop_back();
  ole.tags.pop_back();
  EXPECT_TRUE(outline_of(ovik::doc::make_kind(ole)).empty());
}

TEST(Outline, FirstToLastDistance) {
  EXPECT_EQ(first_to_last_distance({}), 0.0);
  const std::vector<Vec2> one{{3, 4}};
  EXPECT_EQ(first_to_last_distance(one), 0.0);
  const std::vector<Vec2> run{{0, 0}, {10, 10}, {3, 4}};
  EXPECT_EQ(first_to_last_distance(run), 5.0);
}
