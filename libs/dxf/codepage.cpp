#include "dxf/codepage.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "dxf/codepage_tables.hpp"
#include "dxf/utf8.hpp"

namespace ovik::dxf {

namespace {

constexpr std::size_t kEncodingCount = 24;
constexpr std::size_t kFirstMultibyte = std::size_t(DxfEncoding::ShiftJis);

constexpr std::array<std::string_view, kEncodingCount> kEncodingNames = {
    "windows-874", "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "ISO-8859-2", "ISO-8859-3",
    "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-15", "IBM866",
    "macintosh", "Shift_JIS", "GBK", "Big5", "EUC-KR",
};

// The ICU tables closest to the web's definitions of the multi-byte encodings: Shift_JIS is the
// Windows variant (0x5C is the backslash), EUC-KR is its Windows superset (code page 949).
constexpr std::array<const char*, 4> kIcuNames = {"ibm-943_P15A-2003", "windows-936-2000",
                                                  "windows-950-2000", "windows-949-2000"};

// ---- ICU converters, one set per thread (a converter is not thread-safe) ----

void U_CALLCONV to_u_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                 UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
  *err = U_ZERO_ERROR;
  const UChar r = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &r, 1, 0, err);
}

struct ConverterCache {
  std::array<UConverter*, 4> replacing{};
  std::array<UConverter*, 4> strict{};
  ~ConverterCache() {
    for (auto* c : replacing) if (c) ucnv_close(c);
    for (auto* c : strict) if (c) ucnv_close(c);
  }
};

UConverter* converter(DxfEncoding e, bool replacing) {
  thread_local ConverterCache cache;
  const std::size_t i = std::size_t(e) - kFirstMultibyte;
  UConverter*& slot = replacing ? cache.replacing[i] : cache.strict[i];
  if (!slot) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open(kIcuNames[i], &err);
    if (U_FAILURE(err)) return nullptr;
    if (replacing) ucnv_setToUCallBack(c, to_u_replacement, nullptr, nullptr, nullptr, &err);
    else ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    slot = c;
  }
  ucnv_reset(slot);
  return slot;
}

// Multi-byte decoding through ICU; nothing when `replacing` is false and the bytes are malformed.
std::optional<std::string> icu_decode(std::string_view bytes, DxfEncoding e, bool replacing) {
  UConverter* c = converter(e, replacing);
  if (!c) return std::nullopt;
  std::vector<char16_t> buf(bytes.size() * 2 + 4);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, buf.data(), int32_t(buf.size()), bytes.data(), int32_t(bytes.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    buf.resize(std::size_t(n) + 1);
    err = U_ZERO_ERROR;
    ucnv_reset(c);
    n = ucnv_toUChars(c, buf.data(), int32_t(buf.size()), bytes.data(), int32_t(bytes.size()), &err);
  }
  if (U_FAILURE(err)) return std::nullopt;
  if (e == DxfEncoding::ShiftJis) {
    // IBM's table moves three control codes (0x1A, 0x1C, 0x7F); every ASCII byte is itself.
    for (int32_t i = 0; i < n; ++i) {
      if (buf[std::size_t(i)] == 0x1C) buf[std::size_t(i)] = 0x1A;
      else if (buf[std::size_t(i)] == 0x7F) buf[std::size_t(i)] = 0x1C;
      else if (buf[std::size_t(i)] == 0x1A) buf[std::size_t(i)] = 0x7F;
    }
  }
  std::string out;
  out.reserve(bytes.size());
  append_utf16_as_utf8(out, buf.data(), std::size_t(n));
  return out;
}

std::string decode_by_table(std::string_view bytes, const char16_t* upper, bool percent_is_arabic) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = std::uint8_t(ch);
    if (b == 0x25 && percent_is_arabic) base::append_utf8(out, 0x066A);
    else if (b < 0x80) out.push_back(ch);
    else base::append_utf8(out, upper[b - 0x80]);
  }
  return out;
}

const char16_t* dos_table(int number) {
  for (std::size_t i = 0; i < tables::kDosCount; ++i)
    if (tables::kDosNumbers[i] == number) return tables::kDos[i];
  return nullptr;
}

bool encode_by_table(char32_t c, const char16_t* upper, std::string& out) {
  if (c == 0xFFFD || c > 0xFFFF) return false;
  for (std::size_t i = 0; i < 128; ++i) {
    if (upper[i] == c) {
      out.push_back(char(0x80 + i));
      return true;
    }
  }
  return false;
}

