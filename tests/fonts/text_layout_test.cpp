// Layout of multiline contents: wrapping, line spacing, attachment, paragraphs, tabs, columns.
//
// The stroke font at height 6 gives round numbers: "H" is 4 wide and advances 5.6, a word space
// is 5.6 wide, so "H H" spans 13.6. Words are coloured apart (\C) so that each is its own piece
// and its ink can be read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "fonts/bidi.hpp"
#include "fonts/text_layout.hpp"

namespace text_layout_tests {

using namespace ovik::fonts;

TextLayoutOptions options(double height = 6.0, double wrap = 0.0, std::uint8_t attachment = 1) {
  TextLayoutOptions o;
  o.height = height;
  o.wrap_width = wrap;
  o.attachment = attachment;
  return o;
}

struct Box {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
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

// Each word in its own colour: {\C1;w0} {\C2;w1} ...
std::string coloured(std::initializer_list<const char*> words, const char* sep = " ") {
  std::string out;
  int i = 1;
  for (const char* w : words) {
    if (i > 1) out += sep;
    out += "{\\C" + std::to_string(i++) + ";" + w + "}";
  }
  return out;
}

TEST(TextLayout, EmptyContents) {
  const TextLayout l = layout_text("", options(2.5));
  EXPECT_TRUE(l.pieces.empty());
  ASSERT_EQ(l.line_texts.size(), 1u);
  EXPECT_EQ(l.line_texts[0], "");
  EXPECT_NEAR(l.bounds.min.y, -2.5, 1e-12);
  EXPECT_NEAR(l.bounds.max.y, 0, 1e-12);
  EXPECT_NEAR(l.bounds.max.x - l.bounds.min.x, 0, 1e-12);
  const TextLayout w = layout_text("", options(2.5, 20));
  EXPECT_NEAR(w.bounds.max.x - w.bounds.min.x, 20, 1e-12);
  ASSERT_EQ(w.boxes.size(), 1u);
}

TEST(TextLayout, LinesAndSpaces) {
  struct Case {
    const char* contents;
    double wrap;
    std::vector<std::string> lines;
  } cases[] = {
      {"  H  H", 0, {"H H"}},                       // leading spaces vanish, two spaces are one gap
      {"H H\\P  H", 0, {"H H", "H"}},
      {"H H H", 13.6, {"H H", "H"}},                // exactly fits: no wrap
      {"H H H", 13.5, {"H", "H", "H"}},
      {"HHHHHH H", 10, {"HHHHHH", "H"}},            // a wide word overflows alone
      {"H HHHHHH", 10, {"H", "HHHHHH"}},
      {"a\\P\\Pb", 0, {"a", "", "b"}},
      {"a\\Nb\nc", 0, {"a", "b", "c"}},
      {"1\\S1/2;x\\~y", 0, {"11/2x y"}},
      {"H ", 0, {"H"}},
  };
  for (const auto& c : cases) EXPECT_EQ(layout_text(c.contents, options(6, c.wrap)).line_texts, c.lines) << c.contents;
}

TEST(TextLayout, WordsSitAtTheirPenPositions) {
  const TextLayout l = layout_text(coloured({"H", "H"}), options());
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_NEAR(ink(l.pieces[1].run).x0, 9.6, 1e-9);
  EXPECT_NEAR(ink(l.pieces[0].run).y0, -6, 1e-9);  // first baseline one height down
  EXPECT_EQ(l.pieces[0].colour.index, 1);
  EXPECT_EQ(l.pieces[1].colour.index, 2);
  // Neighbouring runs of one colour make one piece.
  EXPECT_EQ(layout_text("H {\\C0;H} H", options()).pieces.size(), 1u);
}

TEST(TextLayout, LineSpacing) {
  struct Case {
    double factor;
    std::uint8_t style;
    const char* contents;
    double second_baseline;
  } cases[] = {
      {1, 0, "H\\PH", -16},
      {2, 0, "H\\PH", -26},
      {10, 0, "H\\PH", -46},    // 4 at most
      {0, 0, "H\\PH", -16},     // 1 when not above 0
      {-3, 0, "H\\PH", -16},
      {0.1, 0, "H\\PH", -8.5},  // 0.25 at least
      {1, 0, "H\\P{\\H12;H}", -26},  // its own tallest format
      {1, 1, "H\\P{\\H12;H}", -16},  // the base height
  };
  for (const auto& c : cases) {
    TextLayoutOptions o = options();
    o.line_spacing_factor = c.factor;
    o.line_spacing_style = c.style;
    const TextLayout l = layout_text(c.contents, o);
    ASSERT_FALSE(l.pieces.empty());
    EXPECT_NEAR(ink(l.pieces[0].run).y0, c.second_baseline, 1e-9) << c.factor << " " << c.contents;
  }
  // Two breaks in a row: the empty line takes the second break's height.
  const TextLayout e = layout_text("{H\\P}{\\H12;\\P}{\\C1;H}", options());
  ASSERT_EQ(e.pieces.size(), 2u);
  EXPECT_NEAR(ink(e.pieces[1].run).y0, -6 - 20 - 10, 1e-9);
}

TEST(TextLayout, Attachment) {
  // Two lines, 13.6 and 4 wide; last baseline at -16.
  const std::string text = coloured({"H H"}) + "\\P" + "{\\C2;H}";
  struct Case {
    std::uint8_t attachment;
    double first_x0, second_x0, first_base, frame_x0, frame_y0;
  } cases[] = {
      {1, 0, 0, -6, 0, -16},
      {0, 0, 0, -6, 0, -16},
      {5, -6.8, -2, 2, -6.8, -8},
      {9, -13.6, -4, 10, -13.6, 0},
      {12, -13.6, -4, 10, -13.6, 0},
  };
  for (const auto& c : cases) {
    const TextLayout l = layout_text(text, options(6, 0, c.attachment));
    ASSERT_EQ(l.pieces.size(), 2u);
    EXPECT_NEAR(ink(l.pieces[0].run).x0, c.first_x0, 1e-9) << int(c.attachment);
    EXPECT_NEAR(ink(l.pieces[1].run).x0, c.second_x0, 1e-9) << int(c.attachment);
    EXPECT_NEAR(ink(l.pieces[0].run).y0, c.first_base, 1e-9) << int(c.attachment);
    EXPECT_NEAR(l.bounds.min.x, c.frame_x0, 1e-9) << int(c.attachment);
    EXPECT_NEAR(l.bounds.min.y, c.frame_y0, 1e-9) << int(c.attachment);
  }
}

TEST(TextLayout, RotationAndInsertion) {
  TextLayoutOptions o = options();
  o.insertion = {100, 50};
  o.rotation = std::numbers::pi / 2;
  const TextLayout l = layout_text("H", o);
  ASSERT_EQ(l.pieces.size(), 1u);
  const Box b = ink(l.pieces[0].run);
  // The glyph stands to the left of the insertion point, reading upwards.
  EXPECT_NEAR(b.x0, 100, 1e-9);
  EXPECT_NEAR(b.x1, 106, 1e-9);
  EXPECT_NEAR(b.y0, 50, 1e-9);
  EXPECT_NEAR(b.y1, 54, 1e-9);
  EXPECT_NEAR(l.bounds.min.x, 100, 1e-9);
  EXPECT_NEAR(l.bounds.max.y, 54, 1e-9);
  // Paths hold every stroke of every piece.
  EXPECT_EQ(l.paths.size(), l.pieces[0].run.strokes.size());
}

TEST(TextLayout, HostileOptions) {
  TextLayoutOptions o = options(NAN, -5);
  o.rotation = INFINITY;
  o.width_factor = -1;
  o.oblique = NAN;
  const TextLayout l = layout_text("H H", o);
  ASSERT_EQ(l.pieces.size(), 1u);
  const Box b = ink(l.pieces[0].run);
  EXPECT_TRUE(std::isfinite(b.x0) && std::isfinite(b.x1) && std::isfinite(b.y0) && std::isfinite(b.y1));
  EXPECT_NEAR(b.y0, -1, 1e-9);  // height 1
}

// ---- Paragraph layout ----

TEST(ParagraphLayout, Dispatch) {
  EXPECT_FALSE(needs_paragraph_layout("a\\Pb", options()));
  EXPECT_TRUE(needs_paragraph_layout("a\tb", options()));
  EXPECT_TRUE(needs_paragraph_layout("\\pxl1;a", options()));
  EXPECT_FALSE(needs_paragraph_layout("\\Pa", options()));
  TextLayoutOptions o = options();
  o.columns = MtextColumns{};
  EXPECT_TRUE(needs_paragraph_layout("a", o));
}

TEST(ParagraphLayout, DefaultTabs) {
  // A TAB with no stops goes to the next multiple of four heights.
  std::string text = "\t";
  text += coloured({"H"}, "");
  text += "\t{\\C2;H}";
  const TextLayout l = layout_text(text, options(2.5));
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_NEAR(ink(l.pieces[0].run).x0, 10, 1e-9);
  EXPECT_NEAR(ink(l.pieces[1].run).x0, 20, 1e-9);
  EXPECT_EQ(l.line_texts, std::vector<std::string>{" H H"});
}

TEST(ParagraphLayout, TabStops) {
  // A left stop at 5 and a right stop at 20.
  const TextLayout l = layout_text("\\pxt5,r20;{\\C1;H}\t{\\C2;H}\t{\\C3;HH}", options());
  ASSERT_EQ(l.pieces.size(), 3u);
  EXPECT_NEAR(ink(l.pieces[1].run).x0, 5, 1e-9);
  EXPECT_NEAR(ink(l.pieces[2].run).x1, 20, 1e-9);
  // When right-aligning would start before the pen, the text starts at the pen.
  const TextLayout m = layout_text("\\pxt5,r12;{\\C1;H}\t{\\C2;H}\t{\\C3;HHH}", options());
  ASSERT_EQ(m.pieces.size(), 3u);
  EXPECT_NEAR(ink(m.pieces[2].run).x0, 9, 1e-9);
  // A centre stop centres the following text on it.
  const TextLayout c = layout_text("\\pxtc20;\t{\\C1;H}", options());
  ASSERT_EQ(c.pieces.size(), 1u);
  EXPECT_NEAR(ink(c.pieces[0].run).x0, 18, 1e-9);
}

TEST(ParagraphLayout, HangingIndent) {
  // Label, TAB, text: the text at 3 on the first line, wrapped lines start at 3 as well.
  const std::string text = "\\pxi-3,l3,t3;{\\C1;I}\t{\\C2;H} {\\C3;H} {\\C4;H}";
  const TextLayout l = layout_text(text, options(6, 18));
  ASSERT_EQ(l.pieces.size(), 4u);
  EXPECT_NEAR(ink(l.pieces[0].run).x0, 0, 1e-9);
  EXPECT_NEAR(ink(l.pieces[1].run).x0, 3, 1e-9);
  EXPECT_NEAR(ink(l.pieces[2].run).x0, 12.6, 1e-9);
  EXPECT_NEAR(ink(l.pieces[3].run).x0, 3, 1e-9);
  EXPECT_NEAR(ink(l.pieces[3].run).y0, -16, 1e-9);
}

TEST(ParagraphLayout, TabBeyondWrapClosesLine) {
  const TextLayout l = layout_text("{\\C1;H}\t{\\C2;H}", options(6, 20));
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_NEAR(ink(l.pieces[1].run).x0, 0, 1e-9);
  EXPECT_NEAR(ink(l.pieces[1].run).y0, -16, 1e-9);
}

TEST(ParagraphLayout, Alignment) {
  // Two lines of "H H" (13.6 wide) in a 20 wide frame.
  const double free = 20 - 13.6;
  struct Case {
    const char* code;
    double second_word_x0_line0;  // the second H of the first line
    double word_x0_last;          // the first H of the last line
    double second_word_x0_last;
  } cases[] = {
      {"\\pxql;", 9.6, 0, 9.6},
      {"\\pxqr;", 9.6 + free, free, 9.6 + free},
      {"\\pxqc;", 9.6 + free / 2, free / 2, 9.6 + free / 2},
      {"\\pxqj;", 9.6 + free, 0, 9.6},           // the last line stays
      {"\\pxqd;", 9.6 + free, 0, 9.6 + free},    // the last line too
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.code) + coloured({"H", "H", "H", "H"});
    const TextLayout l = layout_text(text, options(6, 20));
    ASSERT_EQ(l.line_texts.size(), 2u) << c.code;
    ASSERT_EQ(l.pieces.size(), 4u) << c.code;
    EXPECT_NEAR(ink(l.pieces[1].run).x0, c.second_word_x0_line0, 1e-9) << c.code;
    EXPECT_NEAR(ink(l.pieces[2].run).x0, c.word_x0_last, 1e-9) << c.code;
    EXPECT_NEAR(ink(l.pieces[3].run).x0, c.second_word_x0_last, 1e-9) << c.code;
  }
  // A single word is never stretched.
  const TextLayout one = layout_text("\\pxqd;H", options(6, 30));
  EXPECT_NEAR(ink(one.pieces[0].run).x0, 0, 1e-9);
}

TEST(ParagraphLayout, SpacesBeforeAndAfter) {
  // Space before 1 at base height 2.5 adds 2.5 between paragraphs.
  const TextLayout b = layout_text("\\pxb1;{\\C1;H}\\P{\\C2;H}", options(2.5));
  ASSERT_EQ(b.pieces.size(), 2u);
  EXPECT_NEAR(ink(b.pieces[1].run).y0, -2.5 - 2.5 * 5 / 3 - 2.5, 1e-9);
  const TextLayout a = layout_text("\\pxa2;{\\C1;H}\\P{\\C2;H}", options(2.5));
  EXPECT_NEAR(ink(a.pieces[1].run).y0, -2.5 - 5 - 2.5 * 5 / 3, 1e-9);
}

TextLayoutOptions with_columns(std::uint64_t count, double height, std::uint8_t dynamic = 0, std::uint8_t reversed = 0) {
  TextLayoutOptions o = options(6, 20);
  MtextColumns c;
  c.count = count;
  c.default_height = height;
  c.gutter = 5;
  c.dynamic = dynamic;
  c.reversed = reversed;
  o.columns = c;
  return o;
}

TEST(ParagraphLayout, ColumnsFlow) {
  // Lines are 10 apart; a column 20 high holds two.
  const std::string text = coloured({"H", "H", "H", "H", "H"}, "\\P");
  const TextLayout l = layout_text(text, with_columns(2, 20));
  ASSERT_EQ(l.pieces.size(), 5u);
  EXPECT_NEAR(ink(l.pieces[1].run).x0, 0, 1e-9);
  EXPECT_NEAR(ink(l.pieces[1].run).y0, -16, 1e-9);
  EXPECT_NEAR(ink(l.pieces[2].run).x0, 25, 1e-9);  // the second column after the gutter
  EXPECT_NEAR(ink(l.pieces[2].run).y0, -6, 1e-9);
  // No column is left: the lines go on below the last column's height.
  EXPECT_NEAR(ink(l.pieces[4].run).y0, -26, 1e-9);
  EXPECT_NEAR(l.bounds.max.x - l.bounds.min.x, 45, 1e-9);
  ASSERT_EQ(l.boxes.size(), 2u);
  EXPECT_NEAR(l.boxes[1].min.x, 25, 1e-9);
  EXPECT_NEAR(l.boxes[1].min.y, -26, 1e-9);

  // Reversed: the first column is drawn rightmost.
  const TextLayout r = layout_text(text, with_columns(2, 20, 0, 1));
  EXPECT_NEAR(ink(r.pieces[0].run).x0, 25, 1e-9);
  EXPECT_NEAR(ink(r.pieces[2].run).x0, 0, 1e-9);

  // Dynamic: as many columns as needed, the frame only as wide as those used.
  const TextLayout d = layout_text(text, with_columns(0, 20, 1));
  EXPECT_NEAR(ink(d.pieces[4].run).x0, 50, 1e-9);
  EXPECT_NEAR(d.bounds.max.x - d.bounds.min.x, 20 * 3 + 5 * 2, 1e-9);
}

TEST(ParagraphLayout, ColumnBreak) {
  const std::string text = coloured({"H", "H"}, "\\N");
  const TextLayout with = layout_text(text, with_columns(2, 0));
  EXPECT_NEAR(ink(with.pieces[1].run).x0, 25, 1e-9);
  EXPECT_NEAR(ink(with.pieces[1].run).y0, -6, 1e-9);
  // Without columns "\N" only ends the paragraph.
  const TextLayout without = layout_text("\\pxl0;" + text, options(6, 20));
  EXPECT_NEAR(ink(without.pieces[1].run).x0, 0, 1e-9);
  EXPECT_NEAR(ink(without.pieces[1].run).y0, -16, 1e-9);
}

}  // namespace text_layout_tests

