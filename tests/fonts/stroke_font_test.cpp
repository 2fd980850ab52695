// The built-in stroke font: its coverage, advances, stroke decoding and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "fonts/stroke_font.hpp"

namespace {

using namespace ovik::fonts;

TEST(StrokeFont, CoversExactlyItsCharacters) {
  const auto table = stroke_glyph_table();
  ASSERT_EQ(table.size(), 232u);
  std::size_t four = 0;
  for (const StrokeGlyph& g : table) four += g.width == 4.0;
  EXPECT_EQ(four, 188u);
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_NE(stroke_glyph(c), nullptr) << std::uint32_t(c);
  for (char32_t c : {U'\u00C6', U'\u00A0', U'\u4E2D', U'\u00C6', U'\u0000', U'\u007F', U'\u00D7', U'\u0400', U'\u0450'})
    EXPECT_EQ(stroke_glyph(c), nullptr) << std::uint32_t(c);
  ASSERT_NE(stroke_glyph(U'\u0178'), nullptr);
  EXPECT_EQ(stroke_glyph(U'\u0178')->code, U'\u0178');
  EXPECT_EQ(stroke_glyph(U'\u2300')->strokes, stroke_glyph(U'\u00D8')->strokes);
  // Cyrillic letters that look Latin draw the same.
  EXPECT_EQ(stroke_glyph(U'\u041E')->strokes, stroke_glyph(U'O')->strokes);
  EXPECT_EQ(stroke_glyph(U'0')->strokes, stroke_glyph(U'O')->strokes);
  // Every glyph's strokes decode into points on the grid.
  for (const StrokeGlyph& g : table)
    for (const auto& line : parse_stroke_text(g.strokes)) {
      EXPECT_FALSE(line.empty()) << std::uint32_t(g.code);
      for (GridPoint p : line) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 5 && p.y >= -2 && p.y <= 9) << std::uint32_t(g.code);
      }
    }
}

TEST(StrokeFont, CharacterAdvances) {
  struct Case {
    char32_t c;
    double height, width_factor, advance;
  } cases[] = {
      {U' ', 6, 1, 4.0},       {U'A', 6, 1, 5.6},      {U'!', 6, 1, 2.6},       {U'\u200B', 6, 1, 0.0},
      {U'\u00A0', 6, 1, 4.0},  {U'\u00C6', 6, 1, 5.6}, {U'A', 6, 2, 11.2},      {U'\u042E', 6, 1, 6.6},
      {U'f', 6, 1, 4.6},       {U' ', 6, 0.5, 2.0},    {U'\uFEFF', 6, 1, 0.0},  {U'\u061C', 3, 1, 0.0},
      {U'\u3000', 6, 1, 4.0},  {U'\u4E2D', 6, 1, 5.6},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(stroke_char_advance(k.c, k.height, k.width_factor), k.advance, 1e-12) << std::uint32_t(k.c);
  // Without the width factor and the height; a zero-width character counts as a box here.
  EXPECT_NEAR(stroke_advance_units(U'\u200B'), kMissingGlyphAdvance, 1e-15);
  EXPECT_NEAR(stroke_advance_units(U' '), 2.0 / 3.0, 1e-15);
}

TEST(StrokeFont, CharacterClasses) {
  for (std::uint32_t c : {0x200Bu, 0x200Fu, 0x202Au, 0x202Eu, 0x2060u, 0x2069u, 0x061Cu, 0xFEFFu})
    EXPECT_TRUE(is_zero_width(c)) << c;
  for (std::uint32_t c : {0x200Au, 0x2010u, 0x2029u, 0x206Au, 0x20u}) EXPECT_FALSE(is_zero_width(c)) << c;
  for (std::uint32_t c : {0x09u, 0x0Du, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x2000u, 0x200Au, 0x2028u, 0x202Fu, 0x205Fu, 0x3000u})
    EXPECT_TRUE(is_text_whitespace(c)) << c;
  for (std::uint32_t c : {0x200Bu, 0x0Eu, 0x41u}) EXPECT_FALSE(is_text_whitespace(c)) << c;
  for (std::uint32_t c : {0x1100u, 0x3041u, 0x4E2Du, 0xAC00u, 0xFF01u, 0x20000u, 0x3FFFDu})
    EXPECT_TRUE(is_east_asian_wide(c)) << c;
  for (std::uint32_t c : {0x10FFu, 0x303Fu, 0xD7A4u, 0xFF61u, 0x3FFFEu, 0x41u}) EXPECT_FALSE(is_east_asian_wide(c)) << c;
}

TEST(StrokeFont, ParsesStrokeTexts) {
  using L = std::vector<GridPoint>;
  EXPECT_EQ(parse_stroke_text("0c2i4c 1f3f"), (std::vector<L>{{{0, 0}, {2, 6}, {4, 0}}, {{1, 3}, {3, 3}}}));
  // Empty groups are dropped; a group without a point is an empty polyline; odd tails skipped.
  EXPECT_EQ(parse_stroke_text("  0c  "), (std::vector<L>{{{0, 0}}}));
  EXPECT_EQ(parse_stroke_text("0C 1d2"), (std::vector<L>{{}, {{1, 1}}}));
  EXPECT_EQ(parse_stroke_text("5l0a"), (std::vector<L>{{{5, 9}, {0, -2}}}));
  EXPECT_TRUE(parse_stroke_text("").empty());
}

TEST(StrokeFont, EmitsShearedScaledGlyphs) {
  // "I" at height 6 (unit 1), oblique 15°: the top moves right by 6·tan 15°, the baseline stays.
  const double shear = std::tan(15.0 * M_PI / 180.0);
  std::vector<Polyline> out;
  emit_stroke_glyph(out, stroke_glyph(U'I')->strokes, 10.0, 1.0, 1.0, shear);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[0][0].x, 10.0 + 6.0 * shear, 1e-12);  // (0, 6)
  EXPECT_NEAR(out[0][0].y, 6.0, 1e-12);
  EXPECT_NEAR(out[2][0].x, 10.0, 1e-12);  // (0, 0)
  EXPECT_NEAR(out[2][1].x, 12.0, 1e-12);  // (2, 0)

  // Width factor 0.5 halves x extents but not the tick of a lone point; an empty line stays.
  out.clear();
  emit_stroke_glyph(out, "4c 2d 0C", 0.0, 2.0, 0.5, 0.0);
  ASSERT_EQ(out.size(), 3u);
  ASSERT_EQ(out[0].size(), 2u);
  EXPECT_NEAR(out[0][0].x, 4.0, 1e-12);
  EXPECT_NEAR(out[0][1].x, 4.4, 1e-12);
  EXPECT_NEAR(out[1][0].x, 2.0, 1e-12);
  EXPECT_NEAR(out[1][0].y, 2.0, 1e-12);
  EXPECT_TRUE(out[2].empty());
}

TEST(StrokeFont, MissingGlyphBox) {
  std::vector<Polyline> out;
  missing_glyph_box(out, 1.0, 2.5, 2.5 / 6.0);
  ASSERT_EQ(out.size(), 1u);
  const Polyline& box = out[0];
  ASSERT_EQ(box.size(), 5u);
  EXPECT_EQ(box.front(), box.back());
  EXPECT_NEAR(box[1].x - box[0].x, 1.6667, 1e-4);
  EXPECT_NEAR(box[2].y, 2.5, 1e-12);
  EXPECT_EQ(box[0], (Vec2{1.0, 0.0}));
}

}  // namespace
