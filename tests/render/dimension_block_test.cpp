// Dimensions drawn from their blocks: the text background DIMTFILL asks for, painted just before
// the block's first text, sized by DIMGAP and the dimension scale, and left out where a solid of
// the block already covers the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/dimstyle.hpp"
#include "doc/header.hpp"
#include "render/build.hpp"
#include "render/dimension_block.hpp"
#include "render_test_util.hpp"

namespace dimension_block_test {

using namespace ovik;
using render::ItemKind;
using render::Vec2;

doc::Entity block_entity(doc::EntityKind kind, std::uint64_t handle) {
  doc::Entity e = doc::entity_from_kind(std::move(kind), doc::Handle{handle});
  e.common.color = colour::ByBlock{};
  return e;
}

doc::Text text_at(Vec2 at, double rotation = 0.0) {
  doc::Text t;
  t.insert = {at.x, at.y, 0};
  t.height = 2.0;
  t.value = "12";
  t.rotation = rotation;
  return t;
}

// A drawing whose dimension block "*D1" holds a line, then the text "12" at (4, 1); with
// `covered`, a solid under the text as well.
doc::Drawing drawing(std::uint8_t fill, colour::Color fill_colour, bool covered = false) {
  doc::Drawing d = doc::new_drawing();
  doc::DimStyle style = doc::standard_dim_style();
  style.name = "Filled";
  style.textFill = fill;
  style.textFillColor = fill_colour;
  style.textGap = 0.5;
  style.scale = 2.0;
  d.dim_styles.push_back(style);
  doc::Block blk;
  blk.name = "*D1";
  (void)doc::store_insert(blk.entities, block_entity(doc::make_kind(doc::Line{{0, 0, 0}, {20, 0, 0}}), 0x900));
  if (covered) {
    doc::Solid s{{geom::Vec3{0, -5, 0}, {20, -5, 0}, {0, 10, 0}, {20, 10, 0}}};
    (void)doc::store_insert(blk.entities, block_entity(doc::make_kind(s), 0x901));
  }
  (void)doc::store_insert(blk.entities, block_entity(doc::make_kind(text_at({4, 1})), 0x902));
  d.blocks.insert(std::move(blk));
  return d;
}

doc::Dimension dimension() {
  doc::Dimension dim;
  dim.block = "*D1";
  dim.style = "filled";
  return dim;
}

render::DisplayList build(const doc::Drawing& d, render::RenderOptions o = {}) {
  return render::build_display_list(d, o, false, render::BuildMode::Sequential);
}

TEST(DimensionBlocks, TextBackgroundsFollowTheStyle) {
  struct Case {
    const char* name;
    std::uint8_t fill;
    std::optional<doc::DimOverrideValue> override_fill;
    bool covered, fills_on;
    std::optional<ItemKind> background;
  } cases[] = {
      {"no fill", 0, std::nullopt, false, true, std::nullopt},
      {"paper colour: a mask", 1, std::nullopt, false, true, ItemKind::Mask},
      {"fill colour: a fill", 2, std::nullopt, false, true, ItemKind::Fill},
      {"the dimension's own DIMTFILL", 0, std::int64_t{2}, false, true, ItemKind::Fill},
      {"a solid already under the text", 1, std::nullopt, true, true, std::nullopt},
      {"fills off", 2, std::nullopt, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = drawing(c.fill, colour::Index{3}, c.covered);
    doc::Dimension dim = dimension();
    if (c.override_fill) dim.overrides["DIMTFILL"] = *c.override_fill;
    render_test::Adder{d}.add(dim, colour::Index{1});
    render::RenderOptions o;
    o.show_fills = c.fills_on;
    const render::DisplayList l = build(d, o);
    EXPECT_TRUE(l.undrawn.empty());
    // The line first; the background, when there is one, right after it and before the text.
    ASSERT_GE(l.items.size(), 3u);
    EXPECT_EQ(l.items[0].kind, ItemKind::Stroke);
    const std::size_t solids = c.covered && c.fills_on ? 1 : 0;
    const render::DisplayItem& next = l.items[1 + solids];
    if (!c.background) {
      EXPECT_EQ(std::ranges::count_if(l.items, [](const auto& it) { return it.kind == ItemKind::Mask; }), 0);
      EXPECT_EQ(next.kind, ItemKind::Stroke);
      continue;
    }
    EXPECT_EQ(next.kind, *c.background);
    ASSERT_EQ(next.count, 6u);
    if (next.kind == ItemKind::Fill) {
      EXPECT_EQ(next.green, 255);  // colour 3
      EXPECT_EQ(next.red, 0);
    }
    // The text's box grown by DIMGAP × the dimension scale (0.5 × 2), as two triangles.
    const auto box = render::text_frame(d, block_entity(doc::make_kind(text_at({4, 1})), 9), 1.0);
    ASSERT_TRUE(box);
    const Vec2 want[6] = {(*box)[0], (*box)[1], (*box)[2], (*box)[0], (*box)[2], (*box)[3]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(l.fill_points[next.first + i], want[i]) << i;
    const auto bare = render::text_frame(d, block_entity(doc::make_kind(text_at({4, 1})), 9), 0.0);
    EXPECT_NEAR((*bare)[0].x - (*box)[0].x, 1.0, 1e-9);
    EXPECT_NEAR((*bare)[0].y - (*box)[0].y, 1.0, 1e-9);
    for (std::size_t i = 2 + solids; i < l.items.size(); ++i) EXPECT_EQ(l.items[i].kind, ItemKind::Stroke);
  }
}

TEST(DimensionBlocks, TextFramesFollowTheTextsAxes) {
  const doc::Drawing d = doc::new_drawing();
  const doc::Entity flat = block_entity(doc::make_kind(text_at({0, 0})), 1);
  const doc::Entity turned = block_entity(doc::make_kind(text_at({0, 0}, std::numbers::pi / 2)), 2);
  const auto f = render::text_frame(d, flat, 0.5);
  const auto t = render::text_frame(d, turned, 0.5);
  ASSERT_TRUE(f);
  ASSERT_TRUE(t);
  // The same box turned a quarter: (x, y) -> (-y, x).
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR((*t)[i].x, -(*f)[i].y, 1e-9);
    EXPECT_NEAR((*t)[i].y, (*f)[i].x, 1e-9);
  }
  EXPECT_NEAR((*f)[1].x - (*f)[0].x - 1.0, (*render::text_frame(d, flat, 0.0))[1].x - (*render::text_frame(d, flat, 0.0))[0].x, 1e-9);
  // Only texts have frames; an empty text has none.
  EXPECT_FALSE(render::text_frame(d, block_entity(doc::make_kind(doc::Line{}), 3), 0.5));
  doc::Text empty = text_at({0, 0});
  empty.value.clear();
  EXPECT_FALSE(render::text_frame(d, block_entity(doc::make_kind(empty), 4), 0.5));
}

}  // namespace dimension_block_test
