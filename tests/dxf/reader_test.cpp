#include <gtest/gtest.h>

#include "dxf_test_util.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/strings.hpp"
#include "dxf/print.hpp"
#include "dxf/decode.hpp"
#include "dxf/excerpt.hpp"
#include "dxf/reader.hpp"
#include "dxf/release.hpp"

using namespace ovik;
using namespace ovik::dxf;

using namespace dxf_test;

namespace {


std::string error_text(const DxfReadResult& r) { return r ? std::string("(no error)") : r.error().message(); }

std::vector<DxfTag> tags_of(std::string_view bytes, std::uint64_t limit = DXF_TAG_LIMIT_DEFAULT) {
  auto r = tokenize_dxf(bytes, limit);
  EXPECT_TRUE(r) << error_text(r);
  return r ? r->tags : std::vector<DxfTag>{};
}

// The value of a single group `code` read from text.
DxfValue value_of(std::int32_t code, std::string_view value_line) {
  const auto tags = tags_of(std::to_string(code) + "\n" + std::string(value_line) + "\n");
  EXPECT_EQ(tags.size(), 1u);
  return tags.empty() ? DxfValue() : tags[0].value;
}

// Binary body pieces.
std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string zstr(std::string_view s) { return std::string(s) + '\0'; }
std::string bin(std::string_view body) { return std::string(BINARY_DXF_SENTINEL) + std::string(body); }

struct EnvGuard {
  EnvGuard() { clear(); }
  ~EnvGuard() { clear(); }
  static void clear() {
    unsetenv("OVIK_MAX_DXF_TAGS");
    unsetenv("TESSARON_MAX_DXF_TAGS");
  }
};

}  // namespace

