// Multiline texts in display lists: inline colours of the pieces, the text switch, placement by
// insertion point and rotation, and the backgrounds of multiline texts in dimension blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/dimstyle.hpp"
#include "fonts/text_run.hpp"
#include "render/build.hpp"
#include "render/dimension_block.hpp"
#include "render/text.hpp"
#include "render_test_util.hpp"

namespace mtext_render_tests {

using namespace ovik;
using render::ItemKind;
using render::Vec2;

render::DisplayList build(const doc::Drawing& d, render::RenderOptions o = {}) {
  return render::build_display_list(d, o, false, render::BuildMode::Sequential);
}

doc::MText mtext(std::string contents, Vec2 at = {0, 0}, double height = 2.0) {
  doc::MText m;
  m.insert = {at.x, at.y, 0};
  m.height = height;
  m.attach = 1;
  m.lineSpacing = 1.0;
  m.contents = std::move(contents);
  return m;
}

TEST(MtextItems, PiecesKeepTheirInlineColours) {
  doc::Drawing d = doc::new_drawing();
  // Index 7 (foreground), a true blue, then the entity's own red.
  render_test::Adder{d}.add(mtext("{\\C7;A}{\\c255;B}C"), colour::Index{1});
  const render::DisplayList l = build(d);
  EXPECT_TRUE(l.undrawn.empty());
  ASSERT_FALSE(l.items.empty());
  const auto is_fg = [](const render::DisplayItem& it) { return it.foreground; };
  const auto is_blue = [](const render::DisplayItem& it) { return !it.foreground && it.red == 0 && it.green == 0 && it.blue == 255; };
  const auto is_red = [](const render::DisplayItem& it) { return !it.foreground && it.red == 255 && it.green == 0 && it.blue == 0; };
  // In text order: all of A, then B, then C.
  auto it = l.items.begin();
  const auto run = [&](auto pred) {
    const auto start = it;
    while (it != l.items.end() && pred(*it)) ++it;
    return it - start;
  };
  EXPECT_GT(run(is_fg), 0);
  EXPECT_GT(run(is_blue), 0);
  EXPECT_GT(run(is_red), 0);
  EXPECT_EQ(it, l.items.end());
}

TEST(MtextItems, TextSwitchAndPlacement) {
  doc::Drawing d = doc::new_drawing();
  doc::MText m = mtext("HH\\PH", {10, 20});
  m.rotation = std::numbers::pi / 2;
  render_test::Adder{d}.add(m);
  render::RenderOptions off;
  off.show_text_and_shapes = false;
  EXPECT_TRUE(build(d, off).items.empty());

  // The layout in its own frame, turned a quarter about the insertion point.
  const render::DisplayList l = build(d);
  const fonts::TextLayout own = render::layout_mtext_entity(d, m);
  std::vector<Vec2> want;
  for (const auto& piece : own.pieces)
    for (const auto& stroke : piece.run.strokes)
      for (Vec2 p : stroke) want.push_back({10 - p.y, 20 + p.x});
  ASSERT_EQ(l.stroke_points.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(l.stroke_points[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(l.stroke_points[i].y, want[i].y, 1e-9) << i;
  }
  // The own frame runs from the origin down by the two lines.
  EXPECT_NEAR(own.bounds.max.y, 0, 1e-12);
  EXPECT_NEAR(own.bounds.min.y, -(2 + 2 * 5.0 / 3.0), 1e-12);
  EXPECT_NEAR(own.bounds.min.x, 0, 1e-12);
  EXPECT_NEAR(own.bounds.max.x, fonts::measure_text_width("HH", 2, 1), 1e-12);
}

TEST(MtextItems, LayoutOptionsComeFromTheTextAndItsStyle) {
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle style;
  style.name = "Wide";
  style.widthFactor = 2;
  style.oblique = 0.2;
  d.text_styles.push_back(style);
  doc::MText m = mtext("x", {1, 2}, 3);
  m.style = "WIDE";
  m.width = 40;
  m.rotation = 0.5;
  m.attach = 5;
  m.lineSpacing = 1.5;
  m.lineSpacingExact = true;
  m.columns = doc::MTextColumns{doc::MTextColumnType::Dynamic, 3, 1.5, 20, false, {}, true};
  const fonts::TextLayoutOptions o = render::mtext_layout_options(d, m);
  EXPECT_EQ(o.width_factor, 2);
  EXPECT_EQ(o.oblique, 0.2);
  EXPECT_EQ(o.height, 3);
  EXPECT_EQ(o.wrap_width, 40);
  EXPECT_EQ(o.rotation, 0.5);
  EXPECT_EQ(o.attachment, 5);
  EXPECT_EQ(o.line_spacing_factor, 1.5);
  EXPECT_EQ(o.line_spacing_style, 1);
  EXPECT_EQ(o.insertion, (Vec2{1, 2}));
  ASSERT_TRUE(o.columns);
  EXPECT_EQ(o.columns->dynamic, 1);
  EXPECT_EQ(o.columns->reversed, 1);
  EXPECT_EQ(o.columns->count, 3u);
  EXPECT_EQ(o.columns->gutter, 1.5);
  EXPECT_EQ(o.columns->default_height, 20);
}

doc::Entity block_entity(doc::EntityKind kind, std::uint64_t handle) {
  doc::Entity e = doc::entity_from_kind(std::move(kind), doc::Handle{handle});
  e.common.color = colour::ByBlock{};
  return e;
}

TEST(MtextItems, DimensionBlockBackgroundFramesTheMultilineText) {
  doc::Drawing d = doc::new_drawing();
  doc::DimStyle style = doc::standard_dim_style();
  style.name = "Filled";
  style.textFill = 2;
  style.textFillColor = colour::Index{3};
  style.textGap = 0.5;
  style.scale = 2.0;
  d.dim_styles.push_back(style);
  doc::Block blk;
  blk.name = "*D1";
  (void)doc::store_insert(blk.entities, block_entity(doc::make_kind(doc::Line{{0, 0, 0}, {20, 0, 0}}), 0x900));
  const doc::MText text = mtext("12\\P3", {4, 1});
  (void)doc::store_insert(blk.entities, block_entity(doc::make_kind(text), 0x902));
  d.blocks.insert(std::move(blk));
  doc::Dimension dim;
  dim.block = "*D1";
  dim.style = "Filled";
  render_test::Adder{d}.add(dim, colour::Index{1});

  const render::DisplayList l = build(d);
  EXPECT_TRUE(l.undrawn.empty());
  ASSERT_GE(l.items.size(), 3u);
  const render::DisplayItem& bg = l.items[1];
  ASSERT_EQ(bg.kind, ItemKind::Fill);
  ASSERT_EQ(bg.count, 6u);
  // The frame of the two lines, grown by DIMGAP × the dimension scale.
  const double w = fonts::measure_text_width("12", 2, 1), depth = 2 + 2 * 5.0 / 3.0;
  const Vec2 q0{4 - 1, 1 - depth - 1}, q1{4 + w + 1, 1 - depth - 1}, q2{4 + w + 1, 1 + 1}, q3{4 - 1, 1 + 1};
  const Vec2 want[6] = {q0, q1, q2, q0, q2, q3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(l.fill_points[bg.first + i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(l.fill_points[bg.first + i].y, want[i].y, 1e-9) << i;
  }

  // A turned multiline text turns its frame about its insertion point; an empty one has none.
  doc::MText turned = text;
  turned.rotation = std::numbers::pi / 2;
  const auto f = render::text_frame(d, block_entity(doc::make_kind(turned), 1), 1.0);
  ASSERT_TRUE(f);
  EXPECT_NEAR((*f)[0].x, 4 - (q0.y - 1), 1e-9);
  EXPECT_NEAR((*f)[0].y, 1 + (q0.x - 4), 1e-9);
  EXPECT_FALSE(render::text_frame(d, block_entity(doc::make_kind(mtext("")), 2), 1.0));
}

}  // namespace mtext_render_tests
