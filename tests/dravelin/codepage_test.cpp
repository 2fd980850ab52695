#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/strings.hpp"
#include "dravelin/src/io/code_page.hpp"

using namespace dravelin;
using namespace std::string_literals;

namespace {

using E = StandardEncoding;

TextEncoding std_enc(E e) { return TextEncoding::standard(e); }

std::string utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) ovik::base::append_utf8(out, c);
  return out;
}

std::string describe(const TextEncoding& e) {
  if (const auto* s = std::get_if<TextEncoding::Standard>(&e.kind)) return std::string(standard_encoding_name(s->encoding));
  if (const auto* d = std::get_if<TextEncoding::DosCodePage>(&e.kind)) return "DOS " + std::to_string(d->number);
  return "Johab";
}

const E kSingleByte[] = {
    E::Windows874, E::Windows1250, E::Windows1251, E::Windows1252, E::Windows1253, E::Windows1254,
    E::Windows1255, E::Windows1256, E::Windows1257, E::Windows1258, E::Iso8859_2, E::Iso8859_3,
    E::Iso8859_4, E::Iso8859_5, E::Iso8859_6, E::Iso8859_7, E::Iso8859_8, E::Iso8859_10,
    E::Iso8859_13, E::Iso8859_14, E::Iso8859_15, E::Ibm866, E::Koi8R, E::Koi8U, E::Macintosh,
};
const std::uint16_t kDosPages[] = {437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 869};

TEST(CodePageNames, IndexOfName) {
  struct Case { const char* name; std::uint16_t index; };
  const Case cases[] = {
      {"ANSI_1252", 30}, {"", 30},           {"Ansi_1251", 29},  {"ANSI1251", 29},   {"ansi1258", 44},
      {"KOI8-R", 30},    {"DOS869", 21},     {"UTF-8", 43},      {"utf8", 43},       {"Unicode", 43},
      {"ascii", 1},      {"ISO8859-1", 2},   {"iso_8859-8", 9},  {"ISO8859-9", 10},  {"ISO8859-15", 30},
      {"DOS437", 11},    {"dos864", 19},     {"DOS866", 27},     {"DOS932", 22},     {"ANSI_932", 22},
      {"MAC-ROMAN", 23}, {"DOS950", 24},     {"BIG5", 24},       {"KOREAN", 25},     {"ANSI_949", 25},
      {"JOHAB", 26},     {"ANSI_1250", 28},  {"GB2312", 31},     {"ANSI_936", 31},   {"ANSI_1253", 32},
      {"ANSI_1257", 36}, {"ANSI_874", 37},   {"ANSI_1258", 44},  {"nonsense", 30},   {" ANSI_1251", 30},
      {"ANSI_1259", 30}, {"DOS866 ", 30},
  };
  for (const auto& c : cases) EXPECT_EQ(code_page_index_from_name(c.name), c.index) << '"' << c.name << '"';
}

