#include "dravelin/src/io/dxf/writer/colors.hpp"

#include <algorithm>
#include <cmath>

namespace dravelin {
namespace {

std::array<PaletteRgb, 256> build_palette() {
  std::array<PaletteRgb, 256> p{};
  const PaletteRgb named[9] = {{255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},  {0, 0, 255},
                               {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int k = 1; k <= 9; ++k) p[k] = named[k - 1];
  // 10..249: 24 hues 15 degrees apart, ten shades each: the hue at five brightnesses, each
  // followed by the same hue washed halfway to white.
  constexpr double kBrightness[5] = {255.0, 204.0, 153.0, 127.0, 76.0};
  for (int k = 10; k <= 249; ++k) {
    const int i = k - 10;
    const int hue = i / 10;
    const double s = (hue % 4) * 0.25;
    double c[3] = {0, 0, 0};
    switch (hue / 4) {
      case 0: c[0] = 1; c[1] = s; c[2] = 0; break;
      case 1: c[0] = 1 - s; c[1] = 1; c[2] = 0; break;
      case 2: c[0] = 0; c[1] = 1; c[2] = s; break;
      case 3: c[0] = 0; c[1] = 1 - s; c[2] = 1; break;
      case 4: c[0] = s; c[1] = 0; c[2] = 1; break;
      default: c[0] = 1; c[1] = 0; c[2] = 1 - s; break;
    }
    if (i % 2 == 1) {
      for (double& x : c) x = x * 0.5 + 0.5;
    }
    const double bright = kBrightness[(i % 10) / 2];
    std::uint8_t ch[3];
    for (int j = 0; j < 3; ++j) ch[j] = static_cast<std::uint8_t>(std::clamp(std::floor(c[j] * bright), 0.0, 255.0));
    p[k] = {ch[0], ch[1], ch[2]};
  }
  const std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
  for (int k = 250; k <= 255; ++k) p[k] = {greys[k - 250], greys[k - 250], greys[k - 250]};
  return p;
}

}  // namespace

const std::array<PaletteRgb, 256>& dxf_color_palette() {
  static const std::array<PaletteRgb, 256> palette = build_palette();
  return palette;
}

std::uint8_t nearest_color_index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto& p = dxf_color_palette();
  int best = 1;
  long best_d = -1;
  for (int k = 1; k <= 255; ++k) {
    const long dr = long{p[k].r} - r, dg = long{p[k].g} - g, db = long{p[k].b} - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best = k;
      best_d = d;
      if (d == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::int16_t color_to_index(const CadColor& color) {
  if (const auto n = dxf_color_number(color)) return *n;
  return nearest_color_index(color.bytes[0], color.bytes[1], color.bytes[2]);
}

std::int32_t color_word(const CadColor& color) {
  std::uint32_t w = 0;
  switch (color.kind) {
    case CadColor::Kind::ByLayer: w = 0xC0000000u; break;
    case CadColor::Kind::ByEntity: w = 0xC8000000u; break;
    case CadColor::Kind::ByBlock: w = 0xC1000000u; break;
    case CadColor::Kind::Index: w = 0xC3000000u + color.bytes[0]; break;
    case CadColor::Kind::Rgb:
      w = 0xC2000000u + (std::uint32_t{color.bytes[0]} << 16) + (std::uint32_t{color.bytes[1]} << 8) + color.bytes[2];
      break;
  }
  return static_cast<std::int32_t>(w);
}

}  // namespace dravelin
