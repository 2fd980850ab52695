// The codec's MTEXT inline-format parser: runs and their formats, paragraphs and their
// properties, stacks, escapes, what stays as text, and deep nesting at a bounded cost.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "dravelin/src/entities/mtext_format/parser.hpp"
#include "dravelin/src/io/code_page.hpp"

using namespace dravelin;

namespace mtext_format_test {

std::vector<std::string> texts(const MTextParagraph& p) {
  std::vector<std::string> out;
  for (const MTextRun& r : p.runs) out.push_back(r.text);
  return out;
}

const MTextRun& only_run(const std::vector<MTextParagraph>& ps) {
  static const MTextRun none;
  EXPECT_EQ(ps.size(), 1u);
  if (ps.size() != 1 || ps[0].runs.size() != 1) {
    ADD_FAILURE() << "not one run";
    return none;
  }
  return ps[0].runs[0];
}

TEST(MTextFormat, PlainTextsAndEscapes) {
  struct Case {
    const char* in;
    const char* plain;
  };
  const std::vector<Case> cases = {
      {"abc", "abc"},
      {"{abc}", "abc"},
      {"%%d", "\u00B0"},
      {"%%c%%p", "\u00D8\u00B1"},
      {"%%%%", "%"},
      {"%%%x", "%x"},
      {"%%u", "%%u"},
      {"50%", "50%"},
      {"a%%", "a"},
      {"\\U+41", "A"},
      {"\\U+D800x", "x"},  // a surrogate names no character: dropped
      {"\\U+1F600", "\U0001F600"},
      {"\\Ux", "\\Ux"},
      {"\\Z", "\\Z"},
      {"\\{a\\}\\\\", "{a}\\"},
      {"x\\", "x\\"},
      {"a\\~b", "a\u00A0b"},
      {"a^Ib^Mc", "a\tbc"},
      {"a^x", "a^x"},
      {"a\rb", "a b"},
      {"\\M+9zzzz", "\\M+9zzzz"},  // does not decode: stays
      {"\\M+1", "\\M+1"},
      {"\\A1;\\B;\\tx;\\X\\Qz;y", "y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_result_plain_text(parse_mtext_paragraphs(c.in, true)), c.plain) << c.in;
  }
  // "\M+" codes go through the codec's escape decoder.
  EXPECT_EQ(format_result_plain_text(parse_mtext_paragraphs("x\\M+1955Cy", true)),
            "x" + decode_text_escapes("\\M+1955C") + "y");
  EXPECT_NE(decode_text_escapes("\\M+1955C"), "\\M+1955C");
  EXPECT_TRUE(parse_mtext_paragraphs("", false).empty());
  EXPECT_TRUE(parse_mtext_paragraphs("{", false).empty());
  EXPECT_EQ(parse_mtext_paragraphs("abc", false), parse_mtext_paragraphs("{abc}", false));
  EXPECT_EQ(only_run(parse_mtext_paragraphs("\\{abc", false)).text, "{abc");
  EXPECT_EQ(texts(parse_mtext_paragraphs("a\\\\b", false)[0]), (std::vector<std::string>{"a", "\\b"}));
  EXPECT_EQ(texts(parse_mtext_paragraphs("ab\\~cd", false)[0]), (std::vector<std::string>{"ab", "\u00A0cd"}));
  EXPECT_EQ(texts(parse_mtext_paragraphs("ab\\~cd", true)[0]), (std::vector<std::string>{"ab\u00A0cd"}));
}

TEST(MTextFormat, FormatCodes) {
  {
    const auto ps = parse_mtext_paragraphs("{\\H2x;ab}cd", false);
    ASSERT_EQ(ps.size(), 1u);
    ASSERT_EQ(ps[0].runs.size(), 2u);
    EXPECT_EQ(ps[0].runs[0].text, "ab");
    EXPECT_EQ(ps[0].runs[0].format.height, (MTextHeight{MTextHeightKind::relative, 2}));
    EXPECT_EQ(ps[0].runs[1].text, "cd");
    EXPECT_EQ(ps[0].runs[1].format, MTextFormatState{});
  }
  struct Case {
    const char* in;
    MTextFormatState want;
  };
  const auto with = [](auto set) {
    MTextFormatState f;
    set(f);
    return f;
  };
  const std::vector<Case> cases = {
      {"\\H2;\\H0.5x;a", with([](auto& f) { f.height = {MTextHeightKind::absolute, 1.0}; })},
      {"\\H0.5x;\\H3x;a", with([](auto& f) { f.height = {MTextHeightKind::relative, 1.5}; })},
      {"\\H-4;\\Hx;a", with([](auto& f) { f.height = {MTextHeightKind::absolute, 4}; })},
      {"\\C1;a", with([](auto& f) { f.color = MTextColor{MTextColorKind::index, 1}; })},
      {"\\C0;a", with([](auto& f) { f.color = MTextColor{MTextColorKind::by_block, 0}; })},
      {"\\c255;\\C256;a", with([](auto& f) { f.color = MTextColor{MTextColorKind::by_layer, 0}; })},
      {"\\C1;\\C;a", MTextFormatState{}},
      {"\\C1;\\c66051;a",
       with([](auto& f) { f.true_color = std::array<std::uint8_t, 3>{3, 2, 1}; })},
      {"\\c;a", with([](auto& f) { f.true_color = std::array<std::uint8_t, 3>{0, 0, 0}; })},
      {"\\W2;\\W0.5x;\\T-0.5;a", with([](auto& f) { f.width_factor = 1.0, f.tracking = -0.5; })},
      {"\\T2x;a", with([](auto& f) { f.tracking = 2.0; })},
      {"\\Q15;\\Qq;a", with([](auto& f) { f.oblique_angle = 15.0; })},
      {"\\A2;\\L\\O\\K\\ka", with([](auto& f) { f.vertical_alignment = 2, f.underline = f.overline = true; })},
      {"\\A7;a", with([](auto& f) { f.vertical_alignment = 0; })},
      {"\\b1;a", with([](auto& f) { f.strikethrough = true; })},
      {"\\b1;\\b+;a", with([](auto& f) { f.strikethrough = true; })},
      {"\\b1;\\b;a", MTextFormatState{}},
      {"\\FNArial|b1;x", with([](auto& f) { f.font = MTextFont{"Arial|b1", {}, {}, {}, {}, {}}; })},
      {"\\fArial|b1|i0|c0|p34;x", with([](auto& f) { f.font = MTextFont{"Arial", {}, 0, 34, true, false}; })},
      {"\\fSans,p,cx,w;x", with([](auto& f) { f.font = MTextFont{"Sans", {"cx", "w"}, {}, 0, {}, {}}; })},
      {"{\\C2;}}}x", MTextFormatState{}},
  };
  for (const auto& c : cases) EXPECT_EQ(only_run(parse_mtext_paragraphs(c.in, true)).format, c.want) << c.in;
}

TEST(MTextFormat, ParagraphsAndTheirProperties) {
  EXPECT_EQ(parse_mtext_paragraphs("a\\Pb", true).size(), 2u);
  EXPECT_EQ(parse_mtext_paragraphs("a\\P", true).size(), 1u);  // the empty last one is dropped
  {
    const auto ps = parse_mtext_paragraphs("a\\P\\Pb", true);
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_TRUE(ps[1].runs.empty());
    EXPECT_EQ(format_result_plain_text(ps), "a\n\nb");
  }
  {
    const auto ps = parse_mtext_paragraphs("\\C3;a\\p;b", true);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[1].runs[0].format, MTextFormatState{});  // an empty paragraph code resets the format
  }
  {
    const auto ps = parse_mtext_paragraphs("a\\Nb^Jc\nd", true);
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_TRUE(ps[1].column_break);
    EXPECT_FALSE(ps[2].column_break);
  }
  {
    const auto ps = parse_mtext_paragraphs("\\pxi-3,l5,qc,t1,c2,r3,d.4;x", true);
    ASSERT_EQ(ps.size(), 1u);
    const MTextParagraph& p = ps[0];
    EXPECT_EQ(p.indent, -3.0);
    EXPECT_EQ(p.left_margin, 5.0);
    EXPECT_FALSE(p.right_margin);
    EXPECT_EQ(p.alignment, 3);
    ASSERT_EQ(p.tab_stops.size(), 4u);
    EXPECT_EQ(p.tab_stops[0].kind, 0u);
    EXPECT_EQ(p.tab_stops[1], (MTextTabStop{1, '.', 2}));
    EXPECT_EQ(p.tab_stops[2].kind, 2u);
    EXPECT_EQ(p.tab_stops[3], (MTextTabStop{4, '.', 4}));
    EXPECT_EQ(texts(p), std::vector<std::string>{"x"});
  }
  {
    const auto ps = parse_mtext_paragraphs("\\pxr2,b1.5,a-1,qj,sm1.25,t1,d,5;y", true);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].right_margin, 2.0);
    EXPECT_EQ(ps[0].space_before, 1.5);
    EXPECT_EQ(ps[0].space_after, -1.0);
    EXPECT_EQ(ps[0].alignment, 4);
    EXPECT_EQ(ps[0].line_spacing, (MTextLineSpacing{2, 1.25}));
    ASSERT_EQ(ps[0].tab_stops.size(), 2u);
    EXPECT_EQ(ps[0].tab_stops[1], (MTextTabStop{4, ',', 5}));
  }
}

