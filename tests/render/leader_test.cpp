// Leaders in display lists: the vertex path, and the arrowhead at the first vertex sized by the
// dimension style and DIMSCALE; multileaders with their arrow blocks or the default triangle.
#include <gtest/gtest.h>

#include <algorithm>

#include "doc/header.hpp"
#include "render/build.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;

TEST(LeaderItems, PathAndArrowhead) {
  struct Case {
    const char* name;
    bool arrow;
    std::optional<double> dimscale;
    double style_scale;
    double size;  // 0: no arrowhead
  } cases[] = {
      {"no arrow", false, std::nullopt, 1, 0},
      {"style scale", true, std::nullopt, 1, 0.18},
      {"style scale 2", true, 10.0, 2, 0.36},
      {"DIMSCALE when the style's scale is unusable", true, 10.0, 0, 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = doc::new_drawing();
    if (c.dimscale) doc::set_header_real(d.header, "DIMSCALE", *c.dimscale);
    doc::DimStyle ds;
    ds.name = "LeaderStyle";
    ds.scale = c.style_scale;
    d.dim_styles.push_back(ds);
    render_test::Adder a{d};
    doc::Leader l;
    l.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    l.style = "leaderstyle";
    l.arrow = c.arrow;
    a.add(l);
    const render::DisplayList list = render::build_display_list(d, render::RenderOptions{}, false, render::BuildMode::Sequential);
    EXPECT_TRUE(list.undrawn.empty());
    ASSERT_GE(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].kind, render::ItemKind::Stroke);
    EXPECT_EQ(list.items[0].count, 3u);
    if (c.size == 0) {
      EXPECT_EQ(list.items.size(), 1u);
      continue;
    }
    ASSERT_EQ(list.items.size(), 2u);
    const render::DisplayItem& fill = list.items[1];
    ASSERT_EQ(fill.kind, render::ItemKind::Fill);
    ASSERT_EQ(fill.count, 3u);
    // The tip at the first vertex, the body toward the second.
    EXPECT_EQ(list.fill_points[fill.first], (geom::Vec2{0, 0}));
    EXPECT_NEAR(list.fill_points[fill.first + 1].x, c.size, 1e-12);
    EXPECT_NEAR(list.fill_points[fill.first + 2].x, c.size, 1e-12);
  }
}

// A multileader with one leader line (10, 5) -> (10, 0) -> landing (20, 0), its arrow named
// `arrow` (absent when none), with the given arrow size.
doc::MLeader leader_entity(std::optional<std::string> arrow, double size = 2.0) {
  doc::MLeader m;
  doc::MLeaderRoot root;
  root.landing = {20, 0, 0};
  root.leaders = {{{10, 5, 0}, {10, 0, 0}}};
  m.roots.push_back(root);
  m.arrow = std::move(arrow);
  m.arrowSize = size;
  return m;
}

std::size_t items_of_kind(const render::DisplayList& l, render::ItemKind k) {
  return static_cast<std::size_t>(std::ranges::count_if(l.items, [&](const render::DisplayItem& i) { return i.kind == k; }));
}

constexpr std::string_view kMissingArrow =
    "The arrow block `Pointer` of a multileader is not in the drawing: the default triangle is drawn instead.";

