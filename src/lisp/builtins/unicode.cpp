#include "lisp/builtins/unicode.hpp"

#include <locale.h>
#include <wctype.h>

#include "base/strings.hpp"

namespace ovik::lisp::builtins {

namespace {

// The C library's tables in a UTF-8 locale, made once; the process locale is left alone.
locale_t utf8_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

char32_t simple_upper(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
  const locale_t l = utf8_locale();
  return l ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l)) : c;
}

char32_t simple_lower(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
  const locale_t l = utf8_locale();
  return l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l)) : c;
}

// The unconditional multi-character upper-case mappings in common use.
std::u32string_view special_upper(char32_t c) {
  switch (c) {
    case 0x00DF: return U"SS";
    case 0x0149: return U"\u02BCN";
    case 0x01F0: return U"J\u030C";
    case 0x0390: return U"\u0399\u0308\u0301";
    case 0x03B0: return U"\u03A5\u0308\u0301";
    case 0x0587: return U"\u0535\u0552";
    case 0x1E9E: return U"\u1E9E";
    case 0xFB00: return U"FF";
    case 0xFB01: return U"FI";
    case 0xFB02: return U"FL";
    case 0xFB03: return U"FFI";
    case 0xFB04: return U"FFL";
    case 0xFB05: return U"ST";
    case 0xFB06: return U"ST";
    default: return {};
  }
}

std::u32string decode(std::string_view s) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(base::decode_utf8(s, pos));
  return out;
}

}  // namespace

std::string unicode_upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : decode(text)) {
    const std::u32string_view special = special_upper(c);
    if (!special.empty()) {
      for (char32_t s : special) base::append_utf8(out, s);
    } else {
      base::append_utf8(out, simple_upper(c));
    }
  }
  return out;
}

std::string unicode_lower(std::string_view text) {
  const std::u32string chars = decode(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == 0x03A3) {
      // A capital sigma ending a word (a letter before it, none after) becomes the final form.
      const bool after_letter = i > 0 && is_alphabetic(chars[i - 1]);
      const bool before_letter = i + 1 < chars.size() && is_alphabetic(chars[i + 1]);
      base::append_utf8(out, after_letter && !before_letter ? 0x03C2 : 0x03C3);
    } else if (c == 0x0130) {
      base::append_utf8(out, U'i');
      base::append_utf8(out, 0x0307);
    } else {
      base::append_utf8(out, simple_lower(c));
    }
  }
  return out;
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  if (c < 0xAA) return false;
  const locale_t l = utf8_locale();
  return l && iswalpha_l(static_cast<wint_t>(c), l) && !is_numeric(c);
}

bool is_numeric(char32_t c) {
  if (c < 0xB2) return false;
  // Superscripts, vulgar fractions, number forms, enclosed and other numbers of the common
  // blocks, and the decimal digits of the scripts the C library classes as digits.
  if (c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0xBC && c <= 0xBE)) return true;
  if ((c >= 0x2070 && c <= 0x2079 && c != 0x2071 && c != 0x2072 && c != 0x2073) || (c >= 0x2080 && c <= 0x2089)) {
    return true;
  }
  if (c >= 0x2150 && c <= 0x2189) return true;
  if (c >= 0x2460 && c <= 0x249B) return true;
  if (c >= 0x24EA && c <= 0x24FF) return true;
  if (c >= 0x2776 && c <= 0x2793) return true;
  if (c >= 0x3007 && c <= 0x3007) return true;
  if (c >= 0x3021 && c <= 0x3029) return true;
  if (c >= 0xFF10 && c <= 0xFF19) return true;
  const char32_t digit_starts[] = {0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
                                   0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090,
                                   0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40,
                                   0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xAA50, 0xABF0};
  for (char32_t s : digit_starts) {
    if (c >= s && c < s + 10) return true;
  }
  return false;
}

}  // namespace ovik::lisp::builtins
