// Stroke-font runs, measuring, glyph-run operations and the placement of single-line text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "fonts/placement.hpp"
#include "fonts/text_run.hpp"

namespace {

using namespace ovik::fonts;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Box {
  double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
};
Box ink(const GlyphRun& run) {
  Box b;
  for (const Polyline& pl : run.strokes)
    for (Vec2 p : pl) {
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
  return b;
}
std::size_t points(const GlyphRun& run) {
  std::size_t n = 0;
  for (const Polyline& pl : run.strokes) n += pl.size();
  return n;
}

TEST(StrokeRun, AdvancesAndDraws) {
  const GlyphRun ab = stroke_text_run("AB", 6, 1, 0);
  EXPECT_NEAR(ab.advance, 9.6, 1e-12);
  const Box b = ink(ab);
  EXPECT_NEAR(b.x0, 0, 1e-12);
  EXPECT_NEAR(b.x1, 9.6, 1e-12);  // "B" starts at 5.6 and is 4 wide
  EXPECT_NEAR(b.y0, 0, 1e-12);
  EXPECT_NEAR(b.y1, 6, 1e-12);
  EXPECT_TRUE(ab.fills.empty());
  EXPECT_TRUE(ab.glyphs.empty());

  struct Case {
    const char* text;
    double height, width_factor, advance;
  } cases[] = {
      {"", 6, 1, 0.0},
      {"\u200B\u200D", 6, 1, 0.0},
      {"A ", 6, 1, 8.0},                 // the space counts 4, the spacing after it goes
      {"\xE4\xB8\xAD", 6, 1, 4.0},       // a character no font has: a box 4 wide, 5.6 advance
      {"AB", 6, 2, 19.2},
      {"AB", -3, 1, 9.6 / 6},            // a height not above 0 counts as 1
      {"AB", NAN, 1, 9.6 / 6},
      {"AB", 6, 0, 9.6},                 // a width factor not above 0 counts as 1
      {"AB", 6, -2, 9.6},
      {"AB", 6, INFINITY, 9.6},
      {"A\u200BB", 6, 1, 9.6},
      {"%%uAB%%u", 6, 1, 9.6},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(stroke_text_run(c.text, c.height, c.width_factor, 0).advance, c.advance, 1e-12) << c.text;
  EXPECT_TRUE(stroke_text_run("\u200B", 6, 1, 0).strokes.empty());

  // The box of a missing character is 4 units wide and one height high.
  const Box box = ink(stroke_text_run("\xE4\xB8\xAD", 6, 1, 0));
  EXPECT_NEAR(box.x1 - box.x0, 4.0, 1e-12);
  EXPECT_NEAR(box.y1 - box.y0, 6.0, 1e-12);
}

TEST(StrokeRun, UnderlinesAndOverlines) {
  // One underline under the whole run, ending at its advance, not at the pen.
  const GlyphRun u = stroke_text_run("%%uAB", 6, 1, 0);
  const Polyline& line = u.strokes.back();
  ASSERT_EQ(line.size(), 2u);
  EXPECT_NEAR(line[0].x, 0, 1e-12);
  EXPECT_NEAR(line[1].x, 9.6, 1e-12);
  EXPECT_NEAR(line[0].y, -1.2, 1e-12);

  // Switched off before C: the line runs to where C begins.
  const GlyphRun uc = stroke_text_run("%%uAB%%uC", 6, 1, 0);
  std::size_t lines = 0;
  for (const Polyline& pl : uc.strokes)
    if (pl.size() == 2 && std::abs(pl[0].y + 1.2) < 1e-12 && std::abs(pl[1].y + 1.2) < 1e-12) {
      ++lines;
      EXPECT_NEAR(pl[0].x, 0, 1e-12);
      EXPECT_NEAR(pl[1].x, 11.2, 1e-12);
    }
  EXPECT_EQ(lines, 1u);

  const GlyphRun o = stroke_text_run("%%oA", 6, 1, 0);
  EXPECT_NEAR(o.strokes.back()[0].y, 7.2, 1e-12);
  EXPECT_NEAR(o.strokes.back()[1].x, 4.0, 1e-12);
}

TEST(StrokeRun, ObliqueShearsAboutTheBaseline) {
  const GlyphRun upright = stroke_text_run("I", 6, 1, 0);
  const GlyphRun slanted = stroke_text_run("I", 6, 1, 15.0 * std::numbers::pi / 180.0);
  const Box a = ink(upright), b = ink(slanted);
  EXPECT_NEAR(b.x1 - a.x1, 6.0 * std::tan(15.0 * std::numbers::pi / 180.0), 1e-12);
  EXPECT_NEAR(b.x0, a.x0, 1e-12);
  EXPECT_NEAR(slanted.advance, upright.advance, 1e-12);
  // An angle whose tangent is not finite draws upright; a steep one is clamped to 10.
  EXPECT_NEAR(ink(stroke_text_run("I", 6, 1, INFINITY)).x1, a.x1, 1e-12);
  EXPECT_NEAR(ink(stroke_text_run("I", 6, 1, std::numbers::pi / 2 - 1e-9)).x1, a.x1 + 60.0, 1e-9);
}

TEST(StrokeRun, PointBudgetStopsGeometryNotThePen) {
  // "E" has 6 points, "." 2: with 20 points, three "E"s are drawn, the fourth does not fit, and
  // a later "." still does.
  const GlyphRun run = stroke_text_run("EEEE.", 6, 1, 0, 0, 20);
  EXPECT_EQ(points(run), 20u);
  EXPECT_EQ(run.strokes.size(), 7u);
  EXPECT_NEAR(run.advance, 4 * 5.6 + 1.0, 1e-12);
  // The full budget: 8,000,000 points.
  EXPECT_EQ(kRunPointBudget, 8'000'000u);
  EXPECT_EQ(points(stroke_text_run("%%uEE", 6, 1, 0, 0, 12)), 12u);  // the underline no longer fits
}

TEST(Measure, StrokeFontWidths) {
  struct Case {
    const char* text;
    double height, width_factor, width;
  } cases[] = {
      {"AB", 6, 1, 9.6},    {"A", 6, 1, 4.0},      {" ", 6, 1, 2.4},   {"", 6, 1, 0.0},
      {"%%d", 6, 1, 2.0},   {"A", 6, 2, 8.0},      {"AB", 0, 1, 0.0},  {"A\u200D", 6, 1, 4.0},
      {"e\u0301", 6, 1, 5.6 + 5.6 - 1.6},  // the accent no font has: a full box advance            {"%%uA%%u", 6, 1, 4.0},
      {"AB", NAN, 1, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(measure_text_width(c.text, c.height, c.width_factor), c.width, 1e-12) << c.text;
  // A text measures as its run advances.
  for (const char* t : {"Hello, world", "%%c25 %%p0.1", "\u0416\u0438\u0437\u043D\u044C", "x\xE4\xB8\xADy "})
    EXPECT_NEAR(measure_text_width(t, 2.5, 0.8), stroke_text_run(t, 2.5, 0.8, 0).advance, 1e-12) << t;
  // A word space: two words and a space measure as the whole text.
  const ResolvedFont stroke = StrokeFont{};
  EXPECT_NEAR(space_width(stroke, 6, 1), 5.6, 1e-12);
  EXPECT_NEAR(measure_text_width("A", 6, 1) + space_width(stroke, 6, 1) + measure_text_width("B", 6, 1),
              measure_text_width("A B", 6, 1), 1e-12);
  EXPECT_NEAR(text_width_for_font(stroke, "AB", 6, 1), 9.6, 1e-12);
}

TEST(GlyphRuns, AppendTranslateRotateExtent) {
  GlyphRun dst;
  dst.fills.resize(3);
  GlyphRun src;
  src.strokes = {{{1, 0}, {2, 0}}};
  src.fills = {{{{0, 0}, {1, 0}, {0, 1}, {0, 0}}}, {}};
  src.glyphs.resize(2);
  src.glyphs[0].fill_index = 0;
  src.glyphs[1].fill_index = 1;
  src.advance = 7;
  append_glyph_run(dst, src);
  ASSERT_EQ(dst.glyphs.size(), 2u);
  EXPECT_EQ(dst.glyphs[0].fill_index, 3u);
  EXPECT_EQ(dst.glyphs[1].fill_index, 4u);
  EXPECT_EQ(dst.fills.size(), 5u);
  EXPECT_EQ(dst.advance, 0.0);

  GlyphRun r;
  r.strokes = {{{1, 0}}};
  PlacedGlyph g;
  g.a = 1, g.b = 0, g.c = 0, g.d = 1;
  r.glyphs = {g};
  rotate_glyph_run(r, {0, 0}, {10, 0}, std::numbers::pi / 2);
  EXPECT_NEAR(r.strokes[0][0].x, 10, 1e-12);
  EXPECT_NEAR(r.strokes[0][0].y, 1, 1e-12);
  EXPECT_NEAR(r.glyphs[0].a, 0, 1e-12);
  EXPECT_NEAR(r.glyphs[0].b, 1, 1e-12);
  EXPECT_NEAR(r.glyphs[0].c, -1, 1e-12);
  EXPECT_NEAR(r.glyphs[0].d, 0, 1e-12);
  EXPECT_NEAR(r.glyphs[0].origin.x, 10, 1e-12);
  translate_glyph_run(r, {1, 2});
  EXPECT_NEAR(r.strokes[0][0].x, 11, 1e-12);
  EXPECT_NEAR(r.glyphs[0].origin.y, 2, 1e-12);

  GlyphRun only_glyphs;
  only_glyphs.glyphs.resize(1);
  const auto [lo, hi] = glyph_run_vertical_extent(only_glyphs);
  EXPECT_GT(lo, hi);
  src.strokes.push_back({{0, NAN}, {0, -3}});
  const auto [l2, h2] = glyph_run_vertical_extent(src);
  EXPECT_EQ(l2, -3);
  EXPECT_EQ(h2, 1);
}

TEST(GlyphRuns, PlacingFaceGlyphs) {
  GlyphOutline o;
  o.file = std::make_shared<FontFile>();
  o.has_glyph = true;
  o.glyph_id = 42;
  const auto placed = place_glyph(o, U'x', {1, 2}, 0.006, 0.5, 0.25);
  ASSERT_TRUE(placed);
  EXPECT_DOUBLE_EQ(placed->a, 3.0);
  EXPECT_DOUBLE_EQ(placed->c, 1.5);
  EXPECT_DOUBLE_EQ(placed->d, 6.0);
  EXPECT_EQ(placed->glyph_id, 42);
  EXPECT_FALSE(place_glyph(o, U'x', {}, 0.0, 1, 0));
  EXPECT_FALSE(place_glyph(o, U'x', {}, -1.0, 1, 0));
  o.glyph_id = 70000;
  EXPECT_FALSE(place_glyph(o, U'x', {}, 1.0, 1, 0));
  o.glyph_id = 1;
  o.has_glyph = false;
  EXPECT_FALSE(place_glyph(o, U'x', {}, 1.0, 1, 0));

  // Contours without a glyph still fill; an empty fill is kept only for a glyph.
  GlyphRun run;
  add_face_glyph(run, {{{0, 0}, {1, 0}, {0, 1}, {0, 0}}}, std::nullopt);
  add_face_glyph(run, {}, std::nullopt);
  EXPECT_EQ(run.fills.size(), 1u);
  add_face_glyph(run, {}, PlacedGlyph{});
  ASSERT_EQ(run.glyphs.size(), 1u);
  EXPECT_EQ(run.glyphs[0].fill_index, 1u);
  EXPECT_EQ(run.fills.size(), 2u);
}

// ---- placement ----------------------------------------------------------------------------

SingleLineTextParams params(HAlign h, VAlign v, double height = 6) {
  SingleLineTextParams p;
  p.height = height;
  p.halign = h;
  p.valign = v;
  return p;
}

TEST(Placement, AlignmentOffsets) {
  const ResolvedFont font = StrokeFont{};
  GlyphRun run;
  run.advance = 10;
  struct Case {
    HAlign h;
    VAlign v;
    double dx, dy;
  } cases[] = {
      {HAlign::Left, VAlign::Baseline, 0, 0},   {HAlign::Center, VAlign::Baseline, -5, 0},
      {HAlign::Right, VAlign::Baseline, -10, 0}, {HAlign::Aligned, VAlign::Top, 0, -6},
      {HAlign::Fit, VAlign::Middle, 0, -3},     {HAlign::Left, VAlign::Bottom, 0, 2},
      {HAlign::Middle, VAlign::Top, -5, -3},    // nothing drawn: half the height, whatever valign says
  };
  for (const Case& c : cases) {
    const Vec2 off = alignment_offset(font, run, 6, c.h, c.v);
    EXPECT_NEAR(off.x, c.dx, 1e-12) << int(c.h) << " " << int(c.v);
    EXPECT_NEAR(off.y, c.dy, 1e-12) << int(c.h) << " " << int(c.v);
  }
  // Middle centres the ink: from -1 to 5 gives -2.
  run.strokes = {{{0, -1}, {0, 5}}};
  EXPECT_NEAR(alignment_offset(font, run, 6, HAlign::Middle, VAlign::Baseline).y, -2, 1e-12);
  run.strokes = {{{0, 1e308}, {0, 1.5e308}}};
  EXPECT_NEAR(alignment_offset(font, run, 6, HAlign::Middle, VAlign::Baseline).y, -1.25e308, 1e294);
}

TEST(Placement, AlignedAndFit) {
  const ResolvedFont font = StrokeFont{};
  // "AB" at height 6 is 9.6 long; points 19.2 apart double it.
  SingleLineTextParams fit = params(HAlign::Fit, VAlign::Baseline);
  fit.alignPt = Vec2{19.2, 0};
  const SingleLineTextParams f = fit_aligned_text(font, "AB", fit);
  EXPECT_NEAR(f.widthFactor, 2.0, 1e-12);
  EXPECT_EQ(f.height, 6.0);
  SingleLineTextParams al = fit;
  al.halign = HAlign::Aligned;
  const SingleLineTextParams a = fit_aligned_text(font, "AB", al);
  EXPECT_NEAR(a.height, 12.0, 1e-12);
  EXPECT_EQ(a.widthFactor, 1.0);
  // The rotation follows the points: (0, 0) to (0, -1) is 3π/2.
  al.alignPt = Vec2{0, -1};
  EXPECT_NEAR(fit_aligned_text(font, "AB", al).rotation, 1.5 * std::numbers::pi, 1e-12);
  // Equal points, a missing point, or another alignment change nothing.
  al.alignPt = Vec2{0, 0};
  al.rotation = 0.3;
  const SingleLineTextParams same = fit_aligned_text(font, "AB", al);
  EXPECT_EQ(same.height, 6.0);
  EXPECT_EQ(same.rotation, 0.3);
  al.alignPt.reset();
  EXPECT_EQ(fit_aligned_text(font, "AB", al).rotation, 0.3);

  // Placed between its points, the stretched text spans them.
  SingleLineTextParams placed = params(HAlign::Fit, VAlign::Baseline);
  placed.insert = {1, 1};
  placed.alignPt = Vec2{1, 20.2};
  const PlacedText t = place_single_line_text(font, "AB", placed);
  const Box b = ink(t.run);
  EXPECT_NEAR(b.y0, 1, 1e-9);
  EXPECT_NEAR(b.y1, 20.2, 1e-9);
  EXPECT_NEAR(b.x0, -5, 1e-9);  // rotated a quarter turn: the cap height lies to the left
}

TEST(Placement, PlacesTexts) {
  const ResolvedFont font = StrokeFont{};
  // Center with its second point at the origin spans -4.8 to 4.8.
  SingleLineTextParams c = params(HAlign::Center, VAlign::Baseline);
  c.insert = {100, 100};  // not used: the second point anchors a centred text
  c.alignPt = Vec2{0, 0};
  Box b = ink(place_single_line_text(font, "AB", c).run);
  EXPECT_NEAR(b.x0, -4.8, 1e-12);
  EXPECT_NEAR(b.x1, 4.8, 1e-12);

  // Rotated a quarter turn, the text runs up from its point.
  SingleLineTextParams r = params(HAlign::Left, VAlign::Baseline);
  r.rotation = std::numbers::pi / 2;
  b = ink(place_single_line_text(font, "AB", r).run);
  EXPECT_NEAR(b.y0, 0, 1e-12);
  EXPECT_NEAR(b.y1, 9.6, 1e-12);
  EXPECT_NEAR(b.x0, -6, 1e-12);

  // Backwards mirrors about the insertion point: the run's (9.6, 0) lands at insert - 9.6.
  SingleLineTextParams bw = params(HAlign::Left, VAlign::Baseline);
  bw.insert = {10, 0};
  bw.backwards = true;
  b = ink(place_single_line_text(font, "AB", bw).run);
  EXPECT_NEAR(b.x0, 0.4, 1e-12);
  EXPECT_NEAR(b.x1, 10, 1e-12);
  // Upside down mirrors about the baseline.
  SingleLineTextParams ud = params(HAlign::Left, VAlign::Baseline);
  ud.upsideDown = true;
  b = ink(place_single_line_text(font, "AB", ud).run);
  EXPECT_NEAR(b.y0, -6, 1e-12);
  EXPECT_NEAR(b.y1, 0, 1e-12);

  // Left/baseline keeps the insertion point even with a second point; left/top takes the second.
  SingleLineTextParams lb = params(HAlign::Left, VAlign::Baseline);
  lb.alignPt = Vec2{50, 50};
  EXPECT_NEAR(ink(place_single_line_text(font, "AB", lb).run).x0, 0, 1e-12);
  lb.valign = VAlign::Top;
  b = ink(place_single_line_text(font, "AB", lb).run);
  EXPECT_NEAR(b.x0, 50, 1e-12);
  EXPECT_NEAR(b.y1, 50, 1e-12);

  // A rotation that is not finite counts as 0, a height not above 0 as 1.
  SingleLineTextParams bad = params(HAlign::Left, VAlign::Baseline, 0);
  bad.rotation = NAN;
  b = ink(place_single_line_text(font, "AB", bad).run);
  EXPECT_NEAR(b.x1, 1.6, 1e-12);
  EXPECT_NEAR(b.y1, 1, 1e-12);

  // The box covers the full cell: descender to cap height, pen start to advance.
  const PlacedText t = place_single_line_text(font, "AB", params(HAlign::Right, VAlign::Baseline));
  EXPECT_NEAR(t.box_min.x, -9.6, 1e-12);
  EXPECT_NEAR(t.box_max.x, 0, 1e-12);
  EXPECT_NEAR(t.box_min.y, -2, 1e-12);
  EXPECT_NEAR(t.box_max.y, 6, 1e-12);
}

TEST(Placement, BaselineStart) {
  const ResolvedFont font = StrokeFont{};
  SingleLineTextParams c = params(HAlign::Right, VAlign::Top);
  c.alignPt = Vec2{20, 10};
  const Vec2 o = text_origin_point(font, "AB", c);
  EXPECT_NEAR(o.x, 20 - 9.6, 1e-12);
  EXPECT_NEAR(o.y, 4, 1e-12);
  c.backwards = true;
  EXPECT_NEAR(text_origin_point(font, "AB", c).x, 29.6, 1e-12);
  SingleLineTextParams fit = params(HAlign::Fit, VAlign::Baseline);
  fit.insert = {3, 4};
  fit.alignPt = Vec2{30, 4};
  EXPECT_EQ(text_origin_point(font, "AB", fit), (Vec2{3, 4}));
  // The origin is where the placed run's pen starts.
  SingleLineTextParams m = params(HAlign::Center, VAlign::Middle);
  m.alignPt = Vec2{5, 5};
  m.rotation = 0.7;
  const Vec2 start = text_origin_point(font, "I", m);
  const PlacedText t = place_single_line_text(font, "I", m);
  // "I" has its bottom-left stroke point at the pen (0, 0)... after (0,6)-(2,6) and (1,6)-(1,0).
  EXPECT_NEAR(t.run.strokes[2][0].x, start.x, 1e-12);
  EXPECT_NEAR(t.run.strokes[2][0].y, start.y, 1e-12);
}

}  // namespace
