#include "dravelin/src/io/code_page.hpp"

#include <array>

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "dxf/codepage.hpp"
#include "dxf/codepage_tables.hpp"

namespace dravelin {

namespace {

namespace tables = ovik::dxf::tables;
using ovik::dxf::DxfCodePage;
using ovik::dxf::DxfEncoding;

// The first members of StandardEncoding are libs/dxf's encodings in the same order; the rest are
// its additional single-byte tables.
constexpr std::size_t kDxfEncodingCount = std::size_t(DxfEncoding::EucKr) + 1;
static_assert(std::size_t(StandardEncoding::EucKr) + 1 == kDxfEncodingCount);
static_assert(std::size_t(StandardEncoding::Macintosh) == std::size_t(DxfEncoding::Macintosh));
static_assert(std::size_t(StandardEncoding::ShiftJis) == std::size_t(DxfEncoding::ShiftJis));
static_assert(std::size_t(StandardEncoding::Iso8859_14) + 1 == kDxfEncodingCount + tables::kMoreSingleByteCount);

constexpr char32_t kReplacement = 0xFFFD;

bool is_dxf_encoding(StandardEncoding e) { return std::size_t(e) < kDxfEncodingCount; }

// The upper half (bytes 0x80-0xFF) of a single-byte encoding, or null for a multi-byte one.
const char16_t* single_byte_table(StandardEncoding e) {
  const auto i = std::size_t(e);
  if (i < kDxfEncodingCount) {
    if (ovik::dxf::is_multibyte_encoding(DxfEncoding(i))) return nullptr;
    return tables::kSingleByte[i];
  }
  return tables::kMoreSingleByte[i - kDxfEncodingCount];
}

bool is_known_dos_page(std::uint16_t number) {
  if (number == 864) return true;
  for (int n : tables::kDosNumbers)
    if (n == number) return true;
  return false;
}

DxfCodePage dos_page(std::uint16_t number) {
  if (number == 864) return DxfCodePage{DxfCodePage::Dos864{}};
  return DxfCodePage{DxfCodePage::DosTable{number}};
}

bool holds_replacement(std::string_view utf8) { return utf8.find("\xEF\xBF\xBD") != std::string_view::npos; }

DecodedBytes decode_by_table(std::string_view bytes, const char16_t* upper) {
  DecodedBytes out;
  out.text.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = std::uint8_t(ch);
    if (b < 0x80) {
      out.text.push_back(ch);
      continue;
    }
    const char32_t c = upper ? char32_t(upper[b - 0x80]) : kReplacement;
    if (c == kReplacement) out.replaced = true;
    ovik::base::append_utf8(out.text, c);
  }
  return out;
}

bool encode_by_table(char32_t c, const char16_t* upper, std::string& out) {
  if (c == kReplacement || c > 0xFFFF) return false;
  for (std::size_t i = 0; i < 128; ++i) {
    if (upper[i] == c) {
      out.push_back(char(0x80 + i));
      return true;
    }
  }
  return false;
}

DecodedBytes decode_utf16(std::string_view bytes, bool little_endian) {
  DecodedBytes out;
  out.text.reserve(bytes.size());
  auto unit = [&](std::size_t i) {
    const auto a = std::uint8_t(bytes[i]), b = std::uint8_t(bytes[i + 1]);
    return little_endian ? char32_t(a | b << 8) : char32_t(a << 8 | b);
  };
  auto replace = [&] {
    ovik::base::append_utf8(out.text, kReplacement);
    out.replaced = true;
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char32_t u = unit(i);
    i += 2;
    if (u < 0xD800 || u > 0xDFFF) {
      ovik::base::append_utf8(out.text, u);
    } else if (u <= 0xDBFF && i + 1 < bytes.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
      ovik::base::append_utf8(out.text, 0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00));
      i += 2;
    } else {
      // A lone surrogate; the unit after a high one is read again on its own.
      replace();
    }
  }
  if (i < bytes.size()) replace();  // an odd byte at the end
  return out;
}

DecodedBytes decode_standard(StandardEncoding e, std::string_view bytes) {
  if (const char16_t* upper = single_byte_table(e)) return decode_by_table(bytes, upper);
  std::string text = ovik::dxf::decode_code_page_bytes(bytes, DxfCodePage{DxfCodePage::Encoding{DxfEncoding(e)}}).into_string();
  const bool replaced = holds_replacement(text);
  return DecodedBytes{std::move(text), replaced};
}