TEST(CodePageNames, EncodingOfName) {
  struct Case { const char* name; std::optional<TextEncoding> encoding; };
  const Case cases[] = {
      {"ANSI1251", std_enc(E::Windows1252)},     {"ANSI_1251", std_enc(E::Windows1251)},
      {"ansi_1258", std_enc(E::Windows1258)},    {"ISO8859-1", std_enc(E::Windows1252)},
      {"ISO_8859-2", std_enc(E::Iso8859_2)},     {"iso8859-8", std_enc(E::Iso8859_8)},
      {"ISO8859-9", std_enc(E::Windows1254)},    {"ISO8859-10", std_enc(E::Iso8859_10)},
      {"ISO_8859-13", std_enc(E::Iso8859_13)},   {"ISO8859-14", std_enc(E::Iso8859_14)},
      {"ISO8859-15", std_enc(E::Iso8859_15)},    {"ascii", std::nullopt},
      {"UTF8", std::nullopt},                    {"utf-8", std::nullopt},
      {"unicode", std::nullopt},                 {"nonsense", std_enc(E::Windows1252)},
      {"", std_enc(E::Windows1252)},             {"DOS437", TextEncoding::dos(437)},
      {"dos864", TextEncoding::dos(864)},        {"DOS869", TextEncoding::dos(869)},
      {"DOS866", std_enc(E::Ibm866)},            {"ANSI_932", std_enc(E::ShiftJis)},
      {"DOS932", std_enc(E::ShiftJis)},          {"MAC-ROMAN", std_enc(E::Macintosh)},
      {"BIG5", std_enc(E::Big5)},                {"ANSI_950", std_enc(E::Big5)},
      {"KOREAN", std_enc(E::EucKr)},             {"ANSI_949", std_enc(E::EucKr)},
      {"Johab", TextEncoding::johab()},          {"GB2312", std_enc(E::Gbk)},
      {"ANSI_936", std_enc(E::Gbk)},             {"ANSI_874", std_enc(E::Windows874)},
      {"KOI8-R", std_enc(E::Koi8R)},             {"koi8-u", std_enc(E::Koi8U)},
  };
  for (const auto& c : cases) EXPECT_EQ(encoding_from_code_page_name(c.name), c.encoding) << '"' << c.name << '"';
}

TEST(CodePageNames, EncodingOfIndex) {
  struct Case { std::uint16_t index; TextEncoding encoding; };
  const Case cases[] = {
      {0, std_enc(E::Windows1252)},  {30, std_enc(E::Windows1252)}, {45, std_enc(E::Windows1252)},
      {65535, std_enc(E::Windows1252)}, {43, std_enc(E::Windows1252)}, {1, std_enc(E::Windows1252)},
      {26, TextEncoding::johab()},   {42, TextEncoding::johab()},   {11, TextEncoding::dos(437)},
      {19, TextEncoding::dos(864)},  {21, TextEncoding::dos(869)},  {10, std_enc(E::Windows1254)},
      {9, std_enc(E::Iso8859_8)},    {22, std_enc(E::ShiftJis)},    {38, std_enc(E::ShiftJis)},
      {27, std_enc(E::Ibm866)},      {31, std_enc(E::Gbk)},         {39, std_enc(E::Gbk)},
      {40, std_enc(E::EucKr)},       {41, std_enc(E::Big5)},        {37, std_enc(E::Windows874)},
      {44, std_enc(E::Windows1258)}, {23, std_enc(E::Macintosh)},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(encoding_of_code_page_index(c.index)), describe(c.encoding)) << c.index;
  for (const auto& c : cases) EXPECT_EQ(encoding_of_code_page_index(c.index), c.encoding) << c.index;

  // Every index's name leads back to an index of the same name (38 to 42 repeat earlier names).
  for (std::uint16_t i = 0; i <= 46; ++i) {
    const auto name = code_page_name_of_index(i);
    EXPECT_EQ(code_page_name_of_index(code_page_index_from_name(name)), name) << i;
  }
}

struct DecodeCase {
  TextEncoding encoding;
  std::string bytes;
  std::u32string text;
  bool replaced;
};

