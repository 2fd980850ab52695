#pragma once
// Text of drawings before AC1021: the code page a drawing names ($DWGCODEPAGE, the DWG header's
// code-page number), 8-bit text in it, the "\U+XXXX" and "\M+nXXXX" escapes every release may
// carry, and the characters symbol-table names may not hold. Shared by the DXF and DWG readers
// and writers. The byte tables and multi-byte converters are the ones of libs/dxf.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dravelin {

// Encodings known by their web-standard names ("windows-1252", "Shift_JIS", ...).
enum class StandardEncoding : std::uint8_t {
  Windows874, Windows1250, Windows1251, Windows1252, Windows1253, Windows1254, Windows1255,
  Windows1256, Windows1257, Windows1258, Iso8859_2, Iso8859_3, Iso8859_4, Iso8859_5, Iso8859_6,
  Iso8859_7, Iso8859_8, Iso8859_15, Ibm866, Macintosh,
  ShiftJis, Gbk, Big5, EucKr,
  Koi8R, Koi8U, Iso8859_10, Iso8859_13, Iso8859_14,
};

std::string_view standard_encoding_name(StandardEncoding e) noexcept;

// The encoding of 8-bit text. Where one is optional, none means UTF-8.
struct TextEncoding {
  struct Standard {
    StandardEncoding encoding;
    friend bool operator==(Standard, Standard) = default;
  };
  // An OEM (DOS) code page: 437, 850, 852, 855, 857, 860, 861, 863, 864, 865 or 869.
  struct DosCodePage {
    std::uint16_t number;
    friend bool operator==(DosCodePage, DosCodePage) = default;
  };
  // Korean Johab (Windows code page 1361).
  struct Johab {
    friend bool operator==(Johab, Johab) = default;
  };

  std::variant<Standard, DosCodePage, Johab> kind;

  friend bool operator==(const TextEncoding&, const TextEncoding&) = default;

  static TextEncoding standard(StandardEncoding e) { return TextEncoding{Standard{e}}; }
  static TextEncoding dos(std::uint16_t number) { return TextEncoding{DosCodePage{number}}; }
  static TextEncoding johab() { return TextEncoding{Johab{}}; }
};

// Names are compared after ASCII lower-casing. An unknown name gives 30 (ANSI_1252).
std::uint16_t code_page_index_from_name(std::string_view name);
// None for the UTF-8 names (utf8, utf-8, unicode) and for ascii; windows-1252 for an unknown name.
std::optional<TextEncoding> encoding_from_code_page_name(std::string_view name);
// The DWG header's code-page number: index 0 and every index above 44 are ANSI_1252, and the
// indices naming ASCII or UTF-8 give windows-1252 too.
TextEncoding encoding_of_code_page_index(std::uint16_t index);
// The name of a code-page index ("ANSI_1252" for 0 and above 44).
std::string_view code_page_name_of_index(std::uint16_t index) noexcept;

struct DecodedBytes {
  std::string text;       // UTF-8
  bool replaced = false;  // some byte had no character and became U+FFFD
};

struct EncodedText {
  std::string bytes;
  bool unmapped = false;  // some character had no byte and became '?'
};

// Standard encodings follow a leading byte-order mark (UTF-8, UTF-16LE, UTF-16BE) and drop it.
DecodedBytes decode_with_code_page(const TextEncoding& encoding, std::string_view bytes);
EncodedText encode_with_code_page(const TextEncoding& encoding, std::string_view text);

// "\U+XXXX" to its character; a high and low surrogate escape pair to one character. A malformed
// escape stays as it is; a surrogate escape without its partner is dropped.
std::string expand_unicode_escapes(std::string_view text);
// "\M+nXXXX" (n: 1 Shift_JIS, 2 Big5, 3 EUC-KR, 4 Johab, 5 GBK; XXXX the two bytes, high first)
// to its character; an escape that does not decode stays as it is.
std::string decode_mbcs_escapes(std::string_view text);
// Both, "\M+" first.
std::string decode_text_escapes(std::string_view text);

// The text in the encoding; each character the encoding cannot hold becomes "\U+XXXX" per UTF-16
// unit (upper-case digits), so that nothing is lost.
std::string encode_text_with_unicode_escapes(std::string_view text, const TextEncoding& encoding);

// The text without the characters symbol-table names may not contain: controls (below U+0020 and
// U+007F to U+009F) and " * , / : ; < = > ? \ ` |.
std::string strip_table_name_chars(std::string_view text);

}  // namespace dravelin