DecodedBytes decode_johab(std::string_view bytes) {
  DecodedBytes out;
  out.text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = std::uint8_t(bytes[i]);
    if (lead < 0x80) {
      out.text.push_back(char(lead));
      ++i;
      continue;
    }
    if (i + 1 < bytes.size()) {
      if (const auto c = ovik::dxf::decode_johab_pair(lead, std::uint8_t(bytes[i + 1]))) {
        ovik::base::append_utf8(out.text, *c);
        i += 2;
        continue;
      }
    }
    // Only the lead byte is taken: the byte after it starts anew (it may be ASCII).
    ovik::base::append_utf8(out.text, kReplacement);
    out.replaced = true;
    ++i;
  }
  return out;
}

// The bytes without a byte-order-mark check: a two-byte "\M+" code is a character, never a mark.
DecodedBytes decode_without_mark(const TextEncoding& encoding, std::string_view bytes) {
  if (const auto* s = std::get_if<TextEncoding::Standard>(&encoding.kind)) return decode_standard(s->encoding, bytes);
  if (const auto* d = std::get_if<TextEncoding::DosCodePage>(&encoding.kind)) {
    if (!is_known_dos_page(d->number)) return decode_by_table(bytes, nullptr);
    std::string text = ovik::dxf::decode_code_page_bytes(bytes, dos_page(d->number)).into_string();
    const bool replaced = holds_replacement(text);
    return DecodedBytes{std::move(text), replaced};
  }
  return decode_johab(bytes);
}

// Johab positions of the Hangul letters: the five-bit codes of the initial, medial and final
// fields (1 and 2 are the fill codes).
constexpr std::array<std::uint8_t, 21> kMedialCode = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                                      18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
// Compatibility consonants U+3131.. in the order the initial and final fields hold them.
constexpr std::array<std::uint8_t, 19> kInitialJamo = {0,  1,  3,  6,  7,  8,  16, 17, 18, 20,
                                                       21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr std::array<std::uint8_t, 27> kFinalJamo = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14,
                                                     15, 16, 17, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29};

std::uint8_t final_code(unsigned trailing) {  // 0 = none, 1..27 = the final consonants
  if (trailing == 0) return 1;
  return std::uint8_t(trailing <= 16 ? trailing + 1 : trailing + 2);
}

std::optional<std::uint16_t> johab_hangul(char32_t c) {
  auto pack = [](unsigned initial, unsigned medial, unsigned final_) {
    return std::uint16_t(0x8000 | initial << 10 | medial << 5 | final_);
  };
  if (c >= 0xAC00 && c <= 0xD7A3) {
    const unsigned s = unsigned(c - 0xAC00);
    return pack(s / 588 + 2, kMedialCode[(s % 588) / 28], final_code(s % 28));
  }
  if (c >= 0x314F && c <= 0x3163) return pack(1, kMedialCode[c - 0x314F], 1);
  if (c >= 0x3131 && c <= 0x314E) {
    const unsigned k = unsigned(c - 0x3131);
    for (std::size_t i = 0; i < kInitialJamo.size(); ++i)
      if (kInitialJamo[i] == k) return pack(unsigned(i) + 2, 2, 1);
    for (std::size_t i = 0; i < kFinalJamo.size(); ++i)
      if (kFinalJamo[i] == k) return pack(1, 2, final_code(unsigned(i) + 1));
  }
  return std::nullopt;
}

// Symbols (rows 1-12) and hanja (rows 42-93) of KS X 1001 at their Johab positions.
std::optional<std::uint16_t> johab_from_ks(std::uint8_t b1, std::uint8_t b2) {
  if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE) return std::nullopt;
  const unsigned row = b1 - 0x80u, col = b2 - 0x80u;
  unsigned lead;
  bool upper_trail;
  if (row >= 0x21 && row <= 0x2C) {
    upper_trail = row % 2 == 0;
    lead = (row - (upper_trail ? 1 : 0) + 401) / 2;
  } else if (row >= 0x4A && row <= 0x7D) {
    upper_trail = row % 2 == 1;
    lead = (row - (upper_trail ? 1 : 0) + 374) / 2;
  } else {
    return std::nullopt;
  }
  const unsigned trail = upper_trail ? col + 0x80 : (col <= 0x6E ? col + 0x10 : col + 0x22);
  return std::uint16_t(lead << 8 | trail);
}