// Every error the readers give, with its exact text.
TEST(DxfReader, ErrorTexts) {
  struct Case { std::string name; std::string bytes; std::uint64_t limit; std::string message; };
  const std::string ten_pairs = "0\nSECTION\n2\nHEADER\n9\n$A\n1\nx\n9\n$B\n1\ny\n9\n$C\n1\nz\n0\nENDSEC\n0\nEOF\n";
  const Case cases[] = {
      {"empty file", "", 100, "not a DXF file"},
      {"blank lines only", "\n  \r\n\t\n", 100, "not a DXF file"},
      {"bad group code", "0\nSECTION\n2\nHEADER\nabc\nx\n", 100, "line 5: bad group code `abc`"},
      {"code trimmed", "0\nSECTION\n  12x \nv\n", 100, "line 3: bad group code `12x`"},
      {"blank lines counted", "\n\n0\nSECTION\n\nabc\n", 100, "line 6: bad group code `abc`"},
      {"code over 32 bits", "2147483648\nx\n", 100, "line 1: bad group code `2147483648`"},
      {"lone sign", "+\nx\n", 100, "line 1: bad group code `+`"},
      {"ends on a code line", "0\nSECTION\n2\n", 100, "unexpected end of file"},
      {"too many groups (estimate)", ten_pairs, 3,
       "drawing too large: 10 DXF group codes, more than the 3 Tessaron reads (set OVIK_MAX_DXF_TAGS to read more)"},
      {"short binary sentinel", std::string(BINARY_DXF_SENTINEL.substr(0, 21)), 100,
       "line 1: bad group code `AutoCAD Binary DXF`"},
      {"damaged binary sentinel", "AutoCAD Binary DXF\r\n\x1A\x01" + le16(0) + zstr("EOF"), 100,
       "line 1: bad group code `AutoCAD Binary DXF`"},
      {"binary: empty body", bin(""), 100, "not a DXF file"},
      {"binary: one byte", bin(std::string(1, '\0')), 100, "unexpected end of file"},
      {"binary: text without its zero byte", bin(le16(0) + "SECTION"), 100, "unexpected end of file"},
      {"binary: short real", bin(le16(10) + "\x01\x02\x03"), 100, "unexpected end of file"},
      {"binary: short chunk", bin(le16(310) + "\x03\x01\x02"), 100, "unexpected end of file"},
      {"binary: too many groups", bin(le16(8) + zstr("a") + le16(8) + zstr("b") + le16(8) + zstr("c")), 2,
       "drawing too large: 3 DXF group codes, more than the 2 Tessaron reads (set OVIK_MAX_DXF_TAGS to read more)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(tokenize_dxf(c.bytes, c.limit)), c.message) << c.name;

  EXPECT_EQ(tokenize_dxf("0\nSECTION\n2\nHEADER\nabc\nx\n", 100).error(),
            (DxfReadError{DxfReadError::Syntax{5, "abc"}}));
  EXPECT_EQ(DxfReadError{DxfReadError::NoMemory{7}}.message(),
            "not enough memory to read this drawing's 7 DXF group codes");
  EXPECT_EQ(DxfReadError{DxfReadError::UnexpectedEof{}}.to_error().message, "unexpected end of file");
}

// A group code line is file text: the message shows a short, printable excerpt of it, never
// the whole line and never a control character that would reach the terminal.
TEST(DxfReader, ErrorTextsShowAShortPrintableExcerptOfTheFile) {
  const std::string long_code(100'000, '7');
  const auto r = tokenize_dxf("0\nSECTION\n" + long_code + "x\nv\n", 100);
  ASSERT_FALSE(r);
  const std::string message = r.error().message();
  EXPECT_EQ(message, "line 3: bad group code `" + std::string(80, '7') + "\u2026`");
  EXPECT_EQ(error_text(tokenize_dxf("\x1B]0;owned\x07\x1B[2J\nv\n", 100)),
            "line 1: bad group code `\\x1B]0;owned\\x07\\x1B[2J`");

  struct Case { std::string text; std::size_t max; std::string shown; };
  const Case cases[] = {
      {"plain", 80, "plain"},
      {"", 80, ""},
      {"abcdef", 3, "abc\u2026"},
      {"abc", 3, "abc"},
      {"tab\there\r\n", 80, "tab\\x09here\\x0D\\x0A"},
      {"del\x7F", 80, "del\\x7F"},
      {"c1 \xC2\x9B", 80, "c1 \\x9B"},                // U+009B, the one-character CSI
      {"bad \xFF\xC3", 80, "bad \uFFFD\uFFFD"},      // not UTF-8
      {"\u00E9t\u00E9 \u4E2D", 4, "\u00E9t\u00E9 \u2026"},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(message_excerpt(c.text, c.max), c.shown) << c.text;
}

// A number group whose value does not read is stored as 0 (a flag as false), as before, and
// counted with the line of the first one, so that the reader can say so.
TEST(DxfReader, NumbersThatDoNotReadAreCounted) {
  const auto r = tokenize_dxf("0\nLINE\n10\n1.5\n20\nnan\n30\ninf\n11\n1e309\n21\n1.5abc\n31\n1,5\n40\n\n"
                              "70\nx\n90\n1e3\n290\nyes\n290\n1\n0\nEOF\n",
                              100);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bad_numbers, 8u);
  EXPECT_EQ(r->first_bad_number, 6u);  // the value line of group 20
  EXPECT_EQ(r->tags[2].value, DxfValue::from_real(0.0));
  EXPECT_EQ(r->tags[9].value, DxfValue::from_integer(1000));

  const auto clean = tokenize_dxf("0\nLINE\n10\n 2.5 \n70\n1.9\n0\nEOF\n", 100);
  ASSERT_TRUE(clean);
  EXPECT_EQ(clean->bad_numbers, 0u);

  // In a binary file a real that is not finite counts, at its byte offset in the file.
  const std::string nan_bits("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8);
  const auto b = tokenize_dxf(bin(le16(0) + zstr("LINE") + le16(10) + nan_bits + le16(0) + zstr("EOF")), 100);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bad_numbers, 1u);
  EXPECT_EQ(b->first_bad_number, BINARY_DXF_SENTINEL.size() + 2 + 5 + 2);
  EXPECT_EQ(b->tags[1].value, DxfValue::from_real(0.0));
}

TEST(DxfReader, LimitWhileReadingCountsTheGroupThatWentOver) {
  // The estimate stops at the first 0/EOF; the reader does not, when the EOF value is not plain.
  const auto r = read_text_dxf_tags("1\na\n1\nb\n1\nc\n", 2, 2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (DxfReadError{DxfReadError::TooManyTags{3, 2}}));
}

// A list that would not fit in the memory available is refused before anything is reserved.
TEST(DxfReader, RefusesAListLargerThanTheMemoryAvailable) {
  ASSERT_TRUE(available_memory_bytes().has_value());
  const std::uint64_t huge = std::uint64_t(1) << 50;  // a petabyte of groups
  const auto r = read_text_dxf_tags("0\nEOF\n", huge, huge);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (DxfReadError{DxfReadError::NoMemory{huge}}));
  EXPECT_EQ(r.error().message(), "not enough memory to read this drawing's 1125899906842624 DXF group codes");
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(read_text_dxf_tags("0\nEOF\n", max, max).error(), (DxfReadError{DxfReadError::NoMemory{max}}));
  // The same estimate under a small limit reserves only the limit.
  EXPECT_TRUE(read_text_dxf_tags("0\nEOF\n", 10, huge));
}

TEST(DxfReader, MissingEofIsReportedAsTruncated) {
  auto r = tokenize_dxf("0\nSECTION\n2\nHEADER\n0\nENDSEC\n", 100);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tags.size(), 3u);
  EXPECT_TRUE(r->truncated);

  r = tokenize_dxf("0\nSECTION\n0\nEOF\nthis would fail\n", 100);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tags.size(), 2u);
  EXPECT_FALSE(r->truncated);

  r = tokenize_dxf(bin(le16(0) + zstr("SECTION")), 100);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->truncated);
  r = tokenize_dxf(bin(le16(0) + zstr("EOF") + "trailing junk"), 100);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->truncated);
}

