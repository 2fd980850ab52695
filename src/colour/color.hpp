#pragma once
// The colour of entities, layers and settings: ByLayer, ByBlock, a palette index or a true
// colour, with the 256-entry palette, colour numbers and the text forms users type and see.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ovik::colour {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

struct ByLayer { friend constexpr bool operator==(ByLayer, ByLayer) = default; };
struct ByBlock { friend constexpr bool operator==(ByBlock, ByBlock) = default; };
struct Index {
  std::uint8_t value = 0;
  friend constexpr bool operator==(Index, Index) = default;
};
struct True {
  Rgb rgb;
  friend constexpr bool operator==(True, True) = default;
};

// The alternative order is the variant index of the serialized form.
using Color = std::variant<ByLayer, ByBlock, Index, True>;

// The palette, indexed by colour number. Built once on first use (any thread may trigger it)
// and read-only afterwards.
const std::array<Rgb, 256>& color_palette();

// Entry n of the palette.
Rgb palette_rgb(std::uint8_t n);

// The palette entry 1..255 nearest to `rgb` (squared distance; the lower number wins a tie).
// Entry 0 is never chosen.
std::uint8_t nearest_palette_index(Rgb rgb);

// Colour numbers: 0 is ByBlock, 1..255 an index, 256 ByLayer. A true colour gives its nearest
// palette entry.
std::uint16_t color_number(const Color& c);
// 0 → ByBlock, 1..255 → Index, 256 and above → ByLayer.
Color color_from_number(std::uint16_t n);

// The red, green and blue a colour shows: ByLayer takes the layer colour, ByBlock the block
// colour, one level only; a layer or block colour that is itself ByLayer/ByBlock gives white.
Rgb resolve_color_rgb(const Color& c, const Color& layer_color, const Color& block_color);

// Reads what a user types: a name ("ByLayer", "red", ...), a colour number, "color N",
// "#rrggbb" or "r,g,b". Case-insensitive (ASCII), white space around is ignored.
std::optional<Color> parse_color(std::string_view text);

// The text form: "ByLayer", "ByBlock", "Red" ... "White", "Color N", or "r,g,b". Everything but
// Index 0 reads back through parse_color to the same colour.
std::string color_name(const Color& c);

// "rrggbb" with or without a leading "#", hexadecimal digits in either case.
std::optional<Rgb> parse_hex_color(std::string_view text);
// "#rrggbb" in lower case.
std::string format_rgb_hex(Rgb rgb);

// A decimal 0..255 made only of ASCII digits (leading zeros allowed, no sign, no spaces).
std::optional<std::uint8_t> parse_color_byte(std::string_view text);

}  // namespace ovik::colour