bool encode_johab(char32_t c, std::string& out) {
  std::optional<std::uint16_t> pair = johab_hangul(c);
  if (!pair) {
    std::string ks;
    if (!ovik::dxf::encode_char_in_code_page(c, DxfCodePage{DxfCodePage::Encoding{DxfEncoding::EucKr}}, ks) ||
        ks.size() != 2)
      return false;
    pair = johab_from_ks(std::uint8_t(ks[0]), std::uint8_t(ks[1]));
    if (!pair) return false;
  }
  // Kept only when the pair reads back as the same character.
  if (ovik::dxf::decode_johab_pair(std::uint8_t(*pair >> 8), std::uint8_t(*pair & 0xFF)) != c) return false;
  out.push_back(char(*pair >> 8));
  out.push_back(char(*pair & 0xFF));
  return true;
}

// Appends the character's bytes and returns true, or appends nothing and returns false.
bool encode_char(const TextEncoding& encoding, char32_t c, std::string& out) {
  const auto* dos = std::get_if<TextEncoding::DosCodePage>(&encoding.kind);
  if (c < 0x80) {
    // Page 864 gives byte 0x25 to the Arabic percent sign and has none for '%'.
    if (dos && dos->number == 864 && c == U'%') return false;
    out.push_back(char(c));
    return true;
  }
  if (const auto* s = std::get_if<TextEncoding::Standard>(&encoding.kind)) {
    if (const char16_t* upper = single_byte_table(s->encoding)) return encode_by_table(c, upper, out);
    return ovik::dxf::encode_char_in_code_page(c, DxfCodePage{DxfCodePage::Encoding{DxfEncoding(s->encoding)}}, out);
  }
  if (dos) return is_known_dos_page(dos->number) && ovik::dxf::encode_char_in_code_page(c, dos_page(dos->number), out);
  return encode_johab(c, out);
}

bool is_high_surrogate(std::uint32_t v) { return v >= 0xD800 && v <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Four characters as a 16-bit hexadecimal number; a '+' may stand first.
std::optional<std::uint16_t> parse_hex4(std::string_view four) {
  std::size_t i = four[0] == '+' ? 1 : 0;
  unsigned value = 0;
  for (; i < 4; ++i) {
    const int d = hex_value(four[i]);
    if (d < 0) return std::nullopt;
    value = value * 16 + unsigned(d);
  }
  return std::uint16_t(value);
}

// The value of a complete "\U+XXXX" at `pos`, if there is one.
std::optional<std::uint16_t> unicode_escape_at(std::string_view text, std::size_t pos) {
  if (text.size() - pos < 7 || text.compare(pos, 3, "\\U+") != 0) return std::nullopt;
  return parse_hex4(text.substr(pos + 3, 4));
}

std::optional<TextEncoding> mbcs_encoding(char digit) {
  switch (digit) {
    case '1': return TextEncoding::standard(StandardEncoding::ShiftJis);
    case '2': return TextEncoding::standard(StandardEncoding::Big5);
    case '3': return TextEncoding::standard(StandardEncoding::EucKr);
    case '4': return TextEncoding::johab();
    case '5': return TextEncoding::standard(StandardEncoding::Gbk);
    default: return std::nullopt;
  }
}

constexpr std::array<std::string_view, 45> kIndexNames = {
    "ANSI_1252", "ASCII",     "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5",
    "ISO8859-6", "ISO8859-7", "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",
    "DOS855",    "DOS857",    "DOS860",    "DOS861",    "DOS863",    "DOS864",    "DOS865",
    "DOS869",    "ANSI_932",  "MAC-ROMAN", "BIG5",      "KOREAN",    "JOHAB",     "DOS866",
    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",    "ANSI_1253", "ANSI_1254", "ANSI_1255",
    "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "GB2312",    "KOREAN",    "BIG5",
    "JOHAB",     "UTF-8",     "ANSI_1258"};

constexpr std::array<std::uint16_t, 11> kDosPages = {437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 869};

// "iso8859-N" or "iso_8859-N": N, else 0.
int iso8859_part(std::string_view n) {
  std::string_view rest;
  if (n.starts_with("iso8859-")) rest = n.substr(8);
  else if (n.starts_with("iso_8859-")) rest = n.substr(9);
  else return 0;
  if (rest.empty() || rest.size() > 2 || rest[0] == '0') return 0;
  int v = 0;
  for (char ch : rest) {
    if (ch < '0' || ch > '9') return 0;
    v = v * 10 + (ch - '0');
  }
  return v;
}

// "ansi_125N" (or "ansi125N" when `bare` is allowed): N, else -1.
int ansi_125x(std::string_view n, bool* bare) {
  std::string_view rest;
  if (n.starts_with("ansi_125")) {
    rest = n.substr(8);
    *bare = false;
  } else if (n.starts_with("ansi125")) {
    rest = n.substr(7);
    *bare = true;
  } else {
    return -1;
  }
  if (rest.size() != 1 || rest[0] < '0' || rest[0] > '8') return -1;
  return rest[0] - '0';
}

int dos_position(std::string_view n) {
  for (std::size_t i = 0; i < kDosPages.size(); ++i)
    if (n.size() == 6 && n.starts_with("dos") && n.substr(3) == std::to_string(kDosPages[i])) return int(i);
  return -1;
}

TextEncoding std_enc(StandardEncoding e) { return TextEncoding::standard(e); }

}  // namespace