TEST(DxfReader, TextValuesByClass) {
  struct Case { std::int32_t code; std::string line; DxfValue value; };
  const Case cases[] = {
      {70, "1.9", DxfValue::from_integer(1)},
      {70, "100000", DxfValue::from_integer(100000)},
      {70, "1e10", DxfValue::from_integer(65535)},
      {70, "-1e10", DxfValue::from_integer(-32768)},
      {90, "1e20", DxfValue::from_integer(4294967295LL)},
      {160, "1e30", DxfValue::from_integer(std::numeric_limits<std::int64_t>::max())},
      {70, " 7 ", DxfValue::from_integer(7)},
      {70, "x", DxfValue::from_integer(0)},
      {290, "1", DxfValue::from_bool(true)},
      {290, "-3", DxfValue::from_bool(true)},
      {290, "0", DxfValue::from_bool(false)},
      {290, "1.0", DxfValue::from_bool(false)},
      {290, "", DxfValue::from_bool(false)},
      {290, "yes", DxfValue::from_bool(false)},
      {10, "abc", DxfValue::from_real(0.0)},
      {10, "nan", DxfValue::from_real(0.0)},
      {10, " -2.5E+3 ", DxfValue::from_real(-2500.0)},
      {310, "ABC", DxfValue::from_binary("ABC0")},
      {310, " zz ", DxfValue::from_binary("zz")},
      {1, "  word  ", DxfValue::from_text("  word  ")},
      {1, "\\U+0041\\U+D83D\\U+DE00", DxfValue::from_text(utf8(U"A\U0001F600"))},
      {1, "\\U+D83D", DxfValue::from_text("\\U+D83D")},
      {1, "\\U+DE00\\U+D83D", DxfValue::from_text("\\U+DE00\\U+D83D")},
      {1, "\\U+12", DxfValue::from_text("\\U+12")},
      {1, "C:\\dir", DxfValue::from_text("C:\\dir")},
      {1, "\\U+005CU+0041", DxfValue::from_text("\\U+0041")},
      {1, "\\M+182A0x", DxfValue::from_text(utf8(U"\u3042x"))},
      {1, "\\M+61234", DxfValue::from_text("\\M+61234")},
      {1, "\\m+182A0", DxfValue::from_text("\\m+182A0")},
      {999, "comment", DxfValue::from_text("comment")},
      {101, "Embedded Object", DxfValue::from_text("Embedded Object")},
      {1071, "7", DxfValue::from_integer(7)},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(c.code, c.line), c.value) << c.code << " " << c.line;

  // Codes may carry spaces and a sign.
  const auto t = tags_of("  -0\nv\r\n+5\rw\r\n");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], text(0, "v"));
  EXPECT_EQ(t[1], text(5, "w"));
}

