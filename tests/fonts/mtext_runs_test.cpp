// MTEXT contents read into words, spaces, breaks and formats.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fonts/mtext_runs.hpp"

namespace mtext_runs_tests {

using namespace ovik::fonts;

RunFormat base_format(double height = 1.0, double width_factor = 1.0) {
  RunFormat f;
  f.height = height;
  f.width_factor = width_factor;
  return f;
}

// A compact picture of the items: words as [text@format|...], spaces as _f, breaks as /f,
// stacks as {upper kind lower @format}.
std::string describe(const MtextRuns& r) {
  std::string out;
  for (const MtextItem& item : r.items) {
    if (const auto* s = std::get_if<MtextSpace>(&item)) {
      out += '_';
      out += std::to_string(s->format);
    } else if (const auto* b = std::get_if<MtextBreak>(&item)) {
      out += '/';
      out += std::to_string(b->format);
    } else {
      out += "[";
      bool first = true;
      for (const TextRun& run : std::get<MtextWord>(item).runs) {
        if (!first) out += "|";
        first = false;
        if (const auto* p = std::get_if<PlainRun>(&run)) {
          out += p->text;
          out += '@';
          out += std::to_string(p->format);
        } else {
          const auto& st = std::get<StackedRun>(run);
          out += '{';
          out += st.upper;
          out += st.kind;
          out += st.lower;
          out += '@';
          out += std::to_string(st.format);
          out += '}';
        }
      }
      out += "]";
    }
  }
  return out;
}

TEST(MtextRuns, ItemsTable) {
  struct Case {
    const char* in;
    const char* items;
  } cases[] = {
      {"A B", "[A@0]_0[B@0]"},
      {"{\\LAB}C", "[AB@1|C@0]"},
      {"\\PAB", "/0[AB@0]"},
      {"\nAB", "/0[AB@0]"},
      {"\rAB", "[AB@0]"},
      {"A\\NB", "[A@0]/0[B@0]"},
      {"\\S1/2;", "[{1/2@0}]"},
      {"\\S1#2;", "[{1#2@0}]"},
      {"\\S12;", "[{12/@0}]"},
      {"x\\S1\\;2^3;y", "[x@0|{1;2^3@0}|y@0]"},  // an escaped ";" stays in the stack
      {"\\X", "[\\X@0]"},
      {"a\\\\b\\{c\\}", "[a\\b{c}@0]"},
      {"a\\~b", "[a\xC2\xA0" "b@0]"},
      {"\\Kstrike\\k", "[strike@0]"},
      {"}}a", "[a@0]"},
      {"a  b", "[a@0]_0_0[b@0]"},
      {"", ""},
      {"\\H2;a\\pxi1;b", "[ab@1]"},  // paragraph codes are not formats
  };
  for (const auto& c : cases) EXPECT_EQ(describe(parse_mtext_runs(c.in, base_format())), c.items) << c.in;
}

TEST(MtextRuns, UnderlineGroupFormats) {
  const MtextRuns r = parse_mtext_runs("{\\LAB}C", base_format());
  ASSERT_EQ(r.formats.size(), 2u);
  EXPECT_EQ(r.formats[0].underline, 0);
  EXPECT_EQ(r.formats[1].underline, 1);
}

// The format the last code leaves current, read from the text's single word.
const RunFormat& last_format(const MtextRuns& r) {
  const auto& word = std::get<MtextWord>(r.items.back());
  return r.formats.at(run_format_index(word.runs.back()));
}

TEST(MtextRuns, NumberCodes) {
  struct Case {
    const char* code;
    double base_height, base_width;
    double height, width_factor, oblique;
  } cases[] = {
      {"\\H2x;", 2.5, 1, 5, 1, 0},
      {"\\H2X;", 2.5, 1, 5, 1, 0},
      {"\\H3;", 2.5, 1, 3, 1, 0},
      {"\\H 3 ;", 2.5, 1, 3, 1, 0},
      {"\\H0;", 2.5, 1, 2.5, 1, 0},
      {"\\H-1;", 2.5, 1, 2.5, 1, 0},
      {"\\H2000000;", 2.5, 1, 2.5, 1, 0},
      {"\\Habc;", 2.5, 1, 2.5, 1, 0},
      {"\\Hnan;", 2.5, 1, 2.5, 1, 0},
      {"\\H5000x;", 1, 1, 1000, 1, 0},
      {"\\H0.0001x;", 1, 1, 0.001, 1, 0},
      {"\\W0.005;", 1, 1, 1, 1, 0},
      {"\\W200x;", 1, 1, 1, 1, 0},
      {"\\W50x;", 1, 3, 1, 100, 0},
      {"\\W0.5;", 1, 3, 1, 0.5, 0},
      {"\\Q90;", 1, 1, 1, 1, 0},
      {"\\Q-30;", 1, 1, 1, 1, -std::numbers::pi / 6},
      {"\\H2x;\\H2x;", 1, 1, 4, 1, 0},  // relative to the current height
  };
  for (const auto& c : cases) {
    const MtextRuns r = parse_mtext_runs(std::string(c.code) + "a", base_format(c.base_height, c.base_width));
    const RunFormat& f = last_format(r);
    EXPECT_NEAR(f.height, c.height, 1e-12) << c.code;
    EXPECT_NEAR(f.width_factor, c.width_factor, 1e-12) << c.code;
    EXPECT_NEAR(f.oblique, c.oblique, 1e-12) << c.code;
  }
}

TEST(MtextRuns, ColourAndAlignmentCodes) {
  struct Case {
    const char* code;
    std::uint16_t kind, index;
    std::uint32_t rgb;
    std::uint8_t stack_alignment;
  } cases[] = {
      {"\\C1;", RunColor::Index, 1, 0, 1},
      {"\\C255;", RunColor::Index, 255, 0, 1},
      {"\\C0;", RunColor::None, 0, 0, 1},
      {"\\C300;", RunColor::None, 0, 0, 1},
      {"\\C70000;", RunColor::None, 0, 0, 1},  // no effect: does not fit 16 bits
      {"\\Cred;", RunColor::None, 0, 0, 1},
      {"\\C-1;", RunColor::None, 0, 0, 1},
      {"\\c255;", RunColor::True, 0, 255, 1},
      {"\\c4294967295;", RunColor::True, 0, 0xFFFFFF, 1},
      {"\\c4294967296;", RunColor::None, 0, 0, 1},
      {"\\A3;", RunColor::None, 0, 0, 1},
      {"\\A-1;", RunColor::None, 0, 0, 1},
      {"\\A+;", RunColor::None, 0, 0, 1},
      {"\\A+2;", RunColor::None, 0, 0, 2},
      {"\\A0;", RunColor::None, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const MtextRuns r = parse_mtext_runs(std::string(c.code) + "a", base_format());
    const RunFormat& f = last_format(r);
    EXPECT_EQ(f.colour.kind, c.kind) << c.code;
    EXPECT_EQ(f.colour.index, c.index) << c.code;
    EXPECT_EQ(f.colour.rgb, c.rgb) << c.code;
    EXPECT_EQ(f.stack_alignment, c.stack_alignment) << c.code;
  }
}

TEST(MtextRuns, FontSwitchesWithoutInstalledFontsFallToStrokeFont) {
  // An empty name leaves the code without effect; a named font derives a format even when it
  // resolves to the stroke font.
  EXPECT_EQ(parse_mtext_runs("\\f|b1;a", base_format()).formats.size(), 1u);
  const MtextRuns r = parse_mtext_runs("\\fArial|b1|i0|c0|p34;a", base_format());
  ASSERT_EQ(r.formats.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<StrokeFont>(r.formats[1].font));
}

TEST(MtextRuns, NestingIsBounded) {
  std::string text(300, '{');
  text += "\\H2;";
  text += std::string(300, '}');
  text += "a";
  const MtextRuns r = parse_mtext_runs(text, base_format());
  // The closing braces restore what was pushed: the first pushed index is the base format.
  EXPECT_EQ(describe(r), "[a@0]");

  // Every group opens a new format: only the first 256 opening braces are pushed, so the
  // 255th closing brace restores the format current at the second one.
  std::string t2;
  for (int i = 0; i < 300; ++i) t2 += "{\\L";
  t2 += std::string(255, '}');
  t2 += "a";
  EXPECT_EQ(describe(parse_mtext_runs(t2, base_format())), "[a@1]");
}

TEST(MtextRuns, FormatsAreBounded) {
  std::string text;
  for (int i = 0; i < 100'001; ++i) text += "\\L";
  text += "a\\H5;b";
  const MtextRuns r = parse_mtext_runs(text, base_format());
  EXPECT_EQ(r.formats.size(), kMaxMtextFormats);
  // The height code after the limit has no effect; the text goes on.
  EXPECT_EQ(describe(r), "[ab@99999]");
}

TEST(MtextRuns, ItemsAreBounded) {
  std::string text;
  for (int i = 0; i < 150'000; ++i) text += "a ";
  const MtextRuns r = parse_mtext_runs(text, base_format());
  EXPECT_LE(r.items.size(), kMaxMtextItems + 3);
  EXPECT_GT(r.items.size(), kMaxMtextItems);
}

TEST(MtextRuns, SameColour) {
  EXPECT_TRUE(same_run_colour({RunColor::None, 3, 4}, {RunColor::None, 5, 6}));
  EXPECT_TRUE(same_run_colour({RunColor::Index, 3, 0}, {RunColor::Index, 3, 9}));
  EXPECT_FALSE(same_run_colour({RunColor::Index, 3, 0}, {RunColor::Index, 4, 0}));
  EXPECT_TRUE(same_run_colour({RunColor::True, 0, 0x123456}, {RunColor::True, 7, 0x123456}));
  EXPECT_FALSE(same_run_colour({RunColor::True, 0, 1}, {RunColor::Index, 1, 1}));
}

}  // namespace mtext_runs_tests
