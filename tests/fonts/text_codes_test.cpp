// Control codes of single-line text and their decoration lines.
#include <gtest/gtest.h>

#include <string>

#include "fonts/text_codes.hpp"

namespace {

using namespace ovik::fonts;

std::u32string chars(const std::vector<DecodedChar>& v) {
  std::u32string s;
  for (const DecodedChar& d : v) s.push_back(d.ch);
  return s;
}

TEST(TextCodes, DecodesCodes) {
  struct Case {
    const char* in;
    std::u32string out;
  } cases[] = {
      {"%%d", U"\u00B0"},
      {"%%D", U"\u00B0"},
      {"%%c%%p", U"\u2300\u00B1"},
      {"%%%", U"%"},
      {"%%065B", U"AB"},
      {"%%9x", U"\u0009x"},
      {"%%1234", U"{4"},
      {"%%0", std::u32string(1, U'\0')},
      {"100%%", U"100%%"},
      {"50%", U"50%"},
      {"%%x", U"%%x"},
      {"%%%d", U"%d"},
      {"\\U+00B0", U"\u00B0"},
      {"\\u+00b0C", U"\u00B0C"},
      {"\\U+D800", U"\\U+D800"},
      {"\\U+12", U"\\U+12"},
      {"\\U+00G0", U"\\U+00G0"},
      {"a\\Pb", U"a\\Pb"},
      {"\xC3\xA9\xFF", U"\u00E9\uFFFD"},
      {"", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(chars(decode_text_codes(c.in)), c.out) << c.in;
}

TEST(TextCodes, DecorationSwitches) {
  const auto d = decode_text_codes("%%uAB%%uC");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0], (DecodedChar{U'A', 1, 0}));
  EXPECT_EQ(d[1], (DecodedChar{U'B', 1, 0}));
  EXPECT_EQ(d[2], (DecodedChar{U'C', 0, 0}));
  const auto o = decode_text_codes("%%OA%%oB%%U");
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0], (DecodedChar{U'A', 0, 1}));
  EXPECT_EQ(o[1], (DecodedChar{U'B', 0, 0}));
}

TEST(TextCodes, DecorationLines) {
  // Underline under A and B, overline over B: all underlines come first.
  const CharSpan spans[] = {{0, 5.6, 1, 0}, {5.6, 11.2, 1, 1}, {11.2, 16.8, 0, 0}, {16.8, 20, 1, 0}};
  const auto lines = decoration_lines(spans, 6.0);
  ASSERT_EQ(lines.size(), 3u);
  const auto expect_line = [](const Polyline& l, double x0, double x1, double y) {
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[0].x, x0);
    EXPECT_DOUBLE_EQ(l[1].x, x1);
    EXPECT_NEAR(l[0].y, y, 1e-12);
    EXPECT_NEAR(l[1].y, y, 1e-12);
  };
  expect_line(lines[0], 0, 11.2, -1.2);
  expect_line(lines[1], 16.8, 20, -1.2);  // left on to the end
  expect_line(lines[2], 5.6, 11.2, 7.2);
  EXPECT_TRUE(decoration_lines({}, 6.0).empty());
}

}  // namespace