// A group whose code no DXF file holds means nothing to any reader: it is left out, its lines
// still paired with the rest, and counted so that the caller names the loss.
TEST(DxfReader, CodesOutsideTheRangesAreLeftOutAndCounted) {
  const auto r = tokenize_dxf("0\nSECTION\n-5\nnegative\n8\nA\n16150\n\n150\nx\n1072\ny\n"
                              "-2147483648\nz\n62\n1\n0\nEOF\n",
                              100);
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(r->tags, (std::vector<DxfTag>{text(0, "SECTION"), text(8, "A"), integer(62, 1), text(0, "EOF")}));
  EXPECT_EQ(r->dropped_codes, 5u);
  EXPECT_EQ(r->first_dropped_code, 3u);
  for (const std::int32_t code : {-5, -1, 80, 89, 103, 104, 106, 109, 150, 159, 180, 209, 240, 269, 482, 998, 1072, 32767})
    EXPECT_FALSE(dxf_code_in_ranges(code)) << code;
  for (const std::int32_t code : {0, 9, 10, 79, 90, 100, 101, 102, 105, 110, 149, 160, 179, 210, 239, 270, 290, 310,
                                  320, 369, 370, 400, 420, 440, 460, 470, 480, 481, 999, 1000, 1004, 1071})
    EXPECT_TRUE(dxf_code_in_ranges(code)) << code;
  // The chunked read leaves them out alike.
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "0\nLINE\n8\nL" + std::to_string(i) + "\n" + (i % 500 == 7 ? "2000\nq\n" : "");
  big += "0\nEOF\n";
  const auto chunked = read_text_dxf_tags_in_chunks(big, 1'000'000, std::nullopt, 512);
  const auto sequential = read_text_dxf_tags_sequential(big, 1'000'000, 10000);
  ASSERT_TRUE(chunked && sequential);
  EXPECT_EQ(chunked->tags, sequential->tags);
  EXPECT_EQ(chunked->dropped_codes, 4u);
  EXPECT_EQ(sequential->dropped_codes, 4u);
}

// A binary file whose groups stop making sense is refused: its groups have no separators, so a
// damaged code or value puts everything after it out of step.
TEST(DxfBinaryReader, DamagedFilesAreRefusedWithWhereTheDamageIs) {
  struct Case {
    std::string what, body, error;
  };
  const std::string head = le16(0) + zstr("SECTION") + le16(2) + zstr("ENTITIES");  // 21 bytes, after 22
  const std::string at = "binary DXF: the file is damaged at byte ";
  const std::vector<Case> cases = {
      {"code out of range", head + le16(16150) + zstr("") + le16(0) + zstr("EOF"),
       at + "43: group code 16150 is not a DXF group code"},
      {"negative code", head + le16(-32082) + zstr("") + le16(0) + zstr("EOF"),
       at + "43: group code -32082 is not a DXF group code"},
      {"handle that is not one", head + le16(0) + zstr("LINE") + le16(5) + zstr("1\x05\xFFZ") + le16(0) + zstr("EOF"),
       at + "50: the group 5 holds `1\\x05\xEF\xBF\xBDZ`, which is not a handle"},
      // A real's code turned into a layer's: the value's bytes are read as a name, and the groups
      // after it are out of step.
      {"class changed", head + le16(0) + zstr("LINE") + le16(8) + std::string("\x00\x00\x00\x00\x00\x00\x24\x40", 8) +
                            le16(20) + std::string(8, '\0') + le16(0) + zstr("EOF"),
       at + "71: group code 17664 is not a DXF group code"},
  };
  for (const Case& c : cases) {
    const auto r = tokenize_dxf(bin(c.body), 1000);
    EXPECT_EQ(error_text(r), c.error) << c.what;
    // The runs of the parallel read give the same refusal.
    EXPECT_EQ(error_text(read_binary_dxf_tags_in_runs(c.body, 1000, 2)), c.error) << c.what;
  }
  // An empty handle is written by some programs for none, and reads.
  EXPECT_EQ(tags_of(bin(le16(5) + zstr("") + le16(5) + zstr(" 1aF ") + le16(0) + zstr("EOF"))),
            (std::vector<DxfTag>{text(5, ""), text(5, " 1aF "), text(0, "EOF")}));
}

