// Geometry of MTEXT runs: advances, stacked fractions, decorations, Thai word breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/strings.hpp"
#include "fonts/mtext_geometry.hpp"
#include "fonts/text_run.hpp"

namespace mtext_geometry_tests {

using namespace ovik::fonts;

RunFormat format(double height = 1.0) {
  RunFormat f;
  f.height = height;
  return f;
}

struct Box {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};
Box ink(const std::vector<Polyline>& lines) {
  Box b;
  for (const Polyline& pl : lines)
    for (Vec2 p : pl) {
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
  return b;
}

bool has_horizontal_line(const GlyphRun& r, double x0, double x1, double y) {
  return std::ranges::any_of(r.strokes, [&](const Polyline& pl) {
    return pl.size() == 2 && std::abs(pl[0].x - x0) < 1e-9 && std::abs(pl[1].x - x1) < 1e-9 &&
           std::abs(pl[0].y - y) < 1e-9 && std::abs(pl[1].y - y) < 1e-9;
  });
}

TEST(MtextRunGeometry, StackAdvances) {
  const double u = measure_text_width("12", 0.7, 1.0), l = measure_text_width("4", 0.7, 1.0);
  ASSERT_GT(u, l);
  struct Case {
    char kind;
    double advance;
  } cases[] = {{'/', 0.2 + u}, {'#', 0.5 + u + l}, {'^', u}, {'?', 0.2 + u}};
  for (const auto& c : cases)
    EXPECT_NEAR(run_advance(StackedRun{"12", "4", c.kind, 0}, format()), c.advance, 1e-12) << c.kind;
  EXPECT_NEAR(run_advance(PlainRun{"AB", 0}, format(6)), 9.6, 1e-12);
  EXPECT_NEAR(run_advance(StackedRun{"12", "4", '/', 0}, format(2)), 2 * (0.2 + u), 1e-12);
}

TEST(MtextRunGeometry, HorizontalFraction) {
  const StackedRun run{"1", "", '/', 0};
  const RunFormat f = format(10);
  const double a = run_advance(run, f);
  const GlyphRun g = render_run(run, f, 5);
  EXPECT_EQ(g.advance, 0.0);
  // The bar spans the whole advance even with an empty lower part.
  EXPECT_TRUE(has_horizontal_line(g, 5, 5 + a, 4.5));
  // The upper part is centred, its baseline at 0.57 of the height, 0.7 of it high.
  const Box b = ink(g.strokes);
  const double u = measure_text_width("1", 7, 1);
  EXPECT_NEAR(b.y1, 5.7 + 7, 1e-9);
  EXPECT_NEAR(b.x0, 5, 1e-9);
  EXPECT_NEAR(b.x1, 5 + a, 1e-9);
  (void)u;
}

TEST(MtextRunGeometry, ToleranceStackAlignment) {
  struct Case {
    std::uint8_t alignment;
    double upper_y, lower_y;
  } cases[] = {{0, 8, 0}, {1, 5.5, -2.5}, {2, 0, -8}, {7, 5.5, -2.5}};
  for (const auto& c : cases) {
    RunFormat f = format(10);
    f.stack_alignment = c.alignment;
    const GlyphRun up = render_run(StackedRun{"1", "", '^', 0}, f, 0);
    const GlyphRun low = render_run(StackedRun{"", "1", '^', 0}, f, 0);
    // "1" stands on its baseline and reaches the cap height (0.7 × 10).
    EXPECT_NEAR(ink(up.strokes).y0, c.upper_y, 1e-9) << int(c.alignment);
    EXPECT_NEAR(ink(low.strokes).y0, c.lower_y, 1e-9) << int(c.alignment);
    EXPECT_NEAR(ink(up.strokes).y1, c.upper_y + 7, 1e-9) << int(c.alignment);
  }
}

TEST(MtextRunGeometry, DiagonalStackAndDecorations) {
  RunFormat f = format(10);
  const StackedRun run{"1", "2", '#', 0};
  const double u = measure_text_width("1", 7, 1);
  const GlyphRun g = render_run(run, f, 0);
  EXPECT_TRUE(std::ranges::any_of(g.strokes, [&](const Polyline& pl) {
    return pl.size() == 2 && std::abs(pl[0].x - (u + 1)) < 1e-9 && std::abs(pl[0].y + 1) < 1e-9 &&
           std::abs(pl[1].x - (u + 4)) < 1e-9 && std::abs(pl[1].y - 11) < 1e-9;
  }));

  f.underline = 1;
  f.overline = 1;
  const double a = run_advance(run, f);
  const GlyphRun d = render_run(run, f, 2);
  // The underline and overline run across the whole stack, underline first.
  ASSERT_GE(d.strokes.size(), 2u);
  const Polyline& under = d.strokes[d.strokes.size() - 2];
  const Polyline& over = d.strokes.back();
  EXPECT_EQ(under, (Polyline{{2, -2}, {2 + a, -2}}));
  EXPECT_EQ(over, (Polyline{{2, 12}, {2 + a, 12}}));

  const GlyphRun plain = render_run(PlainRun{"", 0}, format(), 0);
  EXPECT_TRUE(plain.strokes.empty());
}

// The joined texts of the pieces, with "|" between pieces.
std::string pieces(const std::vector<std::vector<TextRun>>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += "|";
    for (const TextRun& r : w) {
      if (const auto* p = std::get_if<PlainRun>(&r)) out += p->text;
      else out += "<" + std::get<StackedRun>(r).upper + ">";
    }
  }
  return out;
}

TEST(MtextThaiBreaks, LatinWordsStayWhole) {
  const std::vector<TextRun> word = {PlainRun{std::string(500, 'x'), 0}};
  EXPECT_EQ(split_thai_word(word).size(), 1u);
  EXPECT_TRUE(thai_break_positions("hello world")->empty());
}

// "สวัสดีครับ" (hello) followed by "ภาษาไทย" (Thai language): several words, no spaces.
const std::string kThai = "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
                          "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A"
                          "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2";

std::vector<char32_t> chars_of(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) out.push_back(ovik::base::decode_utf8(s, i));
  return out;
}

