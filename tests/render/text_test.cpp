// Text in display lists: text entities and attribute definitions through the build, styles and
// their fonts, and the items of glyph runs (strokes, fills by TEXTFILL, glyph records).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "doc/header.hpp"
#include "render/build.hpp"
#include "render/text.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;
using render_test::Adder;

doc::Text text(const char* value, double height, geom::Vec3 at = {0, 0, 0}) {
  doc::Text t;
  t.value = value;
  t.height = height;
  t.insert = at;
  t.widthFactor = 1.0;
  t.style = "Standard";
  return t;
}

render::DisplayList build(const doc::Drawing& d, bool text_on = true, bool plotting = false) {
  render::RenderOptions o;
  o.show_text_and_shapes = text_on;
  return render::build_display_list(d, o, plotting, render::BuildMode::Sequential);
}

void expect_bounds(const render::DisplayList& l, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(l.bounds_min.x, x0, 1e-9);
  EXPECT_NEAR(l.bounds_min.y, y0, 1e-9);
  EXPECT_NEAR(l.bounds_max.x, x1, 1e-9);
  EXPECT_NEAR(l.bounds_max.y, y1, 1e-9);
}

TEST(TextItems, TextEntitiesBecomeStrokes) {
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  a.add(text("AB", 6), colour::Index{1});
  const render::DisplayList l = build(d);
  EXPECT_TRUE(l.undrawn.empty());
  ASSERT_EQ(l.items.size(), 4u);  // A: roof and bar; B: two bows
  for (const render::DisplayItem& it : l.items) {
    EXPECT_EQ(it.kind, render::ItemKind::Stroke);
    EXPECT_EQ(it.red, 255);
    EXPECT_EQ(it.green, 0);
    EXPECT_EQ(it.source, 0x100u);
  }
  expect_bounds(l, 0, 0, 9.6, 6);

  // With the text switch off nothing is drawn, and nothing is reported as undrawn.
  const render::DisplayList off = build(d, false);
  EXPECT_TRUE(off.items.empty());
  EXPECT_TRUE(off.undrawn.empty());
}

TEST(TextItems, AttributeDefinitionsShowTheirTag) {
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  doc::Attrib def;
  def.tag = "AB";
  def.text = text("value", 6, {10, 0, 0});
  a.add(def);
  for (bool on : {true, false}) {
    const render::DisplayList l = build(d, on);
    EXPECT_TRUE(l.undrawn.empty());
    expect_bounds(l, 10, 0, 19.6, 6);
  }
}

TEST(TextItems, StylesAndFonts) {
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle s;
  s.name = "Mirror";
  s.font = "nowhere.ttf";  // not installed: drawn in the stroke font
  s.backwards = true;
  d.text_styles.push_back(s);
  Adder a{d};
  doc::Text t = text("AB", 6, {20, 0, 0});
  t.style = "mIrRoR";  // names match ignoring case
  a.add(t);
  doc::Text missing = text("AB", 6, {30, 20, 0});
  missing.style = "NoSuchStyle";  // the default style, the text's own height
  a.add(missing);
  const render::DisplayList l = build(d);
  expect_bounds(l, 20 - 9.6, 0, 39.6, 26);

  EXPECT_EQ(render::text_style_by_name(d, "NOSUCH").font, "Ovik Stroke");
  EXPECT_TRUE(render::text_style_by_name(d, "mirror").backwards);
  const auto [font, p] = render::single_line_text_params(d, t);
  EXPECT_EQ(font, fonts::ResolvedFont{fonts::StrokeFont{}});
  EXPECT_TRUE(p.backwards);
  EXPECT_EQ(p.insert, (geom::Vec2{20, 0}));
}

// A text's own mirroring, as its file gave it (DXF 71: 2 backwards, 4 upside down), wins over its
// style's; a text without it takes its style's.
TEST(TextItems, TheTextsOwnMirroringWinsOverItsStyles) {
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle s;
  s.name = "Mirror";
  s.backwards = true;
  d.text_styles.push_back(s);
  struct Case {
    std::optional<std::uint8_t> generation;
    const char* style;
    double x0, y0, x1, y1;  // the bounds of "AB" 6 high at (20, 0)
  };
  const std::vector<Case> cases = {
      {std::nullopt, "Standard", 20, 0, 29.6, 6},
      {2, "Standard", 20 - 9.6, 0, 20, 6},
      {4, "Standard", 20, -6, 29.6, 0},
      {6, "Standard", 20 - 9.6, -6, 20, 0},
      {std::nullopt, "Mirror", 20 - 9.6, 0, 20, 6},
      {0, "Mirror", 20, 0, 29.6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.generation.value_or(99)));
    doc::Drawing one = d;
    doc::Text t = text("AB", 6, {20, 0, 0});
    t.style = c.style;
    t.generation = c.generation;
    Adder{one}.add(t);
    expect_bounds(build(one), c.x0, c.y0, c.x1, c.y1);
  }
}

