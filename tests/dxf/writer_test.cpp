#include <gtest/gtest.h>

#include "dxf_test_util.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/strings.hpp"
#include "dxf/print.hpp"
#include "dxf/reader.hpp"
#include "dxf/writer.hpp"
#include "test_files.hpp"

using namespace ovik;
using namespace ovik::dxf;

using namespace dxf_test;

namespace {


const DxfTextTarget kUtf8{DxfTextTarget::Utf8{}};
const DxfTextTarget kAscii{DxfTextTarget::Ascii{}};

std::string value_text(std::string_view s, const DxfTextTarget& t) {
  std::string out;
  write_dxf_text_value(s, t, out);
  return out;
}

std::vector<DxfTag> read(std::string_view bytes) {
  auto r = tokenize_dxf(bytes, DXF_TAG_LIMIT_DEFAULT);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return r ? r->tags : std::vector<DxfTag>{};
}

// The groups after the binary sentinel, as bytes.
std::string body(const std::string& binary_file) { return binary_file.substr(BINARY_DXF_SENTINEL.size()); }

}  // namespace

TEST(DxfTextWriter, Layout) {
  const std::vector<DxfTag> tags = {text(0, "SECTION"), text(2, "HEADER")};
  EXPECT_EQ(format_dxf_text(tags, kUtf8), "  0\r\nSECTION\r\n  2\r\nHEADER\r\n");
  // Codes no DXF file holds are never written; values are written as their codes read them.
  EXPECT_EQ(format_dxf_text(std::vector<DxfTag>{text(-1, "a"), text(1071, "b"), text(10000, "c"), text(100, "d"),
                                                text(16150, ""), text(-32082, ""), text(150, "e")},
                            kUtf8),
            "1071\r\n0\r\n100\r\nd\r\n");
  EXPECT_EQ(format_dxf_text(std::vector<DxfTag>{text(10, "2.5"), text(20, "junk"), real(70, 3.9), text(90, " 12 "),
                                                text(290, "-3"), integer(40, 7), boolean(70, true), integer(290, 0)},
                            kUtf8),
            " 10\r\n2.5\r\n 20\r\n0.0\r\n 70\r\n3\r\n 90\r\n12\r\n290\r\n1\r\n 40\r\n7\r\n 70\r\n1\r\n290\r\n0\r\n");
  EXPECT_EQ(format_dxf_text(std::vector<DxfTag>{real(10, 1), real(10, 1e20), boolean(290, true), integer(90, -7)}, kUtf8),
            " 10\r\n1.0\r\n 10\r\n1.0E+20\r\n290\r\n1\r\n 90\r\n-7\r\n");
  EXPECT_EQ(format_dxf_text(std::vector<DxfTag>{text(1, "a\r\nb\tc")}, kUtf8), "  1\r\na^M^Jb^Ic\r\n");
  EXPECT_EQ(format_dxf_text(std::vector<DxfTag>{binary(310, "")}, kUtf8), "310\r\n\r\n");
  EXPECT_EQ(format_dxf_text(std::vector<DxfTag>{binary(310, "ABC")}, kUtf8), "310\r\nABC0\r\n");

  // 600 digits: three groups of 254, 254 and 92.
  const std::string digits(600, 'F');
  const auto back = read(format_dxf_text(std::vector<DxfTag>{binary(310, digits)}, kUtf8));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].value.text().size(), 254u);
  EXPECT_EQ(back[1].value.text().size(), 254u);
  EXPECT_EQ(back[2].value.text().size(), 92u);
}

