#include <gtest/gtest.h>

#include "dxf_test_util.hpp"

#include <unicode/ucnv.h>

#include <cstdint>
#include <string>

#include "base/strings.hpp"
#include "dxf/print.hpp"
#include "dxf/codepage.hpp"
#include "dxf/codepage_tables.hpp"

using namespace ovik::dxf;

using namespace dxf_test;

namespace {

DxfCodePage enc(DxfEncoding e) { return DxfCodePage{DxfCodePage::Encoding{e}}; }
DxfCodePage dos(int n) { return DxfCodePage{DxfCodePage::DosTable{n}}; }

std::string decode(std::string_view bytes, const DxfCodePage& p) {
  return std::string(decode_code_page_bytes(bytes, p).view());
}

// One character of a byte of a single-byte ICU converter; U+FFFD when unmapped.
char32_t icu_byte(const char* icu_name, std::uint8_t b) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(icu_name, &err);
  EXPECT_TRUE(U_SUCCESS(err)) << icu_name;
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  UChar out[4];
  const char in = char(b);
  const int32_t n = ucnv_toUChars(c, out, 4, &in, 1, &err);
  ucnv_close(c);
  return U_FAILURE(err) || n != 1 ? 0xFFFD : out[0];
}

std::uint64_t fnv1a(const char16_t* t, std::size_t n, std::uint64_t h) {
  for (std::size_t i = 0; i < n; ++i) {
    h = (h ^ (t[i] & 0xFF)) * 0x100000001B3ull;
    h = (h ^ (t[i] >> 8)) * 0x100000001B3ull;
  }
  return h;
}

}  // namespace

TEST(CodePage, NamesFindTheirPages) {
  struct Case { const char* name; std::optional<DxfCodePage> page; };
  const Case cases[] = {
      {" ansi-1252 ", enc(DxfEncoding::Windows1252)},
      {"Iso 8859-1", enc(DxfEncoding::Windows1252)},
      {"ascii", enc(DxfEncoding::Windows1252)},
      {"utf-8", DxfCodePage{DxfCodePage::Utf8{}}},
      {"Unicode", DxfCodePage{DxfCodePage::Utf8{}}},
      {"ANSI_1252x", std::nullopt},
      {" Ansi-1251 ", enc(DxfEncoding::Windows1251)},
      {"ANSI 1251", enc(DxfEncoding::Windows1251)},
      {"ANSI-1251.", std::nullopt},
      {"ISO8859_9", enc(DxfEncoding::Windows1254)},
      {"iso_8859_15", enc(DxfEncoding::Iso8859_15)},
      {"ISO8859-8", enc(DxfEncoding::Iso8859_8)},
      {"ANSI_874", enc(DxfEncoding::Windows874)},
      {"dos932", enc(DxfEncoding::ShiftJis)},
      {"GB2312", enc(DxfEncoding::Gbk)},
      {"KSC5601", enc(DxfEncoding::EucKr)},
      {"ANSI_950", enc(DxfEncoding::Big5)},
      {"ANSI_1361", DxfCodePage{DxfCodePage::Johab{}}},
      {"DOS866", enc(DxfEncoding::Ibm866)},
      {"Mac-Roman", enc(DxfEncoding::Macintosh)},
      {"DOS437", dos(437)},
      {"dos869", dos(869)},
      {"DOS864", DxfCodePage{DxfCodePage::Dos864{}}},
      {"DOS 864", std::nullopt},
      {"DOS862", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup_code_page(c.name), c.page) << c.name;

  EXPECT_EQ(parse_codepage_name("ascii"), DxfTextTarget{DxfTextTarget::Ascii{}});
  EXPECT_EQ(parse_codepage_name("UTF-8"), DxfTextTarget{DxfTextTarget::Ascii{}});
  EXPECT_EQ(parse_codepage_name("nonsense"), DxfTextTarget{DxfTextTarget::Ascii{}});
  EXPECT_EQ(parse_codepage_name("ANSI_1251"), DxfTextTarget{DxfTextTarget::CodePage{enc(DxfEncoding::Windows1251)}});
  EXPECT_EQ(dxf_encoding_name(DxfEncoding::EucKr), "EUC-KR");
}

// The built-in single-byte tables equal ICU's converters except where the web's published mapping
// differs, and their contents are pinned by a digest.
TEST(CodePage, SingleByteTablesArePinned) {
  const char* icu[tables::kSingleByteCount] = {
      "windows-874", "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
      "windows-1255", "windows-1256", "windows-1257", "windows-1258", "ISO-8859-2", "ISO-8859-3",
      "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-15", "IBM866",
      "macintosh"};
  for (std::size_t e = 0; e < tables::kSingleByteCount; ++e) {
    EXPECT_EQ(dxf_encoding_name(DxfEncoding(e)), icu[e]);
    for (int b = 0x80; b < 0x100; ++b) {
      char32_t expected = icu_byte(icu[e], std::uint8_t(b));
      if (e == std::size_t(DxfEncoding::Windows874) && ((b >= 0xDB && b <= 0xDE) || b >= 0xFC)) expected = 0xFFFD;
      if (e == std::size_t(DxfEncoding::Windows1253) && b == 0xAA) expected = 0xFFFD;
      if (e == std::size_t(DxfEncoding::Windows1255) && b == 0xCA) expected = 0x05BA;
      EXPECT_EQ(char32_t(tables::kSingleByte[e][b - 0x80]), expected) << icu[e] << " byte " << b;
    }
  }
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const auto& t : tables::kSingleByte) h = fnv1a(t, 128, h);
  EXPECT_EQ(h, 0x33310928e38d70e6ull) << std::hex << h;

  std::uint64_t d = 0xCBF29CE484222325ull;
  for (const auto& t : tables::kDos) d = fnv1a(t, 128, d);
  d = fnv1a(tables::kDos864, 128, d);
  EXPECT_EQ(d, 0x17e394dbe87ef9c3ull) << std::hex << d;
}

