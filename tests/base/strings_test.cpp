#include <gtest/gtest.h>

#include "base/numeric.hpp"
#include "base/strings.hpp"

using namespace ovik::base;

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim("  abc \t\n"), "abc");
  EXPECT_EQ(trim("\u00A0\u3000x y\u2009"), "x y");
  EXPECT_EQ(trim("\u200Bx"), "\u200Bx");  // zero-width space is not white space
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim(" \u2028 "), "");
  EXPECT_EQ(trim("\xff "), "\xff");  // malformed bytes are kept
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(iequals_ascii("Layer", "LAYER"));
  EXPECT_FALSE(iequals_ascii("Дом", "ДОМ"));
  EXPECT_EQ(to_ascii_lower("ÄbC"), "Äbc");
  EXPECT_TRUE(istarts_with_ascii("COLOR 5", "color "));
}

TEST(Split, KeepsEmptyPieces) {
  auto p = split("1,,3", ',');
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1], "");
  EXPECT_EQ(split("", ',').size(), 1u);
}

TEST(Utf8, RoundTripsAndRejectsMalformed) {
  std::string s;
  for (char32_t c : {U'A', U'Д', U'€', U'😀'}) append_utf8(s, c);
  std::size_t pos = 0;
  std::u32string back;
  while (pos < s.size()) back.push_back(decode_utf8(s, pos));
  EXPECT_EQ(back, U"AД€😀");
  const std::string bad = "\xE2\x82";  // truncated sequence
  pos = 0;
  EXPECT_EQ(decode_utf8(bad, pos), 0xFFFDu);
  EXPECT_EQ(pos, 1u);
  const std::string overlong = "\xC0\xAF";
  pos = 0;
  EXPECT_EQ(decode_utf8(overlong, pos), 0xFFFDu);
}

TEST(Utf8, PrefixCountsCharactersNotBytes) {
  EXPECT_EQ(utf8_prefix("AД€😀B", 4), "AД€😀");
  EXPECT_EQ(utf8_prefix("AД", 5), "AД");
  EXPECT_EQ(utf8_prefix("AД", 0), "");
  EXPECT_EQ(utf8_prefix("\xE2\x82Z", 2), "\xE2\x82");  // a broken sequence counts byte by byte
}

TEST(SaturatingCast, SaturatesAndMapsNanToZero) {
  EXPECT_EQ(saturating_cast<int32_t>(1e20), INT32_MAX);
  EXPECT_EQ(saturating_cast<int32_t>(-1e20), INT32_MIN);
  EXPECT_EQ(saturating_cast<int32_t>(std::nan("")), 0);
  EXPECT_EQ(saturating_cast<uint8_t>(-3.0), 0);
  EXPECT_EQ(saturating_cast<uint64_t>(1.8446744073709552e19), UINT64_MAX);
  EXPECT_EQ(saturating_cast<int64_t>(-2.7), -2);
}

TEST(Midpoint, NeverOverflows) {
  EXPECT_EQ(midpoint(1.0, 3.0), 2.0);
  EXPECT_EQ(midpoint(1.7e308, 1.7e308), 1.7e308);
}
