// MTEXT paragraph codes: reading, splitting, writing, and list contents.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fonts/paragraphs.hpp"

namespace paragraph_tests {

using namespace ovik::fonts;

ParagraphProps parsed(std::string_view argument, ParagraphProps p = {}) {
  parse_paragraph_code(p, argument);
  return p;
}

TEST(ParagraphCode, Table) {
  using A = ParagraphAlignment;
  struct Case {
    const char* argument;
    std::vector<TabStop> tabs;
    double first, left, right, before, after;
    A alignment;
  } cases[] = {
      {"", {}, 0, 0, 0, 0, 0, A::NotSet},
      {"xi-3,l3,t3", {{3, 0}}, -3, 3, 0, 0, 0, A::NotSet},
      {"xt4,2,c8", {{2, 0}, {4, 0}, {8, 1}}, 0, 0, 0, 0, 0, A::NotSet},
      {"xtr5,d7", {{5, 2}, {7, 3}}, 0, 0, 0, 0, 0, A::NotSet},
      {"xl-5", {}, 0, 0, 0, 0, 0, A::NotSet},
      {"xi-5", {}, -5, 0, 0, 0, 0, A::NotSet},
      {"xl20000", {}, 0, 0, 0, 0, 0, A::NotSet},
      {"xl*", {}, 0, 0, 0, 0, 0, A::NotSet},
      {"xr2,b1.5,a0.5", {}, 0, 0, 2, 1.5, 0.5, A::NotSet},
      {"xqc", {}, 0, 0, 0, 0, 0, A::Centre},
      {"xqj", {}, 0, 0, 0, 0, 0, A::Justified},
      {"xqd", {}, 0, 0, 0, 0, 0, A::Distributed},
      {"xt1,l2,3", {{1, 0}}, 0, 2, 0, 0, 0, A::NotSet},   // l2 closes the tab list
      {"xt1,-2,3", {{1, 0}}, 0, 0, 0, 0, 0, A::NotSet},   // "-2" refused and closes the list
      {"xt1,r4", {{1, 0}, {4, 2}}, 0, 0, 0, 0, 0, A::NotSet},  // r is a right stop while open
      {"xt3,3", {{3, 0}, {3, 0}}, 0, 0, 0, 0, 0, A::NotSet},
      {"x l2 , , i1 ", {}, 1, 2, 0, 0, 0, A::NotSet},
      {"l2", {}, 0, 2, 0, 0, 0, A::NotSet},               // the leading x is optional
      {"xZ5,l1", {}, 0, 1, 0, 0, 0, A::NotSet},
      {"xlnan,iinf", {}, 0, 0, 0, 0, 0, A::NotSet},
  };
  for (const auto& c : cases) {
    const ParagraphProps p = parsed(c.argument);
    EXPECT_EQ(p.tabs, c.tabs) << c.argument;
    EXPECT_EQ(p.first_indent, c.first) << c.argument;
    EXPECT_EQ(p.left_indent, c.left) << c.argument;
    EXPECT_EQ(p.right_indent, c.right) << c.argument;
    EXPECT_EQ(p.space_before, c.before) << c.argument;
    EXPECT_EQ(p.space_after, c.after) << c.argument;
    EXPECT_EQ(p.alignment, c.alignment) << c.argument;
  }
}

TEST(ParagraphCode, ChangesOnlyWhatItNames) {
  const ParagraphProps start = parsed("xi1,l2,qr,t4,8");
  EXPECT_EQ(parsed("xqx", start).alignment, ParagraphAlignment::Right);  // unknown letter: unchanged
  EXPECT_EQ(parsed("xq", start).alignment, ParagraphAlignment::NotSet);
  EXPECT_TRUE(parsed("xt", start).tabs.empty());
  EXPECT_TRUE(parsed("xt*", start).tabs.empty());
  EXPECT_TRUE(parsed("xtz", start).tabs.empty());
  EXPECT_EQ(parsed("xl", start).left_indent, 2);  // refused value: unchanged
  EXPECT_EQ(parsed("xi", start).first_indent, 1);
}

TEST(ParagraphCode, TabStopsAreBounded) {
  std::string arg = "xt";
  for (int i = 0; i < 70; ++i) {
    if (i) arg += ',';
    arg += std::to_string(i + 1);
  }
  EXPECT_EQ(parsed(arg).tabs.size(), kMaxTabStops);
  EXPECT_EQ(parsed(arg).tabs.back().position, 64);
}

TEST(ParagraphSplit, Table) {
  const MtextParagraphs none = split_mtext_paragraphs("plain text");
  EXPECT_EQ(none.paragraph_props, std::vector<std::size_t>{0});
  EXPECT_EQ(none.column_break, std::vector<std::uint8_t>{0});

  const MtextParagraphs three = split_mtext_paragraphs("a\\Pb\\Nc");
  EXPECT_EQ(three.paragraph_props.size(), 3u);
  EXPECT_EQ(three.column_break, (std::vector<std::uint8_t>{0, 1, 0}));

  // A code anywhere in a paragraph governs that paragraph and the later ones; \p; still makes
  // an entry.
  const MtextParagraphs coded = split_mtext_paragraphs("a\\pxl2;b\nc\\p;\\Pd\\pxl5;");
  ASSERT_EQ(coded.props.size(), 4u);
  EXPECT_EQ(coded.paragraph_props, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(coded.props[2], coded.props[1]);
  EXPECT_EQ(coded.props[3].left_indent, 5);

  // A decoded backslash is a character, not the start of a break.
  EXPECT_EQ(split_mtext_paragraphs("\\U+005CP").paragraph_props.size(), 1u);
}

TEST(ParagraphSplit, PropertiesAreBounded) {
  std::string text;
  for (int i = 0; i < 10'050; ++i) text += "\\pxl1;";
  EXPECT_EQ(split_mtext_paragraphs(text).props.size(), kMaxParagraphProps);
}

TEST(ParagraphCodeWriter, Table) {
  ParagraphProps p;
  p.first_indent = -3;
  p.left_indent = 3;
  p.tabs = {{3, TabStop::Left}};
  EXPECT_EQ(format_paragraph_code(p), "\\pxi-3,l3,t3;");
  p.tabs.push_back({6, TabStop::Centre});
  p.alignment = ParagraphAlignment::Right;
  EXPECT_EQ(format_paragraph_code(p), "\\pxi-3,l3,qr,t3,c6;");
  p = {};
  p.right_indent = 1;
  p.space_before = 0.5;
  p.space_after = 2;
  p.tabs = {{1, TabStop::Right}, {2, TabStop::Decimal}};
  EXPECT_EQ(format_paragraph_code(p), "\\pxi0,l0,r1,b0.5,a2,tr1,d2;");
  // What is written reads back the same.
  ParagraphProps back;
  const std::string code = format_paragraph_code(p);
  parse_paragraph_code(back, std::string_view(code).substr(2, code.size() - 3));
  EXPECT_EQ(back, p);

  struct Num {
    double v;
    const char* text;
  } nums[] = {{2.5, "2.5"}, {10, "10"}, {-0.00001, "0"}, {1.23456, "1.2346"}, {0, "0"}, {-3, "-3"}};
  for (const auto& n : nums) EXPECT_EQ(format_code_number(n.v), n.text) << n.v;
}

TEST(ParagraphLists, Table) {
  const std::vector<std::string> items = {"apple", "pear"};
  EXPECT_EQ(mtext_list_text(items, 1, 3), "\\pxi-3,l3,t3;1.\tapple\\P2.\tpear");
  EXPECT_EQ(mtext_list_text(items, 2, 0), "\\pxi-3,l3,t3;a.\tapple\\Pb.\tpear");
  EXPECT_EQ(mtext_list_text(items, 3, -1), "\\pxi-3,l3,t3;A.\tapple\\PB.\tpear");
  EXPECT_EQ(mtext_list_text(items, 0, NAN), "\\pxi-3,l3,t3;\u2022\tapple\\P\u2022\tpear");
  EXPECT_EQ(mtext_list_text(items, 1, 50000), "\\pxi-10000,l10000,t10000;1.\tapple\\P2.\tpear");

  struct Label {
    std::uint64_t n;
    const char* lower;
  } labels[] = {{1, "a."}, {26, "z."}, {27, "aa."}, {28, "ab."}, {52, "az."}, {53, "ba."}, {702, "zz."}, {703, "aaa."}};
  for (const auto& l : labels) EXPECT_EQ(letter_label(l.n, false), l.lower) << l.n;
  EXPECT_EQ(letter_label(28, true), "AB.");
  EXPECT_EQ(list_item_label(1, 9), "10.");
  EXPECT_EQ(list_item_label(7, 0), "\u2022");
}

}  // namespace paragraph_tests
