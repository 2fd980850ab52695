#include "engine/select/pick.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/kinds/dimension.hpp"
#include "doc/store.hpp"
#include "engine/select/extents.hpp"
#include "select_test_util.hpp"
#include "test_util.hpp"

using namespace select_test;
using ovik::engine::pick_distance;

namespace {

double pick_distance_of(const EntityKind& kind, Vec2 p, double tolerance = 0.001) {
  const Drawing d = ovik::doc::new_drawing();
  return pick_distance(d, ovik::doc::entity_from_kind(kind, Handle{9}), p.x, p.y, tolerance);
}

EntityKind hatch_with_hole(bool solid) {
  ovik::doc::Hatch h;
  h.solid = solid;
  h.pattern = solid ? "SOLID" : "ANSI31";
  h.loops = {square_loop({0, 0}, {10, 10}), square_loop({4, 4}, {6, 6})};
  return ovik::doc::make_kind(std::move(h));
}

}  // namespace

TEST(PickDistance, OutlineDistance) {
  EXPECT_DOUBLE_EQ(pick_distance_of(line_kind({0, 0}, {2, 0}), {1, 0.5}), 0.5);
  EXPECT_DOUBLE_EQ(pick_distance_of(line_kind({0, 0}, {2, 0}), {5, 4}), 5.0);  // beyond the end
  EXPECT_DOUBLE_EQ(pick_distance_of(point_kind({1, 1}), {4, 5}), 5.0);
  // Inside a circle the distance is to its rim, within the chord tolerance.
  EXPECT_NEAR(pick_distance_of(circle_kind({0, 0}, 10), {1, 0}), 9.0, 1e-3);
  // A NaN point measures nothing.
  EXPECT_EQ(pick_distance_of(line_kind({0, 0}, {2, 0}), {kNaN, 0}), kInf);
  ovik::geom::Spline broken;
  broken.control = {{0, 0}};
  EXPECT_EQ(pick_distance_of(ovik::doc::make_kind(broken), {0, 0}), kInf);
}

TEST(PickDistance, FilledAreasCountAsHits) {
  // A solid hatch with a hole: 0 on the fill, the distance to the hole's edge inside the hole.
  EXPECT_EQ(pick_distance_of(hatch_with_hole(true), {2, 2}), 0.0);
  EXPECT_DOUBLE_EQ(pick_distance_of(hatch_with_hole(true), {5, 5.5}), 0.5);
  // A patterned hatch is measured by its lines only.
  EXPECT_DOUBLE_EQ(pick_distance_of(hatch_with_hole(false), {2, 3}), 2.0);

  ovik::doc::MPolygon mp;
  mp.loops = {square_loop({0, 0}, {10, 10})};
  mp.solid = true;
  mp.fill = true;
  EXPECT_EQ(pick_distance_of(ovik::doc::make_kind(mp), {3, 4}), 0.0);
  mp.fill = false;
  EXPECT_DOUBLE_EQ(pick_distance_of(ovik::doc::make_kind(mp), {3, 4}), 3.0);

  // A 2D solid is filled; a trace of the same shape is measured by its outline.
  const Vec2 a{0, 0}, b{4, 0}, c{0, 4}, dd{4, 4};
  EXPECT_EQ(pick_distance_of(solid_kind(a, b, c, dd), {1, 2}), 0.0);
  EXPECT_DOUBLE_EQ(pick_distance_of(trace_kind(a, b, c, dd), {1, 2}), 1.0);

  // The frame of blank text is a hit area, its edges included.
  EXPECT_EQ(pick_distance_of(blank_mtext_kind({10, 10}, 2.5, 0, 1), {12.5, 8}), 0.0);
  EXPECT_GT(pick_distance_of(blank_mtext_kind({10, 10}, 2.5, 0, 1), {12.6, 8}), 0.0);
}

TEST(PickDistance, EvenOddRule) {
  using ovik::engine::inside_even_odd;
  using ovik::engine::point_segment_distance;
  const std::vector<Vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_TRUE(inside_even_odd(square, {1, 1}));
  EXPECT_FALSE(inside_even_odd(square, {3, 1}));
  EXPECT_FALSE(inside_even_odd(square, {1, kNaN}));
  EXPECT_FALSE(inside_even_odd({}, {1, 1}));
  EXPECT_DOUBLE_EQ(point_segment_distance({3, 4}, {0, 0}, {0, 0}), 5.0);
}

TEST(PickDistance, TextBoxesAndDimensionBlockText) {
  // Inside a text's extents counts as on the text, wherever its strokes are.
  Drawing d = ovik::doc::new_drawing();
  ovik::doc::Text t;
  t.insert = {10, 20, 0};
  t.height = 2.5;
  t.value = "label";
  const auto text = ovik::doc::entity_from_kind(ovik::doc::make_kind(t), Handle{11});
  const Box2 box = ovik::engine::displayed_extents(d, text);
  ASSERT_TRUE(box.is_valid());
  const Vec2 mid = (box.min + box.max) * 0.5;
  EXPECT_EQ(pick_distance(d, text, mid.x, mid.y, 0.01), 0.0);
  EXPECT_GT(pick_distance(d, text, box.max.x + 1, box.max.y + 1, 0.01), 0.0);

  // A dimension whose block holds that text: the point is tested in the block's coordinates.
  ovik::doc::Block b = ovik::doc::new_block("*D1");
  (void)ovik::doc::store_insert(b.entities, text);
  d.blocks.insert(std::move(b));
  ovik::doc::Dimension dim;
  dim.block = "*D1";
  dim.insertionPoint = {100, 100, 0};
  dim.defpt = {500, 500, 0};
  const auto dimension = ovik::doc::entity_from_kind(ovik::doc::make_kind(dim), Handle{12});
  EXPECT_EQ(pick_distance(d, dimension, mid.x + 100, mid.y + 100, 0.01), 0.0);
  EXPECT_GT(pick_distance(d, dimension, mid.x, mid.y, 0.01), 0.0);
}