TEST(CodePage, DosTablesLeaveUndefinedBytesUnmapped) {
  auto undefined = [](const char16_t* t) {
    std::vector<int> out;
    for (int i = 0; i < 128; ++i) {
      if (t[i] == 0xFFFD) out.push_back(0x80 + i);
      EXPECT_GE(t[i], 0xA0);
    }
    return out;
  };
  for (std::size_t i = 0; i < tables::kDosCount; ++i) {
    const int n = tables::kDosNumbers[i];
    const auto u = undefined(tables::kDos[i]);
    if (n == 720) EXPECT_EQ(u, (std::vector<int>{0x80, 0x81, 0x84, 0x86, 0x8D, 0x8E, 0x8F, 0x90}));
    else if (n == 857) EXPECT_EQ(u, (std::vector<int>{0xD5, 0xE7, 0xF2}));
    else if (n == 869) EXPECT_EQ(u, (std::vector<int>{0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x93, 0x94}));
    else EXPECT_TRUE(u.empty()) << n;
  }
  EXPECT_EQ(undefined(tables::kDos864), (std::vector<int>{0x9B, 0x9C, 0x9F, 0xA6, 0xA7, 0xFF}));
}

TEST(CodePage, DecodesSingleBytePages) {
  EXPECT_EQ(decode("A\x82", dos(437)), "A\xC3\xA9");  // é
  const std::string ascii = "plain text";
  const auto same = decode_code_page_bytes(ascii, dos(437));
  EXPECT_FALSE(same.is_owned());
  EXPECT_EQ(same.view().data(), ascii.data());
  EXPECT_EQ(decode("\x80", dos(720)), utf8(U"\uFFFD"));
  EXPECT_EQ(decode("\x35\x25", DxfCodePage{DxfCodePage::Dos864{}}), utf8(U"5\u066A"));
  EXPECT_FALSE(decode_code_page_bytes("\x35\x30", DxfCodePage{DxfCodePage::Dos864{}}).is_owned());
  EXPECT_EQ(decode("\xC4", enc(DxfEncoding::Windows1251)), utf8(U"\u0414"));
  EXPECT_EQ(decode("\xC4", enc(DxfEncoding::Windows1252)), utf8(U"\u00C4"));
  EXPECT_EQ(decode("\x80\x81", enc(DxfEncoding::Windows1252)), utf8(U"\u20AC\u0081"));
  EXPECT_EQ(decode("\xCA", enc(DxfEncoding::Windows1255)), utf8(U"\u05BA"));
  EXPECT_EQ(decode("\xF0", enc(DxfEncoding::Ibm866)), utf8(U"\u0401"));
  EXPECT_EQ(decode("A\xE9", DxfCodePage{DxfCodePage::Utf8{}}), utf8(U"A\u00E9"));
  EXPECT_FALSE(decode_code_page_bytes("A\xC3\xA9", DxfCodePage{DxfCodePage::Utf8{}}).is_owned());
  EXPECT_EQ(decode_with_code_page_name("\xC4", "ansi_1251"), utf8(U"\u0414"));
  EXPECT_FALSE(decode_with_code_page_name("\xC4", "ANSI_9999"));
}

TEST(CodePage, Johab) {
  const DxfCodePage j{DxfCodePage::Johab{}};
  struct Case { std::string bytes; std::u32string text; };
  const Case cases[] = {
      {"\x88\x61", U"\uAC00"}, {"\x84\x41", U"\u3164"}, {"\xDA\xA1", U"\u3131"}, {"\xD9\x31", U"\u3000"},
      {"\x88\x41", U"\u3131"}, {"x\x88", U"x\uFFFD"}, {"\xD8\x31", U"\uFFFD"}, {"\x80\x41", U"\uFFFDA"},
      {"\x84\x61", U"\u314F"},  // medial alone
      {"\x84\x42", U"\u3131"},  // final alone: the first final consonant
      {"\x84\x44", U"\u3133"},  // final alone: the third
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, j), utf8(c.text)) << c.bytes;
  EXPECT_FALSE(decode_johab_pair(0x84, 0x30));
}