TEST(CodePageDecode, EachPage) {
  const DecodeCase cases[] = {
      {std_enc(E::Windows1252), "plain", U"plain", false},
      {std_enc(E::Windows1252), "A\xC4", U"A\u00C4", false},
      {std_enc(E::Windows1252), "\x80\x81", U"\u20AC\u0081", false},
      {std_enc(E::Windows1251), "\xC4", U"\u0414", false},
      {std_enc(E::Windows874), "\xA1\xDB", U"\u0E01\uFFFD", true},
      {std_enc(E::Iso8859_15), "\xA4", U"\u20AC", false},
      {std_enc(E::Iso8859_10), "\xA1", U"\u0104", false},
      {std_enc(E::Iso8859_13), "\xFF", U"\u2019", false},
      {std_enc(E::Iso8859_14), "\xA1", U"\u1E02", false},
      {std_enc(E::Ibm866), "\x80", U"\u0410", false},
      {std_enc(E::Koi8R), "\xC1\xB3", U"\u0430\u0401", false},
      {std_enc(E::Koi8U), "\xA4\xAE\xBE", U"\u0454\u045E\u040E", false},
      {std_enc(E::Macintosh), "\x80", U"\u00C4", false},
      {std_enc(E::ShiftJis), "\x82\xA0", U"\u3042", false},
      {std_enc(E::ShiftJis), "a\x82", U"a\uFFFD", true},
      {std_enc(E::Gbk), "\xC4\xE3", U"\u4F60", false},
      {std_enc(E::Big5), "\xA4\xA4", U"\u4E2D", false},
      {std_enc(E::EucKr), "\xB0\xA1", U"\uAC00", false},
      // A byte-order mark chooses the encoding and is dropped.
      {std_enc(E::Windows1251), "\xEF\xBB\xBF\xC3\xA4", U"\u00E4", false},
      {std_enc(E::Windows1252), "\xEF\xBB\xBF\xC3", U"\uFFFD", true},
      {std_enc(E::ShiftJis), "\xFF\xFE" "A\x00"s, U"A", false},
      {std_enc(E::Windows1252), "\xFE\xFF\x00" "A"s, U"A", false},
      {std_enc(E::Windows1252), "\xFF\xFE\x3D\xD8\x00\xDE"s, U"\U0001F600", false},
      {std_enc(E::Windows1252), "\xFF\xFE\x3D\xD8" "A\x00"s, U"\uFFFD" "A", true},
      {std_enc(E::Windows1252), "\xFF\xFE" "A", U"\uFFFD", true},
      // OEM pages.
      {TextEncoding::dos(437), "A\x82", U"A\u00E9", false},
      {TextEncoding::dos(850), "\x9B", U"\u00F8", false},
      {TextEncoding::dos(864), "5\x25", U"5\u066A", false},
      {TextEncoding::dos(864), "\x9B\x9C\x9F", U"\uFFFD\uFFFD\uFFFD", true},
      {TextEncoding::dos(869), "\x80\x86\x87\x93", U"\uFFFD\u0386\uFFFD\uFFFD", true},
      {TextEncoding::dos(999), "A\x80", U"A\uFFFD", true},
      // Johab: the lead byte alone is taken when a pair has no character.
      {TextEncoding::johab(), "\x88\x61", U"\uAC00", false},
      {TextEncoding::johab(), "\x88\x20", U"\uFFFD ", true},
      {TextEncoding::johab(), "\x88\x60", U"\uFFFD`", true},
      {TextEncoding::johab(), "a\x88", U"a\uFFFD", true},
      {TextEncoding::johab(), "\x84\x41", U"\u3164", false},
      {TextEncoding::johab(), "\xD9\x31", U"\u3000", false},
      {TextEncoding::johab(), "\xE0\x31", U"\u4F3D", false},
      {TextEncoding::johab(), "\xDF\x41", U"\uFFFD" "A", true},
  };
  for (const auto& c : cases) {
    const DecodedBytes d = decode_with_code_page(c.encoding, c.bytes);
    EXPECT_EQ(d.text, utf8(c.text)) << describe(c.encoding) << " " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(d.replaced, c.replaced) << describe(c.encoding) << " " << ::testing::PrintToString(c.bytes);
  }
}

// Every byte of a single-byte page that has a character is written back as that byte, and
// every byte without one reports the replacement.
TEST(CodePageDecode, SingleBytePagesRoundTrip) {
  std::vector<TextEncoding> pages;
  for (E e : kSingleByte) pages.push_back(std_enc(e));
  for (std::uint16_t n : kDosPages) pages.push_back(TextEncoding::dos(n));
  for (const auto& page : pages) {
    int defined = 0;
    for (int b = 0x80; b < 0x100; ++b) {
      // Not after a leading 0xEF/0xFE/0xFF alone: those bytes could begin a byte-order mark.
      const std::string byte = std::string("x") + char(b);
      const DecodedBytes d = decode_with_code_page(page, byte);
      if (d.replaced) {
        EXPECT_EQ(d.text, utf8(U"x\uFFFD")) << describe(page) << " byte " << b;
        continue;
      }
      ++defined;
      const EncodedText back = encode_with_code_page(page, d.text);
      EXPECT_FALSE(back.unmapped) << describe(page) << " byte " << b;
      EXPECT_EQ(back.bytes, byte) << describe(page) << " byte " << b;
    }
    EXPECT_GE(defined, 80) << describe(page);
  }
}