std::string_view standard_encoding_name(StandardEncoding e) noexcept {
  if (is_dxf_encoding(e)) return ovik::dxf::dxf_encoding_name(DxfEncoding(e));
  const std::size_t i = std::size_t(e) - kDxfEncodingCount;
  return i < tables::kMoreSingleByteCount ? tables::kMoreSingleByteNames[i] : "windows-1252";
}

std::uint16_t code_page_index_from_name(std::string_view name) {
  const std::string n = ovik::base::to_ascii_lower(name);
  if (n.empty()) return 30;
  if (n == "ascii") return 1;
  if (n == "utf8" || n == "utf-8" || n == "unicode") return 43;
  if (const int iso = iso8859_part(n)) {
    if (iso >= 1 && iso <= 9) return std::uint16_t(iso + 1);
    return 30;
  }
  if (const int d = dos_position(n); d >= 0) return std::uint16_t(11 + d);
  bool bare = false;
  if (const int a = ansi_125x(n, &bare); a >= 0) {
    static constexpr std::uint16_t kAnsi[9] = {28, 29, 30, 32, 33, 34, 35, 36, 44};
    return kAnsi[a];
  }
  struct Entry { std::string_view name; std::uint16_t index; };
  static constexpr Entry kNames[] = {
      {"dos866", 27},  {"dos932", 22},    {"ansi_932", 22}, {"mac-roman", 23}, {"big5", 24},
      {"dos950", 24},  {"ansi_950", 24},  {"korean", 25},   {"ansi_949", 25},  {"johab", 26},
      {"gb2312", 31},  {"ansi_936", 31},  {"ansi_874", 37},
  };
  for (const auto& e : kNames)
    if (n == e.name) return e.index;
  return 30;
}

std::optional<TextEncoding> encoding_from_code_page_name(std::string_view name) {
  using E = StandardEncoding;
  const std::string n = ovik::base::to_ascii_lower(name);
  if (n == "utf8" || n == "unicode" || n == "ascii" || n == "utf-8") return std::nullopt;
  if (const int iso = iso8859_part(n)) {
    switch (iso) {
      case 1: return std_enc(E::Windows1252);
      case 2: return std_enc(E::Iso8859_2);
      case 3: return std_enc(E::Iso8859_3);
      case 4: return std_enc(E::Iso8859_4);
      case 5: return std_enc(E::Iso8859_5);
      case 6: return std_enc(E::Iso8859_6);
      case 7: return std_enc(E::Iso8859_7);
      case 8: return std_enc(E::Iso8859_8);
      case 9: return std_enc(E::Windows1254);
      case 10: return std_enc(E::Iso8859_10);
      case 13: return std_enc(E::Iso8859_13);
      case 14: return std_enc(E::Iso8859_14);
      case 15: return std_enc(E::Iso8859_15);
      default: return std_enc(E::Windows1252);
    }
  }
  if (const int d = dos_position(n); d >= 0) return TextEncoding::dos(kDosPages[std::size_t(d)]);
  bool bare = false;
  if (const int a = ansi_125x(n, &bare); a >= 0) {
    // The names without the underscore are read as the default page.
    if (bare) return std_enc(E::Windows1252);
    return std_enc(E(std::size_t(E::Windows1250) + std::size_t(a)));
  }
  struct Entry { std::string_view name; E encoding; };
  static constexpr Entry kNames[] = {
      {"dos866", E::Ibm866},  {"dos932", E::ShiftJis},  {"ansi_932", E::ShiftJis}, {"mac-roman", E::Macintosh},
      {"big5", E::Big5},      {"dos950", E::Big5},      {"ansi_950", E::Big5},     {"korean", E::EucKr},
      {"ansi_949", E::EucKr}, {"gb2312", E::Gbk},       {"ansi_936", E::Gbk},      {"ansi_874", E::Windows874},
      {"koi8-r", E::Koi8R},   {"koi8-u", E::Koi8U},
  };
  if (n == "johab") return TextEncoding::johab();
  for (const auto& e : kNames)
    if (n == e.name) return std_enc(e.encoding);
  return std_enc(E::Windows1252);
}