TEST(MTextFormat, Stacks) {
  struct Case {
    const char* in;
    MTextStack want;
    const char* plain;
  };
  const std::vector<Case> cases = {
      {"\\S1/2;", {"1", "2", 0}, "1/2"},
      {"\\S1^ 2;", {"1", "2", 2}, "1 2"},
      {"\\S12;", {"12", "", 0}, "12/"},
      {"\\s3#4/5;", {"3", "4/5", 1}, "3/4/5"},
  };
  for (const auto& c : cases) {
    const auto ps = parse_mtext_paragraphs(c.in, true);
    const MTextRun& r = only_run(ps);
    EXPECT_EQ(r.stacked, c.want) << c.in;
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(format_result_plain_text(ps), c.plain) << c.in;
  }
  // A stack is never merged into the runs around it.
  EXPECT_EQ(parse_mtext_paragraphs("a\\S1/2;b", true)[0].runs.size(), 3u);
}

TEST(MTextFormat, NestingBeyondTheLimitCostsNoCopies) {
  // Groups down to the limit parse as without one: the format of the deepest level is in force.
  std::string limit(kMTextFormatDepthLimit - 1, '{');
  limit += "\\C5;a";
  limit += std::string(kMTextFormatDepthLimit - 1, '}');
  limit += "b";
  const auto ps = parse_mtext_paragraphs(limit, false);
  ASSERT_EQ(ps[0].runs.size(), 2u);
  EXPECT_EQ(ps[0].runs[0].format.color, (MTextColor{MTextColorKind::index, 5}));
  EXPECT_EQ(ps[0].runs[1].format, MTextFormatState{});

  // 4 MB of "{" then "x": the stack stops growing at the limit, the braces are counted.
  const std::size_t n = 4u << 20;
  std::string deep(n, '{');
  deep += "\\H2;x";
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  MTextParser parser = new_mtext_parser(deep);
  parse_mtext_format(parser, true);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(parser.stack.size(), kMTextFormatDepthLimit + 1);
  EXPECT_EQ(parser.uncopied_groups, n - kMTextFormatDepthLimit);
  ASSERT_EQ(parser.paragraphs.size(), 1u);
  EXPECT_EQ(texts(parser.paragraphs[0]), std::vector<std::string>{"x"});
  EXPECT_EQ(parser.paragraphs[0].runs[0].format.height, (MTextHeight{MTextHeightKind::absolute, 2}));
  EXPECT_LT(seconds, 10.0);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
  // And the closing braces take from the count before any copy is popped.
  std::string closed(kMTextFormatDepthLimit + 10, '{');
  closed += std::string(10, '}');
  MTextParser p2 = new_mtext_parser(closed);
  parse_mtext_format(p2, false);
  EXPECT_EQ(p2.uncopied_groups, 0u);
  EXPECT_EQ(p2.stack.size(), kMTextFormatDepthLimit + 1);
}

}  // namespace mtext_format_test
