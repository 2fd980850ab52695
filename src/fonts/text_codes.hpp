#pragma once
// The control codes of single-line text: %%c, %%d, %%p (diameter, degree, plus-minus), %%%,
// %%nnn (a character by its decimal code), %%u and %%o (underline and overline switches) and
// \U+XXXX (a character by its hexadecimal code); and the underlines and overlines they ask for.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fonts/stroke_font.hpp"

namespace ovik::fonts {

// One character after decoding, with the decoration switches as they stood at it.
struct DecodedChar {
  char32_t ch = 0;
  std::uint8_t underline = 0;
  std::uint8_t overline = 0;
  friend bool operator==(const DecodedChar&, const DecodedChar&) = default;
};

// One drawn character's extent along the baseline.
struct CharSpan {
  double start = 0.0;
  double end = 0.0;
  std::uint8_t underline = 0;
  std::uint8_t overline = 0;
};

// Never fails: an unknown or cut code stays as written. Malformed UTF-8 reads as U+FFFD.
std::vector<DecodedChar> decode_text_codes(std::string_view text);

// The underlines (y = -0.2·height), then the overlines (y = 1.2·height): one two-point line per
// run of consecutive spans with the flag set.
std::vector<Polyline> decoration_lines(std::span<const CharSpan> spans, double height);

// Underline and overline heights in units of the text height.
inline constexpr double kUnderlineY = -0.2;
inline constexpr double kOverlineY = 1.2;

}  // namespace ovik::fonts