std::string_view code_page_name_of_index(std::uint16_t index) noexcept {
  return index < kIndexNames.size() ? kIndexNames[index] : kIndexNames[0];
}

TextEncoding encoding_of_code_page_index(std::uint16_t index) {
  return encoding_from_code_page_name(code_page_name_of_index(index)).value_or(std_enc(StandardEncoding::Windows1252));
}

DecodedBytes decode_with_code_page(const TextEncoding& encoding, std::string_view bytes) {
  if (std::holds_alternative<TextEncoding::Standard>(encoding.kind)) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
      const std::string_view rest = bytes.substr(3);
      if (ovik::base::is_valid_utf8(rest)) return DecodedBytes{std::string(rest), false};
      return DecodedBytes{ovik::base::utf8_lossy(rest), true};
    }
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), true);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), false);
  }
  return decode_without_mark(encoding, bytes);
}

EncodedText encode_with_code_page(const TextEncoding& encoding, std::string_view text) {
  EncodedText out;
  out.bytes.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = ovik::base::decode_utf8(text, pos);
    if (!encode_char(encoding, c, out.bytes)) {
      out.bytes.push_back('?');
      out.unmapped = true;
    }
  }
  return out;
}

std::string expand_unicode_escapes(std::string_view text) {
  if (text.find("\\U+") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\' || text.size() - i < 7 || text.compare(i, 3, "\\U+") != 0) {
      out.push_back(text[i++]);
      continue;
    }
    const auto value = unicode_escape_at(text, i);
    if (!value) {
      out.push_back(text[i++]);
      continue;
    }
    if (!is_high_surrogate(*value) && !is_low_surrogate(*value)) {
      ovik::base::append_utf8(out, *value);
      i += 7;
      continue;
    }
    if (is_high_surrogate(*value)) {
      const auto low = unicode_escape_at(text, i + 7);
      if (low && is_low_surrogate(*low)) {
        ovik::base::append_utf8(out, 0x10000 + ((char32_t(*value) - 0xD800) << 10) + (char32_t(*low) - 0xDC00));
        i += 14;
        continue;
      }
    }
    i += 7;  // a surrogate without its partner stands for nothing
  }
  return out;
}

std::string decode_mbcs_escapes(std::string_view text) {
  if (text.find("\\M+") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\' && text.size() - i >= 8 && text.compare(i, 3, "\\M+") == 0) {
      const auto encoding = mbcs_encoding(text[i + 3]);
      const auto code = encoding ? parse_hex4(text.substr(i + 4, 4)) : std::nullopt;
      if (code) {
        const char pair[2] = {char(*code >> 8), char(*code & 0xFF)};
        DecodedBytes d = decode_without_mark(*encoding, std::string_view(pair, 2));
        if (!d.replaced) {
          out += d.text;
          i += 8;
          continue;
        }
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

std::string decode_text_escapes(std::string_view text) { return expand_unicode_escapes(decode_mbcs_escapes(text)); }

std::string encode_text_with_unicode_escapes(std::string_view text, const TextEncoding& encoding) {
  EncodedText whole = encode_with_code_page(encoding, text);
  if (!whole.unmapped) return std::move(whole.bytes);
  std::string out;
  out.reserve(text.size() + 16);
  auto escape = [&out](char32_t unit) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(unit >> shift) & 0xF]);
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = ovik::base::decode_utf8(text, pos);
    if (encode_char(encoding, c, out)) continue;
    if (c >= 0x10000) {
      escape(0xD800 + ((c - 0x10000) >> 10));
      escape(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      escape(c);
    }
  }
  return out;
}

std::string strip_table_name_chars(std::string_view text) {
  static constexpr std::string_view kForbidden = "\"*,/:;<=>?\\`|";
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = ovik::base::decode_utf8(text, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    if (c < 0x80 && kForbidden.find(char(c)) != std::string_view::npos) continue;
    out.append(text, start, pos - start);  // as written, also a byte that is not UTF-8
  }
  return out;
}

}  // namespace dravelin
