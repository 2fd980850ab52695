#pragma once
// DXF colour numbers and 32-bit colour words of the codec's colour values.

#include <array>
#include <cstdint>

#include "dravelin/src/entities/values.hpp"

namespace dravelin {

struct PaletteRgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(PaletteRgb, PaletteRgb) = default;
};

// The standard 256-entry colour-index table of DXF colour numbers 0 to 255.
const std::array<PaletteRgb, 256>& dxf_color_palette();

// The entry 1..255 nearest by squared distance; the lower number wins a tie.
std::uint8_t nearest_color_index(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// 256 by layer, 257 none, 0 by block, the index, or the nearest palette entry of a true colour.
std::int16_t color_to_index(const CadColor& color);

// The colour method in the top byte: 0xC0 by layer, 0xC8 none, 0xC1 by block, 0xC3 + index,
// 0xC2 + RGB; read as a signed number.
std::int32_t color_word(const CadColor& color);

}  // namespace dravelin