TEST(MultileaderItems, ArrowFromBlockOrDefaultTriangle) {
  struct Case {
    const char* name;
    std::optional<std::string> arrow;
    bool triangle;
    std::size_t warnings;
  } cases[] = {
      {"no arrow named: the default triangle", std::nullopt, true, 0},
      {"a block the drawing lacks: triangle and one warning for both", "Pointer", true, 1},
      {"a built-in name the drawing lacks: triangle without warning", "_Dot", true, 0},
      {"empty name: no arrow", "", false, 0},
      {"none, any case: no arrow", "NoNe", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = doc::new_drawing();
    render_test::Adder a{d};
    a.add(leader_entity(c.arrow));
    a.add(leader_entity(c.arrow));
    const render::DisplayList list = render::build_display_list(d, render::RenderOptions{}, false, render::BuildMode::Sequential);
    EXPECT_TRUE(list.undrawn.empty());
    ASSERT_EQ(items_of_kind(list, render::ItemKind::Stroke), 2u);
    // The leader line runs through its vertices to the landing.
    const render::DisplayItem& line = list.items[0];
    ASSERT_EQ(line.count, 3u);
    EXPECT_EQ(list.stroke_points[line.first + 2], (geom::Vec2{20, 0}));
    ASSERT_EQ(items_of_kind(list, render::ItemKind::Fill), c.triangle ? 2u : 0u);
    ASSERT_EQ(list.warnings.size(), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(list.warnings[0], kMissingArrow);
    }
    if (!c.triangle) continue;
    // Tip at the arrow point; the base one arrow size back along the line, a sixth to each side.
    const render::DisplayItem& fill = list.items[1];
    ASSERT_EQ(fill.kind, render::ItemKind::Fill);
    ASSERT_EQ(fill.count, 3u);
    EXPECT_EQ(list.fill_points[fill.first], (geom::Vec2{10, 5}));
    for (std::uint32_t i = 1; i < 3; ++i) {
      EXPECT_NEAR(list.fill_points[fill.first + i].y, 3.0, 1e-12);
      EXPECT_NEAR(std::abs(list.fill_points[fill.first + i].x - 10.0), 2.0 / 6.0, 1e-12);
    }
  }
}

TEST(MultileaderItems, ArrowBlockIsPlacedScaledAndTurnedAlongTheLine) {
  doc::Drawing d = doc::new_drawing();
  // The block's arrow points along +x with its tip at the origin.
  doc::Block blk;
  blk.name = "Pointer";
  doc::Line body;
  body.a = {-1, 0, 0};
  body.b = {0, 0, 0};
  (void)doc::store_insert(blk.entities, doc::entity_from_kind(doc::make_kind(body), doc::Handle{0x900}));
  d.blocks.insert(std::move(blk));
  render_test::Adder a{d};
  a.add(leader_entity("pointer", 3.0));
  const render::DisplayList list = render::build_display_list(d, render::RenderOptions{}, false, render::BuildMode::Sequential);
  EXPECT_TRUE(list.warnings.empty());
  EXPECT_EQ(items_of_kind(list, render::ItemKind::Fill), 0u);
  ASSERT_EQ(list.items.size(), 2u);
  const render::DisplayItem& arrow = list.items[1];
  ASSERT_EQ(arrow.count, 2u);
  // The line runs down from the arrow point (10, 5): the body lies below the tip, three units long.
  EXPECT_NEAR(list.stroke_points[arrow.first].x, 10.0, 1e-12);
  EXPECT_NEAR(list.stroke_points[arrow.first].y, 2.0, 1e-12);
  EXPECT_NEAR(list.stroke_points[arrow.first + 1].x, 10.0, 1e-12);
  EXPECT_NEAR(list.stroke_points[arrow.first + 1].y, 5.0, 1e-12);
}

TEST(MultileaderItems, DoglegTowardTheContentAndTextDrawn) {
  doc::Drawing d = doc::new_drawing();
  render_test::Adder a{d};
  doc::MLeader m = leader_entity("none");
  m.roots[0].dogleg = 4.0;
  doc::MText t;
  t.insert = {30, 0, 0};
  t.height = 2;
  t.contents = "NOTE";
  m.text = t;
  a.add(m);
  m.text->insert = {0, 0, 0};
  a.add(m);
  render::RenderOptions no_text;
  no_text.show_text_and_shapes = false;
  const render::DisplayList list = render::build_display_list(d, no_text, false, render::BuildMode::Sequential);
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.stroke_points[list.items[1].first + 1], (geom::Vec2{24, 0}));
  EXPECT_EQ(list.stroke_points[list.items[3].first + 1], (geom::Vec2{16, 0}));
  // With text shown, the content is drawn by the multi-line text renderer below its insertion point.
  const render::DisplayList full = render::build_display_list(d, render::RenderOptions{}, false, render::BuildMode::Sequential);
  EXPECT_EQ(render::undrawn_summary(full), "");
  ASSERT_GT(full.items.size(), 4u);
  bool text_at_30 = false;
  for (const geom::Vec2& p : full.stroke_points) text_at_30 = text_at_30 || (p.x >= 30 && p.x <= 40 && p.y <= 0 && p.y >= -2);
  EXPECT_TRUE(text_at_30);
}

TEST(MultileaderItems, BlockContentIsDrawnLikeAReference) {
  doc::Drawing d = doc::new_drawing();
  doc::Block blk;
  blk.name = "Tag";
  doc::Line body;
  body.a = {0, 0, 0};
  body.b = {1, 0, 0};
  (void)doc::store_insert(blk.entities, doc::entity_from_kind(doc::make_kind(body), doc::Handle{0x900}));
  d.blocks.insert(std::move(blk));
  render_test::Adder a{d};
  doc::MLeader m = leader_entity("none");
  doc::Insert content;
  content.block = "Tag";
  content.insert = {30, 0, 0};
  content.scale = {5, 5, 1};
  m.blocks.push_back(content);
  a.add(m);
  const render::DisplayList list = render::build_display_list(d, render::RenderOptions{}, false, render::BuildMode::Sequential);
  EXPECT_TRUE(list.undrawn.empty());
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.stroke_points[list.items[1].first], (geom::Vec2{30, 0}));
  EXPECT_EQ(list.stroke_points[list.items[1].first + 1], (geom::Vec2{35, 0}));
}

}  // namespace