TEST(TextItems, FitTextEntities) {
  doc::Drawing d = doc::new_drawing();
  doc::Text t = text("AB", 6, {0, 0, 0});
  t.alignPt = geom::Vec3{0, 19.2, 0};
  t.halign = doc::HAlign::Aligned;
  const doc::Text aligned = render::fit_text_entity(d, t, t.value);
  EXPECT_NEAR(aligned.height, 12, 1e-12);
  EXPECT_NEAR(aligned.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(aligned.widthFactor, 1.0);
  t.halign = doc::HAlign::Fit;
  const doc::Text fit = render::fit_text_entity(d, t, t.value);
  EXPECT_EQ(fit.height, 6.0);
  EXPECT_NEAR(fit.widthFactor, 2, 1e-12);
  EXPECT_EQ(fit.alignPt, t.alignPt);
  EXPECT_EQ(fit.value, t.value);
}

TEST(TextItems, AnnotativeTextsAreDrawnAsStoredWithAWarning) {
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  a.add(text("AB", 6));
  EXPECT_TRUE(build(d).warnings.empty());
  doc::Entity e = doc::entity_from_kind(doc::make_kind(text("AB", 6, {0, 10, 0})), doc::Handle{0x200});
  e.common.annoScales_mut().push_back({"1:2", 1, 2});
  (void)doc::store_insert(d.model_space, std::move(e));
  const render::DisplayList l = build(d);
  ASSERT_EQ(l.warnings.size(), 1u);
  EXPECT_EQ(l.warnings[0], render::kAnnotativeTextWarning);
  expect_bounds(l, 0, 0, 9.6, 16);
}

TEST(TextItems, LongTextsAndManyTexts) {
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  const std::string long_text(10'001, 'W');
  a.add(text(long_text.c_str(), 1));
  const render::DisplayList l = build(d);
  EXPECT_EQ(l.items.size(), 10'001u);
  EXPECT_NEAR(l.bounds_max.x, 10'001 * 5.6 / 6 - 1.6 / 6, 1e-6);
  // The build-wide point budget still holds for text.
  render::RenderOptions o;
  o.point_budget = 100;
  const render::DisplayList cut = render::build_display_list(d, o, false, render::BuildMode::Sequential);
  EXPECT_TRUE(cut.truncated);
  EXPECT_LE(cut.stroke_points.size(), 100u);
  // Parallel and sequential builds agree.
  for (int i = 0; i < 600; ++i) a.add(text("Text 123", 2, {0, 3.0 * i, 0}));
  render::RenderOptions all;
  EXPECT_EQ(render::build_display_list(d, all, false, render::BuildMode::Sequential),
            render::build_display_list(d, all, false, render::BuildMode::Parallel));
}

// A run with two outline glyphs (square contours) and one fill without a glyph.
fonts::GlyphRun outline_run() {
  fonts::GlyphRun run;
  auto square = [](double x) {
    return std::vector<fonts::Polyline>{{{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {x, 0}}};
  };
  auto file = std::make_shared<fonts::FontFile>();
  for (int i = 0; i < 2; ++i) {
    fonts::PlacedGlyph g;
    g.font = file;
    g.glyph_id = std::uint16_t(10 + i);
    g.character = U'a' + i;
    g.origin = {2.0 * i, 0};
    g.a = 1000, g.d = 1000;
    fonts::add_face_glyph(run, square(2.0 * i), g);
  }
  fonts::add_face_glyph(run, square(5), std::nullopt);
  run.strokes = {{{0, -0.2}, {6, -0.2}}, {{0, 0}}};  // an underline; a lone point is skipped
  return run;
}

TEST(TextItems, GlyphRunFillsFollowTextfill) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> textfill;
    bool fills;
    bool plotting;
    std::size_t strokes, fill_items, records;
  } cases[] = {
      {"TEXTFILL absent", std::nullopt, true, false, 1, 3, 0},
      {"TEXTFILL 1, plot", 1, true, true, 1, 3, 2},
      {"TEXTFILL 0", 0, true, true, 4, 0, 0},
      {"fills off", 1, false, true, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = doc::new_drawing();
    if (c.textfill) doc::set_header_int(d.header, "TEXTFILL", *c.textfill);
    else (void)doc::remove_header_var(d.header, "TEXTFILL");
    render::DisplayListBuilder b;
    b.settings.show_fills = c.fills;
    b.plotting = c.plotting;
    render::RenderFrame frame;
    frame.transform = {2, 0, 0, 2, 10, 0};
    render::render_glyph_run(b, frame, d, render::ColorWord{}, 0.5f, outline_run());
    std::size_t strokes = 0, fills = 0;
    for (const auto& it : b.list.items) (it.kind == render::ItemKind::Stroke ? strokes : fills) += 1;
    EXPECT_EQ(strokes, c.strokes);
    EXPECT_EQ(fills, c.fill_items);
    ASSERT_EQ(b.list.glyphs.size(), c.records);
    for (std::size_t i = 0; i < c.records; ++i) {
      const render::GlyphRecord& r = b.list.glyphs[i];
      const render::DisplayItem& it = b.list.items.at(r.item);
      EXPECT_EQ(it.kind, render::ItemKind::Fill);
      EXPECT_EQ(r.point_count, it.count);
      EXPECT_EQ(r.glyph_id, 10 + i);
      EXPECT_EQ(r.layout_value, std::uint32_t(U'a' + i));
      EXPECT_NE(r.layout_flags, 0);
      EXPECT_TRUE(r.face);
      EXPECT_NEAR(r.origin.x, 10 + 4.0 * i, 1e-12);
      EXPECT_NEAR(r.matrix[0], 2, 1e-12);  // 1000 per em under a transform of scale 2
      EXPECT_NEAR(r.matrix[3], 2, 1e-12);
      EXPECT_NEAR(r.bounds_min.x, 10 + 4.0 * i, 1e-12);
      EXPECT_NEAR(r.bounds_max.y, 2, 1e-12);
    }
  }
}

TEST(TextItems, NoGlyphRecordForARefusedFill) {
  doc::Drawing d = doc::new_drawing();
  render::DisplayListBuilder b;
  b.plotting = true;
  b.point_limit = 8;  // the underline (2) and the first glyph's triangles (6) fit
  render::render_glyph_run(b, render::RenderFrame{}, d, render::ColorWord{}, 0.f, outline_run());
  EXPECT_TRUE(b.list.truncated);
  ASSERT_EQ(b.list.glyphs.size(), 1u);
  EXPECT_EQ(b.list.glyphs[0].glyph_id, 10);
}

}  // namespace