// The multi-byte pages go through ICU; samples of their mappings and the number of double-byte
// codes each decodes pin the converter tables.
TEST(CodePage, MultiBytePagesArePinned) {
  struct Case { DxfEncoding e; std::string bytes; std::u32string text; };
  const Case cases[] = {
      {DxfEncoding::ShiftJis, "\x82\xA0", U"\u3042"},  {DxfEncoding::ShiftJis, "\x5C\x7E", U"\\~"},
      {DxfEncoding::ShiftJis, "\x88\x9F", U"\u4E9C"},  {DxfEncoding::ShiftJis, "\xB1", U"\uFF71"},
      {DxfEncoding::ShiftJis, "\x87\x40", U"\u2460"},  {DxfEncoding::Gbk, "\xD6\xD0", U"\u4E2D"},
      {DxfEncoding::Gbk, "\x80", U"\u20AC"},           {DxfEncoding::Gbk, "\x81\x40", U"\u4E02"},
      {DxfEncoding::Big5, "\xA4\xA4", U"\u4E2D"},      {DxfEncoding::Big5, "\xA1\x40", U"\u3000"},
      {DxfEncoding::EucKr, "\xB0\xA1", U"\uAC00"},     {DxfEncoding::EucKr, "\x81\x41", U"\uAC02"},
      {DxfEncoding::EucKr, "\xA4\xA1", U"\u3131"},     {DxfEncoding::ShiftJis, "\x82", U"\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes, enc(c.e)), utf8(c.text)) << dxf_encoding_name(c.e) << " " << c.bytes;
    if (c.text.size() == 1 && c.text[0] >= 0x80 && c.text[0] != 0xFFFD) {
      std::string out;
      EXPECT_TRUE(encode_char_in_code_page(c.text[0], enc(c.e), out));
      EXPECT_EQ(out, c.bytes);
    }
  }
  // ASCII bytes are themselves in every multi-byte page (the decoders rely on it).
  std::string ascii;
  for (int b = 1; b < 0x80; ++b) ascii.push_back(char(b));
  for (auto e : {DxfEncoding::ShiftJis, DxfEncoding::Gbk, DxfEncoding::Big5, DxfEncoding::EucKr}) {
    std::string tail = ascii + "\x82\xA0";  // a non-ASCII pair forces the converter
    const std::string got = decode(tail, enc(e));
    EXPECT_EQ(got.substr(0, ascii.size()), ascii) << dxf_encoding_name(e);
  }
  // Count of lead/trail pairs (lead 0x81-0xFE, trail 0x40-0xFE) that decode to one character.
  const struct { char digit; int count; } counts[] = {{'1', 9604}, {'2', 19720}, {'3', 17236}, {'5', 23940}};
  for (const auto& c : counts) {
    int n = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail)
        if (decode_mbcs_pair(c.digit, std::uint16_t(lead << 8 | trail))) ++n;
    EXPECT_EQ(n, c.count) << c.digit;
  }
}

TEST(CodePage, MbcsPairsAndEncoding) {
  EXPECT_EQ(decode_mbcs_pair('1', 0x82A0), U'\u3042');
  EXPECT_EQ(decode_mbcs_pair('4', 0x8861), U'\uAC00');
  EXPECT_FALSE(decode_mbcs_pair('6', 0x82A0));
  EXPECT_FALSE(decode_mbcs_pair('1', 0x4142));  // two characters
  EXPECT_FALSE(decode_mbcs_pair('1', 0x82FF));  // malformed

  std::string out;
  EXPECT_TRUE(encode_char_in_code_page(0x20AC, enc(DxfEncoding::Windows1252), out));
  EXPECT_EQ(out, "\x80");
  out.clear();
  EXPECT_FALSE(encode_char_in_code_page(0x4E00, enc(DxfEncoding::Windows1252), out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(encode_char_in_code_page(0x0414, enc(DxfEncoding::Windows1251), out));
  EXPECT_EQ(out, "\xC4");
  out.clear();
  EXPECT_FALSE(encode_char_in_code_page(0xFFFD, dos(720), out));
  EXPECT_FALSE(encode_char_in_code_page(0xFFFD, dos(437), out));
  EXPECT_TRUE(encode_char_in_code_page(0x00E9, dos(437), out));
  EXPECT_EQ(out, "\x82");
  out.clear();
  EXPECT_TRUE(encode_char_in_code_page(0x066A, DxfCodePage{DxfCodePage::Dos864{}}, out));
  EXPECT_EQ(out, "\x25");
  out.clear();
  EXPECT_FALSE(encode_char_in_code_page(0x00E9, DxfCodePage{DxfCodePage::Utf8{}}, out));
  EXPECT_FALSE(encode_char_in_code_page(0xAC00, DxfCodePage{DxfCodePage::Johab{}}, out));
  EXPECT_FALSE(encode_char_in_code_page(0x1F600, enc(DxfEncoding::ShiftJis), out));
  EXPECT_TRUE(out.empty());
}