TEST(DxfReader, LinesAndByteOrderMark) {
  std::string_view rest = "A\r\nB\rC\n\nD";
  std::uint64_t index = 0;
  std::vector<std::pair<std::string, std::uint64_t>> got;
  while (auto l = next_dxf_line(rest, index)) got.emplace_back(std::string(l->first), l->second);
  const std::vector<std::pair<std::string, std::uint64_t>> want = {{"A", 0}, {"B", 1}, {"C", 2}, {"", 3}, {"D", 4}};
  EXPECT_EQ(got, want);
  rest = "A\n";
  index = 0;
  EXPECT_TRUE(next_dxf_line(rest, index));
  EXPECT_FALSE(next_dxf_line(rest, index));

  EXPECT_EQ(tags_of("\xEF\xBB\xBF" "0\nEOF\n"), tags_of("0\nEOF\n"));
  EXPECT_EQ(estimate_dxf_tag_count("\n 0 \nSECTION\n\n\n999\n\n0\nEOF\n1\nafter"), 3u);
  EXPECT_EQ(estimate_dxf_tag_count("0\nSECTION\n2"), 1u);
}

TEST(DxfReader, TagLimitFromEnvironment) {
  EnvGuard guard;
  EXPECT_EQ(dxf_tag_limit_from_env(), DXF_TAG_LIMIT_DEFAULT);
  setenv("TESSARON_MAX_DXF_TAGS", "2_000", 1);
  EXPECT_EQ(dxf_tag_limit_from_env(), 2000u);
  setenv("OVIK_MAX_DXF_TAGS", "1_000_000", 1);  // the new name wins
  EXPECT_EQ(dxf_tag_limit_from_env(), 1000000u);
  setenv("OVIK_MAX_DXF_TAGS", "5k", 1);  // present but not counting: the older name decides
  EXPECT_EQ(dxf_tag_limit_from_env(), 2000u);
  setenv("TESSARON_MAX_DXF_TAGS", " 2000", 1);  // neither counts
  EXPECT_EQ(dxf_tag_limit_from_env(), DXF_TAG_LIMIT_DEFAULT);

  for (const char* bad : {"0", "-5", "5k", "", "+", "_", "18446744073709551616", "1 2", " 10", "10 "})
    EXPECT_EQ(parse_dxf_tag_limit(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_dxf_tag_limit("1__0"), 10u);
  EXPECT_EQ(parse_dxf_tag_limit("+42"), 42u);
  EXPECT_EQ(parse_dxf_tag_limit("18446744073709551615"), 18446744073709551615ull);
}

TEST(DxfBinaryReader, CodeFormsAndValues) {
  // Two-byte codes.
  const std::string two = le16(0) + zstr("SECTION") + le16(2) + zstr("HEADER") + le16(70) + "\xFF\xFF" +
                          le16(90) + "\xFF\xFF\xFF\xFF" + le16(10) + std::string("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8) +
                          le16(40) + std::string("\x00\x00\x00\x00\x00\x00\x04\x40", 8) + le16(160) +
                          std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + le16(290) + "\x02" + le16(310) +
                          "\x03\x01\xAB\xFF" + le16(310) + std::string(1, '\0') + le16(1005) + zstr("1F") +
                          le16(1000) + zstr("x") + le16(0) + zstr("EOF");
  const std::vector<DxfTag> want = {text(0, "SECTION"), text(2, "HEADER"), integer(70, -1), integer(90, -1),
                                    real(10, 0.0), real(40, 2.5), integer(160, -2), boolean(290, true),
                                    binary(310, "01ABFF"), binary(310, ""), text(1005, "1F"), text(1000, "x"),
                                    text(0, "EOF")};
  EXPECT_EQ(tags_of(bin(two)), want);
  EXPECT_EQ(tags_of(bin(two)), tags_of("0\nSECTION\n2\nHEADER\n70\n-1\n90\n-1\n10\n0.0\n40\n2.5\n160\n-2\n290\n1\n"
                                       "310\n01ABFF\n310\n\n1005\n1F\n1000\nx\n0\nEOF\n"));

  // One-byte codes: a body starting 00 53 ("S"); FF then a 16-bit code.
  const std::string one = std::string(1, '\0') + zstr("SECTION") + "\x02" + zstr("HEADER") + "\xFF" + le16(1001) +
                          zstr("wide") + std::string(1, '\0') + zstr("EOF");
  EXPECT_EQ(tags_of(bin(one)), (std::vector<DxfTag>{text(0, "SECTION"), text(2, "HEADER"), text(1001, "wide"),
                                                     text(0, "EOF")}));
  // FF followed by a code from 255 to 1071 also selects one-byte codes.
  EXPECT_EQ(tags_of(bin("\xFF" + le16(999) + zstr("c") + std::string(1, '\0') + zstr("EOF"))),
            (std::vector<DxfTag>{text(999, "c"), text(0, "EOF")}));
  // Escapes are expanded in binary text values too.
  EXPECT_EQ(tags_of(bin(le16(1) + zstr("\\U+00E9"))), (std::vector<DxfTag>{text(1, utf8(U"\u00E9"))}));
}

TEST(DxfDecode, TextFilesByReleaseAndCodePage) {
  auto file = [](std::string_view page, std::string_view body, std::string_view ver = "") {
    std::string s = "0\nSECTION\n2\nHEADER\n";
    if (!ver.empty()) s += "9\n$ACADVER\n1\n" + std::string(ver) + "\n";
    if (!page.empty()) s += "9\n$DWGCODEPAGE\n  3\n" + std::string(page) + "\n";
    s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + std::string(body) + "\n0\nENDSEC\n0\nEOF\n";
    return s;
  };
  auto text_value = [&](const std::string& bytes) {
    for (const auto& t : tags_of(bytes))
      if (t.code == 1 && t.value.text() != "AC1018" && t.value.text() != "AC1024") return std::string(t.value.text());
    return std::string("(none)");
  };
  std::vector<std::string> warnings;
  log::set_sink([&](log::Level, std::string_view target, std::string_view m) {
    warnings.push_back(std::string(target) + ": " + std::string(m));
  }, log::Level::Warn);

  EXPECT_EQ(text_value(file("ANSI_1252", "\xC3\x84\xC3\x96")), utf8(U"\u00C4\u00D6"));  // valid UTF-8 stays
  EXPECT_EQ(text_value(file("ANSI_1252", "\xC4")), utf8(U"\u00C4"));
  EXPECT_EQ(text_value(file("ANSI_1251", "\xC4", "AC1018")), utf8(U"\u0414"));  // Д in a release-2004 file
  EXPECT_EQ(text_value(file("", "\xC4")), utf8(U"\u00C4"));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(text_value(file("XYZ", "\xC4")), utf8(U"\u00C4"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "vodle_dxf::codepage: DXF: unknown code page XYZ; reading the text as ANSI_1252");
  EXPECT_EQ(text_value(file(std::string(100, 'N'), "\xC4")), utf8(U"\u00C4"));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1], "vodle_dxf::codepage: DXF: unknown code page " + std::string(64, 'N') + utf8(U"\u2026") +
                             "; reading the text as ANSI_1252");
  log::set_sink({});

  // A mixed file: the UTF-8 line stays, the ANSI line is decoded.
  const std::string mixed = file("ANSI_1252", "\xC3\x84") + "";
  const auto mixed_tags = tags_of(file("ANSI_1252", "\xC3\x84\n1\n\xC4"));
  std::vector<std::string> ones;
  for (const auto& t : mixed_tags) if (t.code == 1) ones.emplace_back(t.value.text());
  EXPECT_EQ(ones, (std::vector<std::string>{utf8(U"\u00C4"), utf8(U"\u00C4")}));

  // Page 864: the percent sign of a pure ASCII file.
  EXPECT_EQ(text_value(file("DOS864", "50%")), utf8(U"50\u066A"));
  EXPECT_EQ(text_value(file("DOS864", "50%", "AC1024")), "50%");
  EXPECT_EQ(text_value(file("DOS 864", "50%")), "50%");
  // Shift_JIS is decoded as a whole: a trail byte is never taken for a line end or a backslash.
  EXPECT_EQ(text_value(file("ANSI_932", "\x82\xA0\x95\x5C")), utf8(U"\u3042\u8868"));
}

TEST(DxfDecode, FindHeaderValue) {
  EXPECT_EQ(find_header_value("  9\r\n$dwgcodepage\r\n  3\r\nANSI_1251\r\n", "$DWGCODEPAGE", '3'), "ANSI_1251");
  EXPECT_FALSE(find_header_value("9\n$DWGCODEPAGE\n1\nANSI_1251\n", "$DWGCODEPAGE", '3'));
  EXPECT_FALSE(find_header_value("0\nENDSEC\n9\n$DWGCODEPAGE\n3\nANSI_1251\n", "$DWGCODEPAGE", '3'));
  EXPECT_FALSE(find_header_value("9\n$DWGCODEPAGE\n3\n", "$DWGCODEPAGE", '3'));
  EXPECT_EQ(shorten_for_log("short"), "short");
}

TEST(DxfDecode, BinaryFilesFollowTheHeader) {
  auto header = [](std::string_view ver, std::string_view page) {
    std::string s = le16(0) + zstr("SECTION") + le16(2) + zstr("HEADER");
    if (!ver.empty()) s += le16(9) + zstr("$ACADVER") + le16(1) + zstr(ver);
    if (!page.empty()) s += le16(9) + zstr("$DWGCODEPAGE") + le16(3) + zstr(page);
    return s + le16(0) + zstr("ENDSEC");
  };
  auto texts = [](const std::string& body) {
    std::vector<std::string> out;
    for (const auto& t : tags_of(bin(body))) if (t.code == 1) out.emplace_back(t.value.text());
    return out;
  };
  // AC1024: everything after is UTF-8 (invalid bytes as windows-1252), whatever the page says.
  EXPECT_EQ(texts(header("AC1024", "ANSI_1251") + le16(1) + zstr("\xC3\x84") + le16(1) + zstr("\xC4")),
            (std::vector<std::string>{"AC1024", utf8(U"\u00C4"), utf8(U"\u00C4")}));
  // AC1018 with ANSI_1251: every later value through the page, even valid UTF-8.
  EXPECT_EQ(texts(header("AC1018", "ANSI_1251") + le16(1) + zstr("\xC3\x84") + le16(1) + zstr("\xC4")),
            (std::vector<std::string>{"AC1018", utf8(U"\u0413\u201E"), utf8(U"\u0414")}));
  // A multi-byte page with one valid UTF-8 value and one EUC-KR value: read twice, both by the page.
  EXPECT_EQ(texts(header("AC1018", "ANSI_949") + le16(1) + zstr("\xEA\xB0\x80") + le16(1) + zstr("\xB0\xA1")),
            (std::vector<std::string>{"AC1018", utf8(U"\u5A9B\u0080"), utf8(U"\uAC00")}));

  DxfTextDecodeState s;
  EXPECT_EQ(decode_binary_dxf_text(s, 9, " $DWGCODEPAGE "), " $DWGCODEPAGE ");
  EXPECT_EQ(s.pending, DxfTextDecodeState::Pending::CodePage);
  decode_binary_dxf_text(s, 3, "DOS437");
  EXPECT_EQ(s.page, (DxfCodePage{DxfCodePage::DosTable{437}}));
  EXPECT_EQ(decode_binary_dxf_text(s, 1, "\x82"), utf8(U"\u00E9"));
}

TEST(DxfRelease, Names) {
  using V = DxfVersion;
  struct Case { std::string text; std::optional<V> dxf; std::optional<V> release; };
  const Case cases[] = {
      {" ac1018 ", V::AC1018, V::AC1018}, {"AC1019", V::AC1018, std::nullopt},
      {"AC1009", V::AC1015, std::nullopt}, {"AC1033", V::AC1032, std::nullopt},
      {"AC9999", V::AC1032, std::nullopt}, {"AC01024", V::AC1024, std::nullopt},
      {"AC", std::nullopt, std::nullopt}, {"AC1021a", std::nullopt, std::nullopt},
      {"AC+1021", std::nullopt, std::nullopt}, {"AC99999999999", std::nullopt, std::nullopt},
      {"2018", std::nullopt, V::AC1032}, {"R2000", std::nullopt, V::AC1015},
      {"r2000", std::nullopt, V::AC1015}, {"2000", std::nullopt, V::AC1015},
      {"R2019", std::nullopt, std::nullopt}, {"R 2000", std::nullopt, std::nullopt},
      {"ac1027", V::AC1027, V::AC1027}, {"", std::nullopt, std::nullopt},
      {"AC4294967295", V::AC1032, std::nullopt}, {"AC4294967296", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_dxf_version(c.text), c.dxf) << c.text;
    EXPECT_EQ(parse_release_name(c.text), c.release) << c.text;
  }
  EXPECT_EQ(dxf_version_ac_name(V::AC1021), "AC1021");
  EXPECT_EQ(dxf_version_year_name(V::AC1021), "2007");
}