TEST(DxfTextWriter, TextValuesByTarget) {
  const DxfTextTarget cp1252{DxfTextTarget::CodePage{*lookup_code_page("ANSI_1252")}};
  const DxfTextTarget cp932{DxfTextTarget::CodePage{*lookup_code_page("ANSI_932")}};
  const DxfTextTarget dos864{DxfTextTarget::CodePage{*lookup_code_page("DOS864")}};
  struct Case { std::string text; DxfTextTarget target; std::string written; };
  const Case cases[] = {
      {"C:\\U+data", kUtf8, "C:\\U+005CU+data"},
      {"C:\\U+data", kAscii, "C:\\U+005CU+data"},
      {"C:\\U+data", cp1252, "C:\\U+005CU+data"},
      {"a\\M+b", kUtf8, "a\\U+005CM+b"},
      {"C:\\dir", kAscii, "C:\\dir"},
      {utf8(U"\u00E9"), kAscii, "\\U+00E9"},
      {utf8(U"\U0001F600"), kAscii, "\\U+D83D\\U+DE00"},
      {utf8(U"\u00E9"), kUtf8, utf8(U"\u00E9")},
      {utf8(U"\u00E9\u4E00"), cp1252, "\xE9\\U+4E00"},
      {"100%", dos864, "100\\U+0025"},
      {utf8(U"\u066A"), dos864, "\x25"},
      {"a\nb\rc", kAscii, "a^Jb^Mc"},
      // 表 is 0x95 0x5C in Shift_JIS: before "U+" its trail byte would read as an escape.
      {utf8(U"\u8868U+"), cp932, "\\U+8868U+"},
      {utf8(U"\u8868x"), cp932, "\x95\x5Cx"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_text(c.text, c.target), c.written) << c.text;
}

TEST(DxfTextWriter, CodePageOutput) {
  EXPECT_EQ(dxf_tags_to_codepage_bytes(std::vector<DxfTag>{text(1, utf8(U"\u00E9"))}, "ANSI_1252"), "  1\r\n\xE9\r\n");
  // Page bytes C3 A9 would read as valid UTF-8: the whole output is written as ASCII instead.
  EXPECT_EQ(dxf_tags_to_codepage_bytes(std::vector<DxfTag>{text(1, utf8(U"\u00C3\u00A9"))}, "ANSI_1252"),
            "  1\r\n\\U+00C3\\U+00A9\r\n");
  EXPECT_EQ(dxf_tags_to_codepage_bytes(std::vector<DxfTag>{text(1, utf8(U"\u00E9"))}, "utf-8"), "  1\r\n\\U+00E9\r\n");
  EXPECT_EQ(dxf_tags_to_text(std::vector<DxfTag>{text(1, utf8(U"\u00E9"))}, true), "  1\r\n" + utf8(U"\u00E9") + "\r\n");
  EXPECT_EQ(dxf_tags_to_text(std::vector<DxfTag>{text(1, "bad \xFF byte")}, true), "  1\r\nbad " + utf8(U"\uFFFD") + " byte\r\n");
}

// A release-2004 drawing in ANSI_1251: Д is the byte 0xC4 both ways, and a character the page
// lacks travels as an escape.
TEST(DxfTextWriter, Cyrillic1251RoundTrip) {
  const std::string d = utf8(U"\u0414"), han = utf8(U"\u4E2D");
  const std::vector<DxfTag> tags = {text(0, "SECTION"), text(2, "HEADER"), text(9, "$ACADVER"), text(1, "AC1018"),
                                    text(9, "$DWGCODEPAGE"), text(3, "ANSI_1251"), text(0, "ENDSEC"),
                                    text(0, "SECTION"), text(2, "ENTITIES"), text(0, "TEXT"), text(1, d + han),
                                    text(0, "ENDSEC"), text(0, "EOF")};
  const std::string bytes = dxf_tags_to_codepage_bytes(tags, "ANSI_1251");
  EXPECT_NE(bytes.find("  1\r\n\xC4\\U+4E2D\r\n"), std::string::npos);
  EXPECT_EQ(read(bytes), tags);

  const std::string file = dxf_tags_to_binary_in_codepage(tags, "ANSI_1251");
  EXPECT_NE(file.find(std::string("\xC4\\U+4E2D\0", 9)), std::string::npos);
  EXPECT_EQ(read(file), tags);
}

TEST(DxfBinaryWriter, Layout) {
  EXPECT_EQ(dxf_tags_to_binary({}, kAscii), std::string(BINARY_DXF_SENTINEL));
  struct Case { DxfTag tag; std::string bytes; };
  auto b = [](std::initializer_list<int> v) {
    std::string s;
    for (int x : v) s.push_back(char(x));
    return s;
  };
  const Case cases[] = {
      {text(40000, "x"), ""},
      {text(-40000, "x"), ""},
      {text(-1, "x"), ""},
      {text(16150, ""), ""},
      {text(1072, "x"), ""},
      {integer(70, 40000), b({70, 0, 0x40, 0x9C})},
      {integer(70, 70000), b({70, 0, 0xFF, 0x7F})},
      {integer(70, -40000), b({70, 0, 0x00, 0x80})},
      {integer(90, 4294967295LL), b({90, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {integer(90, 5000000000LL), b({90, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
      {text(10, "2.5"), b({10, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40})},
      {binary(10, "12"), b({10, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {real(290, 0.4), b({0x22, 0x01, 0})},
      {text(290, "-3"), b({0x22, 0x01, 1})},
      {text(310, "0A-1B"), b({0x36, 0x01, 2, 0x0A, 0x1B})},
      {binary(310, "ABC"), b({0x36, 0x01, 2, 0xAB, 0xC0})},
      {binary(310, ""), b({0x36, 0x01, 0})},
      {text(1, std::string("a\0b", 3)), b({1, 0, 'a', 'b', 0})},
      {text(1, utf8(U"\u00E9")), b({1, 0}) + "\\U+00E9" + b({0})},
      {real(1, 1.0), b({1, 0}) + "1.0" + b({0})},
      {integer(160, -2), b({0xA0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(body(dxf_tags_to_binary(std::vector<DxfTag>{c.tag}, kAscii)), c.bytes) << c.tag.code << " "
                                                                                       << dxf_value_to_string(c.tag.value);
  // 300 bytes: chunks of 127, 127 and 46.
  const auto back = read(dxf_tags_to_binary(std::vector<DxfTag>{binary(310, std::string(600, 'a'))}, kAscii));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].value.text(), std::string(254, 'A'));
  EXPECT_EQ(back[2].value.text().size(), 92u);
}

// Groups written as text and as binary read back as the same groups, for values that stress the
// escapes, the number forms and the chunking. Where the written form normalises a value (binary
// chunks, line breaks, non-finite reals), both paths agree on the normal form.
TEST(DxfRoundTrip, TextAndBinaryGiveTheSameGroups) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string d600(600, '7');
  struct Case { std::vector<DxfTag> in; std::vector<DxfTag> out; };
  const std::vector<Case> cases = {
      {{text(1, "\\U+0041 written literally")}, {}},
      {{text(1, "back\\U+slash and \\M+ and \\\\U+0041")}, {}},
      {{text(1, "\\U+D83D\\U+DE00 \\M+182A0 \\")}, {}},
      {{text(1, utf8(U"outside the BMP: \U0001F600 \U00010348"))}, {}},
      {{text(1, utf8(U"caf\u00E9 \u4E2D\u6587 \u0414"))}, {}},
      {{text(1, "  spaces kept  "), text(1, ""), text(999, "comment")}, {}},
      {{binary(310, d600)}, {binary(310, d600.substr(0, 254)), binary(310, d600.substr(254, 254)),
                             binary(310, d600.substr(508))}},
      {{binary(310, "ABC")}, {binary(310, "ABC0")}},
      {{real(10, 0.1), real(20, -0.0), real(30, 5e-324), real(11, std::numeric_limits<double>::max()),
        real(21, -std::numeric_limits<double>::min()), real(31, 1e16), real(12, 1e-10), real(22, 123456789.123456789)},
       {}},
      {{real(10, nan), real(20, inf), real(30, -inf)}, {real(10, 0.0), real(20, 0.0), real(30, 0.0)}},
      {{integer(70, -32768), integer(71, 32767), integer(90, std::numeric_limits<std::int32_t>::min()),
        integer(160, std::numeric_limits<std::int64_t>::min()), integer(160, std::numeric_limits<std::int64_t>::max()),
        boolean(290, true), boolean(291, false)},
       {}},
      {{text(0, "SECTION"), text(2, "ENTITIES"), text(0, "EOF")}, {}},
  };
  for (const auto& c : cases) {
    const auto& want = c.out.empty() ? c.in : c.out;
    const std::string label = dxf_value_to_string(c.in[0].value);
    for (const auto& target : {kUtf8, kAscii}) {
      EXPECT_EQ(read(format_dxf_text(c.in, target)), want) << "text: " << label;
      EXPECT_EQ(read(dxf_tags_to_binary(c.in, target)), want) << "binary: " << label;
    }
  }
  // A control character is held as it is in binary DXF; text DXF has only its caret form for it,
  // which readers of text DXF turn back into the character where a value may hold one.
  const std::vector<DxfTag> breaks{text(1, "line\r\nbreak\rand\nmore\ttab")};
  for (const auto& target : {kUtf8, kAscii}) {
    EXPECT_EQ(read(format_dxf_text(breaks, target)), std::vector<DxfTag>{text(1, "line^M^Jbreak^Mand^Jmore^Itab")});
    EXPECT_EQ(read(dxf_tags_to_binary(breaks, target)), breaks);
  }
}

// Every drawing of the shared corpus, text and binary, from R12 to 2018, reads without error.
TEST(DxfCorpus, RealDrawingsTokenize) {
  const std::filesystem::path dir = ovik_test::corpus_dxf_dir();
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int files = 0, binary_files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string bytes = ss.str();
    const auto r = tokenize_dxf(bytes, DXF_TAG_LIMIT_DEFAULT);
    ASSERT_TRUE(r) << entry.path() << ": " << r.error().message();
    EXPECT_FALSE(r->truncated) << entry.path();
    EXPECT_GT(r->tags.size(), 10u);
    ++files;
    if (is_binary_dxf(bytes)) ++binary_files;
    // What we write from a real drawing reads back as the same groups; a line break inside a
    // text value (binary files have some) comes back from text DXF in its caret form.
    std::vector<DxfTag> caret_form;
    for (const auto& t : r->tags) {
      if (t.value.kind() != DxfValue::Kind::Text) {
        caret_form.push_back(t);
        continue;
      }
      std::string v;
      for (const char ch : t.value.text()) {
        if (static_cast<unsigned char>(ch) < 0x20) v += {'^', static_cast<char>(ch + 0x40)};
        else v.push_back(ch);
      }
      caret_form.push_back(text(t.code, v));
    }
    using Case = std::pair<std::string, const std::vector<DxfTag>*>;
    for (const auto& [written, want] : {Case{format_dxf_text(r->tags, kUtf8), &caret_form},
                                        Case{dxf_tags_to_binary(r->tags, kAscii), &r->tags}}) {
      const auto back = read(written);
      ASSERT_EQ(back.size(), want->size()) << entry.path();
      for (std::size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], (*want)[i]) << entry.path() << " group " << i;
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(binary_files, 0);
}