namespace bidi_layout_tests {

using namespace ovik::fonts;

TEST(BidiServices, VisualOrderAndBaseDirection) {
  EXPECT_EQ(visual_order({0, 1, 1, 0}), (std::vector<std::size_t>{0, 2, 1, 3}));
  EXPECT_EQ(visual_order({200, 1}), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(visual_order({1, 2, 2, 1}), (std::vector<std::size_t>{3, 1, 2, 0}));
  EXPECT_EQ(visual_order({}), std::vector<std::size_t>{});
  EXPECT_EQ(base_direction("12 \u05D0"), 1);
  EXPECT_EQ(base_direction("\u2067\u05D0\u2069a"), 0);  // an isolate does not count
  EXPECT_EQ(base_direction("12 ."), 2);
  EXPECT_EQ(bidi_levels("a\u05D0", 0), (std::vector<std::uint8_t>{0, 1}));
}

TEST(BidiServices, HebrewWordsAmongLatinAreInVisualOrder) {
  TextLayoutOptions o;
  o.height = 6;
  const TextLayout l = layout_text("{\\C1;H} {\\C2;\u05D0} {\\C3;\u05D1} {\\C4;H}", o);
  ASSERT_EQ(l.pieces.size(), 4u);
  const auto x0_of = [&](std::uint16_t colour) {
    for (const TextPiece& p : l.pieces)
      if (p.colour.index == colour) {
        double x = INFINITY;
        for (const Polyline& pl : p.run.strokes)
          for (Vec2 v : pl) x = std::min(x, v.x);
        return x;
      }
    return double(NAN);
  };
  EXPECT_NEAR(x0_of(1), 0, 1e-9);
  EXPECT_NEAR(x0_of(3), 9.6, 1e-9);
  EXPECT_NEAR(x0_of(2), 19.2, 1e-9);
  EXPECT_NEAR(x0_of(4), 28.8, 1e-9);
  EXPECT_NEAR(l.bounds.max.x, 32.8, 1e-9);  // the width does not change
}

}  // namespace bidi_layout_tests

namespace thai_layout_tests {

using namespace ovik::fonts;

// "สวัสดีครับ" and "ภาษาไทย" written together, as Thai is, without spaces.
const std::string kThai = "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
                          "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A"
                          "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2";

TEST(ThaiLayout, WideThaiWordsBreakAtWordBoundaries) {
  TextLayoutOptions o;
  o.height = 6;
  o.wrap_width = 30;
  for (const bool paragraphs : {false, true}) {
    SCOPED_TRACE(paragraphs);
    const TextLayout l = layout_text((paragraphs ? "\\pxl0;A " : "A ") + kThai, o);
    ASSERT_GT(l.line_texts.size(), 2u);
    // The pieces follow each other without spaces; the first does not fit after "A ", so the
    // word space is dropped with the wrap.
    std::string joined;
    for (const std::string& t : l.line_texts) joined += t;
    EXPECT_EQ(l.line_texts.front(), "A");
    EXPECT_EQ(joined, "A" + kThai);
    // Unwrapped, the same text stays on one line.
    TextLayoutOptions wide = o;
    wide.wrap_width = 0;
    EXPECT_EQ(layout_text("A " + kThai, wide).line_texts.size(), 1u);
  }
}

}  // namespace thai_layout_tests
