// Whether a text's content fits the in-place editor: each limit at its edge.

#include <gtest/gtest.h>

#include <string>

#include "engine/document/text_capacity.hpp"

namespace text_capacity_tests {

using ovik::engine::text_fits_editor;

std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(TextCapacity, CharactersCountedAsCodePoints) {
  EXPECT_TRUE(text_fits_editor(""));
  EXPECT_TRUE(text_fits_editor(std::string(100000, 'a')));
  EXPECT_FALSE(text_fits_editor(std::string(100001, 'a')));
  EXPECT_TRUE(text_fits_editor(repeat("\xC3\xA9", 100000)));  // 200000 bytes
  EXPECT_FALSE(text_fits_editor(repeat("\xC3\xA9", 100001)));
  // Formats, CR and braces add no character; after the last character only they may follow.
  EXPECT_TRUE(text_fits_editor("{\\H2;\\C1;\\fArial|b1;\\L\\o" + std::string(100000, 'a') + "\r}"));
  EXPECT_FALSE(text_fits_editor(std::string(100000, 'a') + "\\L"));
  // Escaped characters count.
  EXPECT_FALSE(text_fits_editor(std::string(99999, 'a') + "\\\\\\{"));
}

TEST(TextCapacity, Paragraphs) {
  EXPECT_TRUE(text_fits_editor(repeat("x\n", 19999)));
  EXPECT_FALSE(text_fits_editor(repeat("x\n", 20000)));
  EXPECT_TRUE(text_fits_editor(repeat("\\P", 19999)));
  EXPECT_FALSE(text_fits_editor(repeat("\\P", 19999) + "\r\n"));
  EXPECT_TRUE(text_fits_editor(repeat("\r\n", 19999) + "\r"));
}

TEST(TextCapacity, Braces) {
  EXPECT_TRUE(text_fits_editor(repeat("{", 64) + "x" + repeat("}", 64)));
  EXPECT_FALSE(text_fits_editor(repeat("{", 65)));
  // A closing brace opens room again; one without an opening brace changes nothing.
  EXPECT_TRUE(text_fits_editor(repeat("{}", 1000)));
  EXPECT_FALSE(text_fits_editor(repeat("}", 10) + repeat("{", 65)));
  // Escaped braces are characters.
  EXPECT_TRUE(text_fits_editor(repeat("\\{", 100)));
}

TEST(TextCapacity, FieldsAndUnsupportedCodes) {
  EXPECT_TRUE(text_fits_editor(repeat("%<\\AcVar Date>%", 1000)));
  EXPECT_FALSE(text_fits_editor(repeat("%<\\AcVar Date>%", 1001)));
  // Without a closing ">%" within 4096 code points "%<" is plain text.
  EXPECT_TRUE(text_fits_editor(repeat("%<", 2000)));
  // The closing ">%" must lie within the 4096 code points after "%<".
  const std::string far = "%<" + std::string(4094, 'x') + ">%";
  const std::string too_far = "%<" + std::string(4095, 'x') + ">%";
  EXPECT_FALSE(text_fits_editor(repeat(far, 1001)));
  EXPECT_TRUE(text_fits_editor(repeat(too_far, 20)));
  // Counted in code points: 4094 two-byte characters still reach.
  EXPECT_FALSE(text_fits_editor(repeat("%<" + repeat("\xC3\xA9", 4094) + ">%", 1001)));
  // Many "%<" before one far ">%": none is a field.
  EXPECT_TRUE(text_fits_editor(repeat("%<", 1500) + std::string(5000, 'y') + ">%"));
  // Stacking, tracking and other unsupported codes count against the specials, not the formats.
  EXPECT_TRUE(text_fits_editor(repeat("\\S1/2;", 1000)));
  EXPECT_FALSE(text_fits_editor(repeat("\\S1/2;", 500) + repeat("\\T1.2;", 501)));
  EXPECT_FALSE(text_fits_editor(repeat("\\~", 1001)));
  EXPECT_TRUE(text_fits_editor(repeat("\\H2.5x;", 5000)));
  EXPECT_FALSE(text_fits_editor(repeat("\\K", 600) + repeat("%<f>%", 401)));
  // A backslash at the very end is a character.
  EXPECT_TRUE(text_fits_editor("a\\"));
}

}  // namespace text_capacity_tests
