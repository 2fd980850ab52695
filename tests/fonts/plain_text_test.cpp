// MTEXT contents as plain text.
#include <gtest/gtest.h>

#include "fonts/plain_text.hpp"

using ovik::fonts::mtext_to_plain_text;

TEST(MtextPlainText, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Line1\\PLine2", "Line1\nLine2"},
      {"{\\fArial|b1;Bold} text", "Bold text"},
      {"a\\~b", "a b"},
      {"50\\%", "50\\%"},
      {"\\Lunder\\l", "under"},
      {"\\Oover\\o\\Kstrike\\k", "overstrike"},
      {"x\\S1#2;", "x1/2"},
      {"3\\S1#2;", "3 1/2"},
      {"1\\S1/2;", "1 1/2"},
      {"\\S+0.1^-0.1;", "+0.1/-0.1"},
      {"\\S2^;", "2"},
      {"\\S/;", ""},
      {"\\U+00B0", "\xC2\xB0"},
      {"\\X", "\\X"},
      {"a\r\nb", "a\nb"},
      {"a\\", "a"},
      {"", ""},
      {"\\\\\\{\\}", "\\{}"},
      {"A\\Nb", "A\nb"},
      {"%%d", "%%d"},
      {"\\U+005C\\P", "\\\n"},  // a decoded backslash is a character, not the start of a code
  };
  for (const auto& c : cases) EXPECT_EQ(mtext_to_plain_text(c.in), c.out) << c.in;
}
