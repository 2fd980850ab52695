#pragma once
// The bidirectional text services the multiline layout needs: a paragraph's direction, the
// embedding levels of a line, and the visual order of items by their levels. The Unicode
// Bidirectional Algorithm itself comes from ICU.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ovik::fonts {

// 0 left to right, 1 right to left, 2 no strong character (isolates are passed over).
std::uint8_t base_direction(std::string_view text);
// One level per character of the text, for a paragraph direction 0, 1, or 2 (from the text).
// All 0 when the algorithm cannot run.
std::vector<std::uint8_t> bidi_levels(std::string_view text, std::uint8_t direction);
// Entry v is the index of the item shown at visual position v (rule L2; levels above 126
// count as 0).
std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& levels);
// The text holds a character of class R, AL, RLE, RLI or RLO.
bool has_right_to_left(std::string_view text);

}  // namespace ovik::fonts