TEST(CodePageEncode, EachPage) {
  struct Case {
    TextEncoding encoding;
    std::u32string text;
    std::string bytes;
    bool unmapped;
  };
  const Case cases[] = {
      {std_enc(E::Windows1252), U"A\u00C4", "A\xC4", false},
      {std_enc(E::Windows1252), U"\u03B1", "?", true},
      {std_enc(E::Windows1251), U"\u0414", "\xC4", false},
      {std_enc(E::Koi8U), U"\u045E", "\xAE", false},
      {std_enc(E::ShiftJis), U"\u3042", "\x82\xA0", false},
      {std_enc(E::Gbk), U"\u4F60", "\xC4\xE3", false},
      {std_enc(E::Big5), U"\u4E2D", "\xA4\xA4", false},
      {std_enc(E::EucKr), U"\uAC00", "\xB0\xA1", false},
      {std_enc(E::ShiftJis), U"\U0001F600", "?", true},
      {TextEncoding::dos(437), U"\u00E9", "\x82", false},
      {TextEncoding::dos(864), U"5%", "5?", true},
      {TextEncoding::dos(864), U"\u066A", "\x25", false},
      {TextEncoding::dos(864), U"\u009B", "?", true},
      {TextEncoding::dos(869), U"\u0080\u0087\u0386", "??\x86", true},
      {TextEncoding::dos(999), U"a\u00E9", "a?", true},
      {TextEncoding::johab(), U"a\uAC00", "a\x88\x61", false},
      {TextEncoding::johab(), U"\u3131\u314F\u3133", "\x88\x41\x84\x61\x84\x44", false},
      {TextEncoding::johab(), U"\u3000\u4F3D", "\xD9\x31\xE0\x31", false},
      {TextEncoding::johab(), U"\U0001F600\u00E9", "??", true},
  };
  for (const auto& c : cases) {
    const EncodedText e = encode_with_code_page(c.encoding, utf8(c.text));
    EXPECT_EQ(e.bytes, c.bytes) << describe(c.encoding) << " " << utf8(c.text);
    EXPECT_EQ(e.unmapped, c.unmapped) << describe(c.encoding) << " " << utf8(c.text);
  }
}

// Every Hangul syllable and compatibility letter has a Johab pair that reads back as itself.
TEST(CodePageEncode, JohabHangulRoundTrip) {
  const auto johab = TextEncoding::johab();
  for (char32_t c = 0x3131; c <= 0xD7A3; c = (c == 0x3163 ? 0xAC00 : c + 1)) {
    const std::string text = utf8(std::u32string(1, c));
    const EncodedText e = encode_with_code_page(johab, text);
    ASSERT_FALSE(e.unmapped) << std::hex << unsigned(c);
    ASSERT_EQ(e.bytes.size(), 2u) << std::hex << unsigned(c);
    const DecodedBytes d = decode_with_code_page(johab, e.bytes);
    ASSERT_EQ(d.text, text) << std::hex << unsigned(c);
  }
}