std::string decode_johab(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = std::uint8_t(bytes[i]);
    if (lead < 0x80) {
      out.push_back(char(lead));
      ++i;
      continue;
    }
    if (i + 1 == bytes.size()) {
      base::append_utf8(out, 0xFFFD);
      ++i;
      continue;
    }
    const auto trail = std::uint8_t(bytes[i + 1]);
    if (const auto c = decode_johab_pair(lead, trail)) {
      base::append_utf8(out, *c);
      i += 2;
      continue;
    }
    base::append_utf8(out, 0xFFFD);
    const bool hangul_shape = lead >= 0x84 && lead <= 0xD3 &&
                              ((trail >= 0x41 && trail <= 0x7E) || (trail >= 0x81 && trail <= 0xFE));
    const bool symbol_shape = ((lead >= 0xD8 && lead <= 0xDE) || (lead >= 0xE0 && lead <= 0xF9)) &&
                              ((trail >= 0x31 && trail <= 0x7E) || (trail >= 0x91 && trail <= 0xFE));
    i += (hangul_shape || symbol_shape) ? 2 : 1;
  }
  return out;
}

// Exactly one code point in `s`, else nothing.
std::optional<char32_t> single_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t pos = 0;
  const char32_t c = base::decode_utf8(s, pos);
  if (pos != s.size()) return std::nullopt;
  return c;
}

}  // namespace

std::string_view dxf_encoding_name(DxfEncoding e) noexcept { return kEncodingNames[std::size_t(e) % kEncodingCount]; }

bool is_multibyte_encoding(DxfEncoding e) noexcept { return std::size_t(e) >= kFirstMultibyte; }

bool DxfCodePage::is_multibyte() const noexcept {
  if (std::holds_alternative<Johab>(page)) return true;
  if (const auto* e = std::get_if<Encoding>(&page)) return is_multibyte_encoding(e->encoding);
  return false;
}

std::optional<DxfCodePage> lookup_code_page(std::string_view name) {
  std::string n = base::to_ascii_upper(base::trim(name));
  for (char& c : n)
    if (c == ' ' || c == '-') c = '_';
  using E = DxfEncoding;
  auto enc = [](E e) { return DxfCodePage{DxfCodePage::Encoding{e}}; };
  struct Entry { std::string_view name; E e; };
  static constexpr Entry kNames[] = {
      {"ASCII", E::Windows1252}, {"ANSI_1252", E::Windows1252}, {"ISO8859_1", E::Windows1252},
      {"ISO_8859_1", E::Windows1252}, {"ANSI_1250", E::Windows1250}, {"ANSI_1251", E::Windows1251},
      {"ANSI_1253", E::Windows1253}, {"ANSI_1254", E::Windows1254}, {"ISO8859_9", E::Windows1254},
      {"ISO_8859_9", E::Windows1254}, {"ANSI_1255", E::Windows1255}, {"ANSI_1256", E::Windows1256},
      {"ANSI_1257", E::Windows1257}, {"ANSI_1258", E::Windows1258}, {"ANSI_874", E::Windows874},
      {"ISO8859_2", E::Iso8859_2}, {"ISO_8859_2", E::Iso8859_2}, {"ISO8859_3", E::Iso8859_3},
      {"ISO_8859_3", E::Iso8859_3}, {"ISO8859_4", E::Iso8859_4}, {"ISO_8859_4", E::Iso8859_4},
      {"ISO8859_5", E::Iso8859_5}, {"ISO_8859_5", E::Iso8859_5}, {"ISO8859_6", E::Iso8859_6},
      {"ISO_8859_6", E::Iso8859_6}, {"ISO8859_7", E::Iso8859_7}, {"ISO_8859_7", E::Iso8859_7},
      {"ISO8859_8", E::Iso8859_8}, {"ISO_8859_8", E::Iso8859_8}, {"ISO8859_15", E::Iso8859_15},
      {"ISO_8859_15", E::Iso8859_15}, {"ANSI_932", E::ShiftJis}, {"DOS932", E::ShiftJis},
      {"SHIFT_JIS", E::ShiftJis}, {"ANSI_936", E::Gbk}, {"GB2312", E::Gbk}, {"GBK", E::Gbk},
      {"ANSI_949", E::EucKr}, {"KOREAN", E::EucKr}, {"KSC5601", E::EucKr}, {"ANSI_950", E::Big5},
      {"BIG5", E::Big5}, {"DOS866", E::Ibm866}, {"MACINTOSH", E::Macintosh}, {"MAC_ROMAN", E::Macintosh},
  };
  if (n == "UTF8" || n == "UTF_8" || n == "UNICODE") return DxfCodePage{DxfCodePage::Utf8{}};
  if (n == "ANSI_1361" || n == "JOHAB") return DxfCodePage{DxfCodePage::Johab{}};
  if (n == "DOS864") return DxfCodePage{DxfCodePage::Dos864{}};
  for (const auto& e : kNames)
    if (n == e.name) return enc(e.e);
  if (n.size() == 6 && n.starts_with("DOS")) {
    for (int number : tables::kDosNumbers)
      if (n.substr(3) == std::to_string(number)) return DxfCodePage{DxfCodePage::DosTable{number}};
  }
  return std::nullopt;
}

