#pragma once
// Code pages of DXF files before AC1021 ($DWGCODEPAGE): names, decoding bytes to UTF-8 text,
// encoding single characters for the writers, and the two-byte codes of "\M+" escapes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ovik::dxf {

// The legacy encodings served by name. The first twenty are single-byte (built-in tables); the
// last four are multi-byte (ICU converters).
enum class DxfEncoding : std::uint8_t {
  Windows874, Windows1250, Windows1251, Windows1252, Windows1253, Windows1254, Windows1255,
  Windows1256, Windows1257, Windows1258, Iso8859_2, Iso8859_3, Iso8859_4, Iso8859_5, Iso8859_6,
  Iso8859_7, Iso8859_8, Iso8859_15, Ibm866, Macintosh,
  ShiftJis, Gbk, Big5, EucKr,
};

// The encoding's standard name ("windows-1252", "Shift_JIS", "EUC-KR", ...).
std::string_view dxf_encoding_name(DxfEncoding e) noexcept;
bool is_multibyte_encoding(DxfEncoding e) noexcept;

struct DxfCodePage {
  struct Utf8 { friend bool operator==(Utf8, Utf8) = default; };
  struct Encoding { DxfEncoding encoding; friend bool operator==(Encoding, Encoding) = default; };
  // One of the IBM PC code pages 437, 720, 737, 775, 850, 852, 855, 857, 860, 861, 863, 865, 869.
  struct DosTable { int number; friend bool operator==(DosTable, DosTable) = default; };
  struct Dos864 { friend bool operator==(Dos864, Dos864) = default; };
  struct Johab { friend bool operator==(Johab, Johab) = default; };

  std::variant<Utf8, Encoding, DosTable, Dos864, Johab> page;

  friend bool operator==(const DxfCodePage&, const DxfCodePage&) = default;

  // Johab, Shift_JIS, GBK, Big5 and EUC-KR; every other page is read byte by byte.
  bool is_multibyte() const noexcept;
};

// How the writers put text values: UTF-8, ASCII with "\U+" escapes, or a code page.
struct DxfTextTarget {
  struct Utf8 { friend bool operator==(Utf8, Utf8) = default; };
  struct Ascii { friend bool operator==(Ascii, Ascii) = default; };
  struct CodePage { DxfCodePage page; friend bool operator==(const CodePage&, const CodePage&) = default; };

  std::variant<Utf8, Ascii, CodePage> target;

  friend bool operator==(const DxfTextTarget&, const DxfTextTarget&) = default;
};

// Text that is either the input itself (nothing needed changing) or a new string.
class DecodedText {
 public:
  static DecodedText borrowed(std::string_view v) { DecodedText d; d.view_ = v; return d; }
  static DecodedText owned(std::string s) { DecodedText d; d.owned_ = std::move(s); d.is_owned_ = true; return d; }
  std::string_view view() const noexcept { return is_owned_ ? std::string_view(owned_) : view_; }
  bool is_owned() const noexcept { return is_owned_; }
  std::string into_string() && { return is_owned_ ? std::move(owned_) : std::string(view_); }

 private:
  std::string owned_;
  std::string_view view_;
  bool is_owned_ = false;
};

// A code-page name as found in files and given by users: trimmed, ASCII upper-cased, spaces and
// hyphens read as underscores ("ansi-1252", "Iso 8859-1", "DOS866", "ANSI_932", ...).
std::optional<DxfCodePage> lookup_code_page(std::string_view name);

// The writer's target for a name: Ascii for "ascii", for a UTF-8 name and for an unknown name.
DxfTextTarget parse_codepage_name(std::string_view name);

// Bytes of a page to UTF-8; bytes the page cannot decode become U+FFFD.
DecodedText decode_code_page_bytes(std::string_view bytes, const DxfCodePage& page);

// Nothing when the name is not a known code page.
std::optional<std::string> decode_with_code_page_name(std::string_view bytes, std::string_view name);

// Appends the character's bytes in the page and returns true, or appends nothing and returns false.
bool encode_char_in_code_page(char32_t c, const DxfCodePage& page, std::string& out);

// The character of a "\M+" escape: the digit after "M+" ("1" Shift_JIS, "2" Big5, "3" EUC-KR,
// "4" Johab, "5" GBK) and the 16-bit value of its four hexadecimal digits (lead byte high).
std::optional<char32_t> decode_mbcs_pair(char digit, std::uint16_t code);

std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail);

}  // namespace ovik::dxf