TEST(TextEscapes, UnicodeEscapes) {
  struct Case { std::string in; std::string out; };
  const Case cases[] = {
      {"plain \\P text", "plain \\P text"},
      {"\\U+0041", "A"},
      {"x\\U+004", "x\\U+004"},
      {"\\U+00G1", "\\U+00G1"},
      {"\\U+00e9!", utf8(U"\u00E9!")},
      {"\\U++041", "A"},
      {"\\u+0041", "\\u+0041"},
      {"\\U+0000", std::string(1, '\0')},
      {"\\U+D83D\\U+DE00", utf8(U"\U0001F600")},
      {"a\\U+D83Db", "ab"},
      {"a\\U+DE00b", "ab"},
      {"\\U+D83D\\U+0041", "A"},
      {"\\U+D83D\\U+D83D\\U+DE00", utf8(U"\U0001F600")},
      {"\\\\U+0041", "\\A"},
      {"\\U+\\U+0041", "\\U+A"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_unicode_escapes(c.in), c.out) << c.in;
}

TEST(TextEscapes, MultiByteEscapes) {
  struct Case { std::string in; std::string out; };
  const Case cases[] = {
      {"\\M+182A0", utf8(U"\u3042")},
      {"x\\M+182A0y", utf8(U"x\u3042y")},
      {"\\M+682A0", "\\M+682A0"},
      {"\\M+082A0", "\\M+082A0"},
      {"\\M+2A4A4", utf8(U"\u4E2D")},
      {"\\M+3B0A1", utf8(U"\uAC00")},
      {"\\M+48861", utf8(U"\uAC00")},
      {"\\M+5c4e3", utf8(U"\u4F60")},
      {"\\M+182A", "\\M+182A"},
      {"\\M+182G0", "\\M+182G0"},
      {"\\M+1FFFF", "\\M+1FFFF"},
      // Two bytes that would be a byte-order mark are still one (undecodable) character.
      {"\\M+1FFFE", "\\M+1FFFE"},
      {"\\M+48820", "\\M+48820"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_mbcs_escapes(c.in), c.out) << c.in;

  // "\M+" runs first: a "\U+" escape that spells one stays text.
  EXPECT_EQ(decode_text_escapes("\\M+182A0\\U+0041"), utf8(U"\u3042A"));
  EXPECT_EQ(decode_text_escapes("\\U+005CM+182A0"), "\\M+182A0");
}

TEST(TextEscapes, EncodeWithEscapes) {
  struct Case { TextEncoding encoding; std::u32string text; std::string bytes; };
  const Case cases[] = {
      {std_enc(E::Windows1252), U"\u00C4", "\xC4"},
      {std_enc(E::Windows1252), U"\u03B1", "\\U+03B1"},
      {std_enc(E::Windows1252), U"\u00C4\u03B1\\", "\xC4\\U+03B1\\"},
      {std_enc(E::Windows1252), U"\U0001F600", "\\U+D83D\\U+DE00"},
      {std_enc(E::Windows1251), U"\u0414\u00E9", "\xC4\\U+00E9"},
      {std_enc(E::ShiftJis), U"\u3042\uAC00", "\x82\xA0\\U+AC00"},
      {TextEncoding::dos(864), U"5%", "5\\U+0025"},
      {TextEncoding::johab(), U"\uAC00\u00FF", "\x88\x61\\U+00FF"},
  };
  for (const auto& c : cases) {
    const std::string text = utf8(c.text);
    const std::string bytes = encode_text_with_unicode_escapes(text, c.encoding);
    EXPECT_EQ(bytes, c.bytes) << describe(c.encoding) << " " << text;
    // Decoding and expanding the escapes gives the text back.
    EXPECT_EQ(expand_unicode_escapes(decode_with_code_page(c.encoding, bytes).text), text) << describe(c.encoding);
  }
}

TEST(TableNames, StripForbiddenCharacters) {
  struct Case { std::string in; std::string out; };
  const Case cases[] = {
      {"A<B>C:D", "ABCD"},
      {"a\tb", "ab"},
      {"a b", "a b"},
      {"\"*,/:;<=>?\\`|", ""},
      {"x\x7F" "\xC2\x85" "\xC2\x9F" "y", "xy"},
      {"\xC2\xA0" "Wall-1_\xC3\x84", "\xC2\xA0" "Wall-1_\xC3\x84"},
      {"a\xFF" "b", "a\xFF" "b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_table_name_chars(c.in), c.out) << ::testing::PrintToString(c.in);
}

}  // namespace
