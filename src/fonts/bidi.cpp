#include "fonts/bidi.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "base/strings.hpp"

namespace ovik::fonts {

std::uint8_t base_direction(std::string_view text) {
  unsigned depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    switch (u_charDirection(static_cast<UChar32>(base::decode_utf8(text, i)))) {
      case U_LEFT_TO_RIGHT:
        if (depth == 0) return 0;
        break;
      case U_RIGHT_TO_LEFT: case U_RIGHT_TO_LEFT_ARABIC:
        if (depth == 0) return 1;
        break;
      case U_LEFT_TO_RIGHT_ISOLATE: case U_RIGHT_TO_LEFT_ISOLATE: case U_FIRST_STRONG_ISOLATE:
        if (depth < ~0u) ++depth;
        break;
      case U_POP_DIRECTIONAL_ISOLATE:
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return 2;
}

bool has_right_to_left(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    switch (u_charDirection(static_cast<UChar32>(base::decode_utf8(text, i)))) {
      case U_RIGHT_TO_LEFT: case U_RIGHT_TO_LEFT_ARABIC: case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_RIGHT_TO_LEFT_ISOLATE: case U_RIGHT_TO_LEFT_OVERRIDE:
        return true;
      default: break;
    }
  }
  return false;
}

std::vector<std::uint8_t> bidi_levels(std::string_view text, std::uint8_t direction) {
  icu::UnicodeString u;
  std::vector<int32_t> first_unit;  // per character, its first UTF-16 unit
  for (std::size_t i = 0; i < text.size();) {
    first_unit.push_back(u.length());
    u.append(static_cast<UChar32>(base::decode_utf8(text, i)));
  }
  std::vector<std::uint8_t> out(first_unit.size(), 0);
  if (u.isEmpty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(u.length(), 0, &status), &ubidi_close);
  if (U_FAILURE(status) || !bidi) return out;
  const UBiDiLevel para = direction == 0 ? 0 : direction == 1 ? 1 : UBIDI_DEFAULT_LTR;
  ubidi_setPara(bidi.get(), u.getBuffer(), u.length(), para, nullptr, &status);
  if (U_FAILURE(status)) return out;
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
  if (U_FAILURE(status) || !levels) return out;
  for (std::size_t c = 0; c < first_unit.size(); ++c)
    if (first_unit[c] < u.length()) out[c] = levels[first_unit[c]];
  return out;
}

std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& levels) {
  std::vector<std::uint8_t> lv = levels;
  for (std::uint8_t& l : lv)
    if (l > 126) l = 0;
  std::vector<std::size_t> order(lv.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (lv.empty()) return order;
  const std::uint8_t highest = *std::ranges::max_element(lv);
  std::uint8_t lowest_odd = 255;
  for (std::uint8_t l : lv)
    if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
  if (lowest_odd == 255) return order;
  for (int level = highest; level >= lowest_odd; --level) {
    for (std::size_t i = 0; i < lv.size();) {
      if (lv[order[i]] < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < lv.size() && lv[order[j]] >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

}  // namespace ovik::fonts
