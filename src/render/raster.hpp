#pragma once
// Painting a display list into pixels: the background, then every item in list order, with
// anti-aliasing. The result is premultiplied 8-bit RGBA, top row first.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/display_list.hpp"

namespace ovik::render {

// Widest and tallest picture the rasteriser makes.
inline constexpr std::uint32_t kMaxRasterSide = 16384;

struct RasterView {
  double cx = 0.0, cy = 0.0;  // centre in drawing units
  double scale = 1.0;         // pixels per drawing unit
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const RasterView&, const RasterView&) = default;
};

struct RasterStyle {
  float base_width = 1.0f;     // pixels
  float px_per_mm = 0.0f;      // 0: every stroke at the base width
  std::uint8_t background[3] = {255, 255, 255};
  bool antialias = true;
};

struct Pixmap {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // premultiplied, width × height × 4
};

// None when a side is outside 1 to 16384 pixels or the pixels cannot be allocated.
std::optional<Pixmap> rasterize_display_list(const DisplayList& list, const RasterView& view, const RasterStyle& style);

// The item's colour as painted: colour 7 is white on a dark background and black on a light
// one; screening below 100 % pulls each channel toward 128.
std::array<std::uint8_t, 3> raster_item_colour(const DisplayItem& item, const std::uint8_t background[3]);

// Straight RGBA to premultiplied; none when the sizes do not match the bytes.
std::optional<Pixmap> rgba_to_pixmap(const std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t height);

}  // namespace ovik::render