DxfTextTarget parse_codepage_name(std::string_view name) {
  if (base::iequals_ascii(base::trim(name), "ascii")) return DxfTextTarget{DxfTextTarget::Ascii{}};
  const auto page = lookup_code_page(name);
  if (!page || std::holds_alternative<DxfCodePage::Utf8>(page->page)) return DxfTextTarget{DxfTextTarget::Ascii{}};
  return DxfTextTarget{DxfTextTarget::CodePage{*page}};
}

DecodedText decode_code_page_bytes(std::string_view bytes, const DxfCodePage& page) {
  const auto* dos864 = std::get_if<DxfCodePage::Dos864>(&page.page);
  // Every page here reads the ASCII bytes as themselves, except that page 864 reads 0x25 as the
  // Arabic percent sign: the common all-ASCII text costs one scan and no copy.
  if (!has_high_byte(bytes) && !(dos864 && bytes.find('%') != std::string_view::npos))
    return DecodedText::borrowed(bytes);
  if (std::holds_alternative<DxfCodePage::Utf8>(page.page)) {
    if (base::is_valid_utf8(bytes)) return DecodedText::borrowed(bytes);
    return DecodedText::owned(decode_by_table(bytes, tables::kSingleByte[std::size_t(DxfEncoding::Windows1252)], false));
  }
  if (const auto* e = std::get_if<DxfCodePage::Encoding>(&page.page)) {
    if (!is_multibyte_encoding(e->encoding))
      return DecodedText::owned(decode_by_table(bytes, tables::kSingleByte[std::size_t(e->encoding)], false));
    auto s = icu_decode(bytes, e->encoding, true);
    return DecodedText::owned(s ? std::move(*s) : std::string(bytes.size(), '?'));
  }
  if (const auto* d = std::get_if<DxfCodePage::DosTable>(&page.page)) {
    const char16_t* t = dos_table(d->number);
    if (!t) t = tables::kDos[0];
    return DecodedText::owned(decode_by_table(bytes, t, false));
  }
  if (dos864) return DecodedText::owned(decode_by_table(bytes, tables::kDos864, true));
  return DecodedText::owned(decode_johab(bytes));
}

std::optional<std::string> decode_with_code_page_name(std::string_view bytes, std::string_view name) {
  const auto page = lookup_code_page(name);
  if (!page) return std::nullopt;
  return decode_code_page_bytes(bytes, *page).into_string();
}

