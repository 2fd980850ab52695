#include <gtest/gtest.h>

#include "doc/extents.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "test_util.hpp"

using namespace ovik;
using namespace ovik::doc;

namespace {

EntityCommon extents_common_on(const std::string& layer) {
  EntityCommon c = entity_common_default();
  c.layer = layer;
  return c;
}

Handle add_to_space(Drawing& d, EntityKind kind, const std::string& layer = "0", const SpaceRef& space = SpaceRef::model()) {
  auto h = add_entity(d, space, extents_common_on(layer), std::move(kind));
  EXPECT_TRUE(h.has_value());
  return h.value_or(Handle{});
}

void expect_extents(const geom::Box2& b, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(b.min.x, x0);
  EXPECT_DOUBLE_EQ(b.min.y, y0);
  EXPECT_DOUBLE_EQ(b.max.x, x1);
  EXPECT_DOUBLE_EQ(b.max.y, y1);
}

}  // namespace

TEST(Extents, SpaceCountsVisibleEntitiesOnLayersThatAreNotFrozen) {
  Drawing d = new_drawing();
  EXPECT_FALSE(space_extents(d, SpaceRef::model()).is_valid());

  add_to_space(d, make_kind(Line{{0, 0, 0}, {10, 5, 0}}));
  add_to_space(d, make_kind(Circle{{20, 0, 0}, 2}), "OFF");
  layer_mut_by_name(d.layers, "OFF")->on = false;
  expect_extents(space_extents(d, SpaceRef::model()), 0, -2, 22, 5);

  // Frozen layers (looked up ignoring case), invisible and hidden entities do not count.
  add_to_space(d, make_kind(Line{{-100, 0, 0}, {-90, 0, 0}}), "Frozen");
  layer_mut_by_name(d.layers, "Frozen")->frozen = true;
  auto e = entity_from_kind(make_kind(Point{{0, 500, 0}, 0}));
  e.common.visible = false;
  ASSERT_TRUE(add_entity(d, SpaceRef::model(), e.common, e.kind));
  const Handle hidden = add_to_space(d, make_kind(Point{{0, -500, 0}, 0}));
  d.hidden_handles.insert(hidden);
  expect_extents(space_extents(d, SpaceRef::model()), 0, -2, 22, 5);

  // A space holding only a frozen entity is empty.
  Drawing only = new_drawing();
  add_to_space(only, make_kind(Line{{0, 0, 0}, {1, 1, 0}}), "F");
  layer_mut_by_name(only.layers, "F")->frozen = true;
  EXPECT_FALSE(space_extents(only, SpaceRef::model()).is_valid());
}

TEST(Extents, LayoutsAreFoundByTheirExactName) {
  Drawing d = new_drawing();
  add_to_space(d, make_kind(Line{{1, 1, 0}, {2, 3, 0}}), "0", SpaceRef::paper("Layout1"));
  expect_extents(space_extents(d, SpaceRef::paper("Layout1")), 1, 1, 2, 3);
  EXPECT_FALSE(space_extents(d, SpaceRef::paper("layout1")).is_valid());
  EXPECT_FALSE(space_extents(d, SpaceRef::model()).is_valid());
}

TEST(Extents, AnnotativeEntitiesAsDisplayedAtTheCurrentScale) {
  Drawing d = new_drawing();
  d.anno_scales = {anno_scale_new("1:1", 1, 1), anno_scale_new("1:50", 1, 50)};
  set_header_text(d.header, "CANNOSCALE", "1:1");
  add_to_space(d, make_kind(Line{{0, 0, 0}, {1, 1, 0}}));

  Text t;
  t.insert = {100, 100, 0};
  t.height = 2.5;
  EntityCommon c = entity_common_default();
  c.annoScales_mut() = {anno_scale_new("1:50", 1, 50)};
  ASSERT_TRUE(add_entity(d, SpaceRef::model(), c, make_kind(t)));

  // Not at the current scale: shown at its own scale while all annotation is visible...
  expect_extents(space_extents(d, SpaceRef::model()), 0, 0, 100, 100);
  // ...and left out when ANNOALLVISIBLE is 0.
  set_header_int(d.header, "ANNOALLVISIBLE", 0);
  expect_extents(space_extents(d, SpaceRef::model()), 0, 0, 1, 1);

  // At the current scale, measured where its offset for that scale puts it.
  set_header_text(d.header, "CANNOSCALE", " 1:50 ");
  Drawing moved = d;
  Text t2 = t;
  t2.insert = {10, 10, 0};
  EntityCommon c2 = c;
  c2.annoOffsets_mut() = {{"1:50", {5, -3}}};
  ASSERT_TRUE(add_entity(moved, SpaceRef::model(), c2, make_kind(t2)));
  expect_extents(space_extents(moved, SpaceRef::model()), 0, 0, 100, 100);
  const Entity& placed = *std::next(moved.model_space.begin(), 2);
  expect_extents(entity_extents_plain(moved, placed, 0), 15, 7, 15, 7);
  // Below the top level the entity is measured as stored.
  expect_extents(entity_extents_plain(moved, placed, 1), 10, 10, 10, 10);
}

TEST(Extents, OleFrames) {
  const std::vector<DxfGroup> groups = {{10, " 5 "}, {20, "1"}, {11, "2"}, {21, "7"}};
  EXPECT_TRUE(is_ole2frame("ole2frame"));
  EXPECT_FALSE(is_ole2frame("OLE2FRAMES"));
  const auto outline = ole_frame_outline(groups);
  ASSERT_TRUE(outline);
  const std::array<geom::Vec2, 5> want{geom::Vec2{5, 1}, {2, 1}, {2, 7}, {5, 7}, {5, 1}};
  EXPECT_EQ(*outline, want);

  // Groups inside a 102 application block are skipped; the first group of a code wins.
  const std::vector<DxfGroup> with_block = {{102, "{ACAD_XDICTIONARY"}, {10, "99"}, {102, "}"}, {10, "5"}, {10, "6"},
                                            {20, "1"}, {11, "2"}, {21, "7"}};
  EXPECT_EQ(ole_frame_corners(with_block)->at(0), (geom::Vec2{5, 1}));
  EXPECT_FALSE(ole_frame_corners(std::vector<DxfGroup>{{10, "5"}, {20, "x"}, {11, "2"}, {21, "7"}}));
  EXPECT_FALSE(ole_frame_corners(std::vector<DxfGroup>{{10, "5"}, {20, "inf"}, {11, "2"}, {21, "7"}}));
  EXPECT_FALSE(ole_frame_corners(std::vector<DxfGroup>{{10, "5"}, {20, "1"}, {11, "2"}}));

  // An OLE frame kept as a record is measured by its corners.
  Drawing d = new_drawing();
  add_to_space(d, make_kind(Unknown{"OLE2FRAME", groups, {}}));
  expect_extents(space_extents(d, SpaceRef::model()), 2, 1, 5, 7);
}

TEST(Extents, TextWidthEstimate) {
  EXPECT_EQ(estimate_text_width("ABCD", 2.5), (TextWidthEstimate{9.0, 4}));
  EXPECT_EQ(estimate_text_width("Ωé✓", 1.0).count, 3u);
  EXPECT_EQ(estimate_text_width("", 3.0), (TextWidthEstimate{0.0, 0}));
}
