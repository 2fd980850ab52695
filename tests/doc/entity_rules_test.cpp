#include <gtest/gtest.h>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/tables.hpp"
#include "doc/visibility.hpp"

using namespace ovik::doc;

TEST(EntityVisible, FollowsVisibilityLayersAndHiddenHandles) {
  Drawing d = new_drawing();
  Layer off;
  off.name = "Off";
  off.on = false;
  Layer frozen;
  frozen.name = "Frozen";
  frozen.frozen = true;
  d.layers.push_back(off);
  d.layers.push_back(frozen);

  Entity e = entity_from_kind(make_kind(Line{}), Handle{0x300});
  EXPECT_TRUE(entity_visible(d, e));
  e.common.layer = "no such layer";  // a missing layer hides nothing
  EXPECT_TRUE(entity_visible(d, e));
  e.common.layer = "OFF";  // matched ignoring ASCII case
  EXPECT_FALSE(entity_visible(d, e));
  e.common.layer = "frozen";
  EXPECT_FALSE(entity_visible(d, e));
  e.common.layer = "0";
  e.common.visible = false;
  EXPECT_FALSE(entity_visible(d, e));
  e.common.visible = true;
  d.hidden_handles.insert(Handle{0x300});
  EXPECT_TRUE(is_hidden_handle(d, Handle{0x300}));
  EXPECT_FALSE(entity_visible(d, e));
}

TEST(EntityAnnoScales, FactorsMatchAndLookUpByName) {
  EXPECT_EQ(anno_factor(anno_scale_new("1:50", 1, 50)), 50.0);
  EXPECT_EQ(anno_factor(anno_scale_new("bad", 0, 50)), 1.0);
  EXPECT_EQ(anno_factor(anno_scale_new("nan", 1, std::nan(""))), 1.0);
  EXPECT_TRUE(anno_factor_matches(anno_scale_new("1:50", 1, 50), 50.0 * (1 + 5e-10)));
  EXPECT_FALSE(anno_factor_matches(anno_scale_new("1:50", 1, 50), 50.0 * (1 + 5e-9)));
  EXPECT_FALSE(anno_factor_matches(anno_scale_new("1:1", 1, 1), std::nan("")));

  EntityCommon c;
  c.annoScales_mut() = {anno_scale_new("1:2", 1, 2), anno_scale_new("1:50", 1, 50)};
  c.annoOffsets_mut() = {AnnoOffset{"1:50", {3, 4}}};
  EXPECT_TRUE(has_anno_scale_named(c, "1:50"));
  EXPECT_FALSE(has_anno_scale_named(c, "1:5"));
  EXPECT_EQ(anno_offset_at(c, "1:50"), (Vec2{3, 4}));
  EXPECT_EQ(anno_offset_at(c, "1:2"), (Vec2{0, 0}));
  ASSERT_NE(anno_scale_with_factor(c, 2.0), nullptr);
  EXPECT_EQ(anno_scale_with_factor(c, 2.0)->name, "1:2");
  EXPECT_FALSE(has_anno_scale_factor(c, 3.0));
}

TEST(EntityPredicates, LayersBlocksHatchesAndPolylines) {
  Entity ins = entity_from_kind(make_kind(Insert{.block = "Door"}));
  ins.common.layer = "Walls";
  EXPECT_TRUE(entity_on_layer(ins, "WALLS"));
  EXPECT_TRUE(entity_references_block(ins, "DOOR"));
  EXPECT_FALSE(entity_references_block(ins, "Window"));

  Unknown u;
  u.graphics.push_back(entity_from_kind(make_kind(Line{})));
  u.graphics.back().common.layer = "Proxy";
  EXPECT_TRUE(proxy_graphics_on_layer(entity_from_kind(make_kind(u)), "proxy"));

  Hatch h;
  h.associative = true;
  EXPECT_TRUE(is_associative_hatch(entity_from_kind(make_kind(h))));
  EXPECT_FALSE(is_not_hatch(entity_from_kind(make_kind(h))));

  LwPolyline open;
  open.vertices = {BulgeVertex{{0, 0}}, BulgeVertex{{1, 0}}};
  EXPECT_FALSE(closed_lwpolyline_vertices(entity_from_kind(make_kind(open))));
  LwPolyline closed = open;
  closed.closed = true;
  const auto got = closed_lwpolyline_vertices(entity_from_kind(make_kind(closed), Handle{7}));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->first, Handle{7});
  EXPECT_EQ(got->second.size(), 2u);
}

TEST(RawDimensionBlockName, OnlyInsideTheDimensionSubclass) {
  const std::vector<DxfGroup> groups = {
      {2, "before"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbDimension"}, {10, "0.0"},
      {2, "*D12"},   {2, "second"},       {100, "AcDbAlignedDimension"},     {2, "after"}};
  EXPECT_EQ(raw_dimension_block_name(groups), "*D12");
  const std::vector<DxfGroup> none = {{100, "AcDbDimension"}, {10, "0"}, {100, "AcDbAlignedDimension"}, {2, "after"}};
  EXPECT_EQ(raw_dimension_block_name(none), std::nullopt);
  EXPECT_EQ(raw_dimension_block_name(std::vector<DxfGroup>{{2, "x"}}), std::nullopt);
}