bool encode_char_in_code_page(char32_t c, const DxfCodePage& page, std::string& out) {
  if (const auto* e = std::get_if<DxfCodePage::Encoding>(&page.page)) {
    std::string bytes;
    if (!is_multibyte_encoding(e->encoding)) {
      if (!encode_by_table(c, tables::kSingleByte[std::size_t(e->encoding)], bytes)) return false;
    } else {
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
      UConverter* conv = converter(e->encoding, false);
      if (!conv) return false;
      char16_t u[2];
      int32_t ulen = 1;
      if (c >= 0x10000) {
        u[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
        u[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        ulen = 2;
      } else {
        u[0] = char16_t(c);
      }
      char buf[16];
      UErrorCode err = U_ZERO_ERROR;
      const int32_t n = ucnv_fromUChars(conv, buf, sizeof buf, u, ulen, &err);
      if (U_FAILURE(err) || n <= 0) return false;
      bytes.assign(buf, std::size_t(n));
    }
    if (bytes.empty() || std::uint8_t(bytes[0]) < 0x80) return false;
    for (char b : bytes)
      if (b == 0x00 || b == 0x0A || b == 0x0D) return false;
    out += bytes;
    return true;
  }
  if (const auto* d = std::get_if<DxfCodePage::DosTable>(&page.page)) {
    const char16_t* t = dos_table(d->number);
    return t && encode_by_table(c, t, out);
  }
  if (std::holds_alternative<DxfCodePage::Dos864>(page.page)) {
    if (c == 0x066A) {
      out.push_back(0x25);
      return true;
    }
    return encode_by_table(c, tables::kDos864, out);
  }
  return false;  // UTF-8 and Johab never encode here
}

std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail) {
  const unsigned code = unsigned(lead) << 8 | trail;
  if (lead >= 0x84 && lead <= 0xD3) {
    if (!((trail >= 0x41 && trail <= 0x7E) || (trail >= 0x81 && trail <= 0xFE))) return std::nullopt;
    const unsigned fi = (code >> 10) & 0x1F, fm = (code >> 5) & 0x1F, ff = code & 0x1F;
    int initial = -1, medial = -1, final_ = -1;  // -1: filled
    if (fi >= 2 && fi <= 20) initial = int(fi) - 2;
    else if (fi != 1) return std::nullopt;
    if (fm >= 3 && fm <= 7) medial = int(fm) - 3;
    else if (fm >= 10 && fm <= 15) medial = int(fm) - 5;
    else if (fm >= 18 && fm <= 23) medial = int(fm) - 7;
    else if (fm >= 26 && fm <= 29) medial = int(fm) - 9;
    else if (fm != 2) return std::nullopt;
    if (ff >= 2 && ff <= 17) final_ = int(ff) - 1;
    else if (ff >= 19 && ff <= 29) final_ = int(ff) - 2;
    else if (ff != 1) return std::nullopt;
    static constexpr std::uint8_t kInitial[19] = {0, 1, 3, 6, 7, 8, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    static constexpr std::uint8_t kFinal[27] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14,
                                                15, 16, 17, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29};
    if (initial >= 0 && medial >= 0)
      return char32_t(0xAC00 + initial * 588 + medial * 28 + (final_ >= 0 ? final_ : 0));
    if (initial >= 0 && medial < 0 && final_ < 0) return char32_t(0x3131 + kInitial[initial]);
    if (initial < 0 && medial >= 0 && final_ < 0) return char32_t(0x314F + medial);
    if (initial < 0 && medial < 0 && final_ >= 0) return char32_t(0x3131 + kFinal[final_ - 1]);
    if (initial < 0 && medial < 0 && final_ < 0) return char32_t(0x3164);
    return std::nullopt;
  }
  const bool low_lead = lead >= 0xD9 && lead <= 0xDE;
  const bool high_lead = lead >= 0xE0 && lead <= 0xF9;
  if (!low_lead && !high_lead) return std::nullopt;
  unsigned second;
  if (trail >= 0x31 && trail <= 0x7E) second = trail - 0x10u;
  else if (trail >= 0x91 && trail <= 0xA0) second = trail - 0x22u;
  else if (trail >= 0xA1 && trail <= 0xFE) second = trail - 0x80u;
  else return std::nullopt;
  unsigned first = (low_lead ? unsigned(lead) * 2 - 145 : unsigned(lead) * 2 - 118) % 256;
  if (trail >= 0xA1) first += 1;
  const char pair[2] = {char((first | 0x80) & 0xFF), char((second | 0x80) & 0xFF)};
  const auto s = icu_decode(std::string_view(pair, 2), DxfEncoding::EucKr, false);
  if (!s) return std::nullopt;
  return single_char(*s);
}

std::optional<char32_t> decode_mbcs_pair(char digit, std::uint16_t code) {
  const auto lead = std::uint8_t(code >> 8), trail = std::uint8_t(code & 0xFF);
  DxfEncoding e;
  switch (digit) {
    case '1': e = DxfEncoding::ShiftJis; break;
    case '2': e = DxfEncoding::Big5; break;
    case '3': e = DxfEncoding::EucKr; break;
    case '4': return decode_johab_pair(lead, trail);
    case '5': e = DxfEncoding::Gbk; break;
    default: return std::nullopt;
  }
  const char pair[2] = {char(lead), char(trail)};
  const auto s = icu_decode(std::string_view(pair, 2), e, false);
  if (!s) return std::nullopt;
  return single_char(*s);
}

}  // namespace ovik::dxf
