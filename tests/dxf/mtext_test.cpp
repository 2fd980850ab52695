// The MTEXT escapes and the contents scanner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/mtext.hpp"

using namespace ovik::dxf;

namespace {

std::string decoded(std::string_view s) { return std::string(decode_unicode_escapes(s).view()); }

// The tokens as short texts: "c:A", "{", "}", "code:P", "arg:H=2.5", "stack=1/2", "esc:X".
std::vector<std::string> tokens(std::string_view s, bool stack_escapes = false) {
  MtextScanner scan{s, 0, stack_escapes};
  std::vector<std::string> out;
  const auto ch = [](char32_t c) {
    std::string t;
    if (c < 0x80) t.push_back(char(c));
    else t = "U+" + std::to_string(unsigned(c));
    return t;
  };
  while (const auto t = next_mtext_token(scan)) {
    switch (t->kind) {
      case MtextTokenKind::Char: out.push_back("c:" + ch(t->ch)); break;
      case MtextTokenKind::GroupOpen: out.push_back("{"); break;
      case MtextTokenKind::GroupClose: out.push_back("}"); break;
      case MtextTokenKind::Code: out.push_back("code:" + ch(t->ch)); break;
      case MtextTokenKind::CodeWithArgument: out.push_back("arg:" + ch(t->ch) + "=" + std::string(t->argument)); break;
      case MtextTokenKind::Stack: out.push_back("stack=" + std::string(t->argument)); break;
      case MtextTokenKind::Escaped: out.push_back("esc:" + ch(t->ch)); break;
    }
  }
  return out;
}

}  // namespace

TEST(MtextEscapes, TextWithoutEscapesIsReturnedAsItIs) {
  const std::string s = "a\\Pb{\\H2;c}";
  const DecodedText d = decode_unicode_escapes(s);
  EXPECT_FALSE(d.is_owned());
  EXPECT_EQ(d.view().data(), s.data());
}

TEST(MtextEscapes, DecodeTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\U+00E9", "\xC3\xA9"},
      {"\\U+00e9", "\xC3\xA9"},
      {"\\U+005C", "\\\\"},                      // a decoded backslash is written escaped
      {"\\U+007Ba\\U+007D", "\\{a\\}"},
      {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\\U+D83D\\U+0041", "\xEF\xBF\xBD" "A"},  // a high surrogate alone, the next escape read again
      {"\\U+DE00", "\xEF\xBF\xBD"},              // a low surrogate alone
      {"\\M+182A0", "\xE3\x81\x82"},             // Shift_JIS 0x82A0
      {"\\M+682A0", "\xEF\xBF\xBD"},             // no such page
      {"\\M+182A", "\\M+182A"},                  // three digits: stays
      {"\\\\U+0041", "\\\\U+0041"},              // the first backslash takes the second along
      {"x\\U+0041\\", "xA\\"},                   // a backslash at the end stays
      {"\\u+0041", "\\u+0041"},                  // lower-case u: no escape
      {"\\U+00G1", "\\U+00G1"},
      {"\\U+0041\\P\xC3\xA9", "A\\P\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.in), c.out) << c.in;
}

TEST(MtextScanner, TokenTable) {
  using V = std::vector<std::string>;
  EXPECT_EQ(tokens("A{\\H2.5;B}"), (V{"c:A", "{", "arg:H=2.5", "c:B", "}"}));
  EXPECT_EQ(tokens("\\H2.5"), (V{"arg:H=2.5"}));
  EXPECT_EQ(tokens("\\P\\\\\\~\\X\\7"), (V{"code:P", "code:\\", "code:~", "esc:X", "esc:7"}));
  EXPECT_EQ(tokens("\\{\\}\\fArial|b1;x"), (V{"code:{", "code:}", "arg:f=Arial|b1", "c:x"}));
  EXPECT_EQ(tokens("\\S1/2;"), (V{"stack=1/2"}));
  EXPECT_EQ(tokens("a\\"), (V{"c:a"}));  // a backslash at the end ends the scan
  EXPECT_EQ(tokens("\xC3\xA9\\\xC3\xA9"), (V{"c:U+233", "esc:U+233"}));
  // The backslash rule inside a stacking argument.
  EXPECT_EQ(tokens("\\S1\\;2;", true), (V{"stack=1\\;2"}));
  EXPECT_EQ(tokens("\\S1\\;2;", false), (V{"stack=1\\", "c:2", "c:;"}));
}

TEST(MtextScanner, SplitStack) {
  struct Case {
    const char* in;
    MtextStack out;
  } cases[] = {
      {"1/2", {"1", "2", '/'}},
      {"1^2/3", {"1", "2/3", '^'}},
      {"\\/5#8", {"/5", "8", '#'}},
      {"12", {"12", "", std::nullopt}},
      {"a\\", {"a", "", std::nullopt}},
      {"", {"", "", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_mtext_stack(c.in), c.out) << c.in;
}