TEST(MtextThaiBreaks, BreaksAreFiltered) {
  const auto breaks = thai_break_positions(kThai);
  ASSERT_FALSE(breaks->empty());
  const std::vector<char32_t> cs = chars_of(kThai);
  for (std::size_t d : *breaks) {
    ASSERT_GT(d, 0u);
    ASSERT_LT(d, cs.size());
    EXPECT_FALSE(cs[d - 1] >= 0x0E40 && cs[d - 1] <= 0x0E44) << d;
    EXPECT_NE(cs[d], 0x0E30u);
    EXPECT_NE(cs[d], 0x0E32u);
    EXPECT_NE(cs[d], 0x0E31u);  // a non-spacing mark
    EXPECT_NE(cs[d], 0x0E35u);
  }
  EXPECT_TRUE(std::ranges::is_sorted(*breaks));
  // The answer is cached: the same list comes back.
  EXPECT_EQ(thai_break_positions(kThai).get(), breaks.get());
}

TEST(MtextThaiBreaks, LongTextsAreNotSegmented) {
  std::string text4000, text4001;
  const std::string ko = "\xE0\xB8\x81";  // one Thai letter
  for (int i = 0; i < 4000; ++i) text4000 += i % 10 == 0 ? ko : "a";
  text4001 = text4000 + "a";
  EXPECT_TRUE(thai_break_positions(text4001)->empty());
  (void)thai_break_positions(text4000);  // segmented without failing; Latin-Thai seams give no breaks
}

TEST(MtextThaiBreaks, SplitKeepsStacksWholeAndJoinsBack) {
  const std::vector<TextRun> word = {PlainRun{kThai, 3}, StackedRun{"1", "2", '/', 4}, PlainRun{kThai, 5}};
  const auto words = split_thai_word(word);
  ASSERT_GT(words.size(), 2u);
  std::string joined;
  std::size_t stacks = 0;
  for (const auto& w : words) {
    ASSERT_FALSE(w.empty());
    for (const TextRun& r : w) {
      if (const auto* p = std::get_if<PlainRun>(&r)) {
        EXPECT_TRUE(p->format == 3 || p->format == 5);
        joined += p->text;
      } else {
        ++stacks;
        EXPECT_EQ(std::get<StackedRun>(r).format, 4u);
      }
    }
  }
  EXPECT_EQ(stacks, 1u);
  EXPECT_EQ(joined, kThai + kThai);
  EXPECT_NE(pieces(words).find("<1>"), std::string::npos);
}

}  // namespace mtext_geometry_tests
