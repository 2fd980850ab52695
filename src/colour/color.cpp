#include "colour/color.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/strings.hpp"

namespace ovik::colour {
namespace {

std::array<Rgb, 256> build_palette() {
  std::array<Rgb, 256> p{};
  p[0] = {0, 0, 0};
  const Rgb named[9] = {{255, 0, 0},   {255, 255, 0},   {0, 255, 0},   {0, 255, 255},  {0, 0, 255},
                        {255, 0, 255}, {255, 255, 255}, {65, 65, 65}, {128, 128, 128}};
  for (int k = 1; k <= 9; ++k) p[k] = named[k - 1];

  // Entries 10..249: 24 hues around the colour wheel, ten shades each. Even shades are the
  // full hue, odd shades the hue washed halfway to white; each pair is darker than the last.
  constexpr double kBrightness[5] = {255.0, 204.0, 153.0, 127.0, 76.0};
  for (int k = 10; k <= 249; ++k) {
    const int i = k - 10;
    const int h = i / 10;
    const int q = h / 4;
    const double s = (h % 4) * 0.25;
    double c[3] = {0, 0, 0};
    switch (q) {
      case 0: c[0] = 1; c[1] = s; c[2] = 0; break;
      case 1: c[0] = 1 - s; c[1] = 1; c[2] = 0; break;
      case 2: c[0] = 0; c[1] = 1; c[2] = s; break;
      case 3: c[0] = 0; c[1] = 1 - s; c[2] = 1; break;
      case 4: c[0] = s; c[1] = 0; c[2] = 1; break;
      default: c[0] = 1; c[1] = 0; c[2] = 1 - s; break;
    }
    if (i % 2 == 1)
      for (double& x : c) x = x * 0.5 + 0.5;
    const double bright = kBrightness[(i % 10) / 2];
    std::uint8_t ch[3];
    for (int j = 0; j < 3; ++j)
      ch[j] = static_cast<std::uint8_t>(std::clamp(std::floor(c[j] * bright), 0.0, 255.0));
    p[k] = {ch[0], ch[1], ch[2]};
  }

  const std::uint8_t greys[6] = {51, 80, 105, 130, 190, 255};
  for (int k = 250; k <= 255; ++k) p[k] = {greys[k - 250], greys[k - 250], greys[k - 250]};
  return p;
}

bool all_ascii_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads a run of ASCII digits (already checked) into T; none when the value does not fit.
template <class T>
std::optional<T> read_decimal(std::string_view digits) {
  T v{};
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

std::optional<Color> named_color(std::string_view s) {
  if (s == "bylayer") return ByLayer{};
  if (s == "byblock") return ByBlock{};
  if (s == "red") return Index{1};
  if (s == "yellow") return Index{2};
  if (s == "green") return Index{3};
  if (s == "cyan") return Index{4};
  if (s == "blue") return Index{5};
  if (s == "magenta") return Index{6};
  // "black" deliberately gives white's number 7, not 0 or 250.
  if (s == "white" || s == "black") return Index{7};
  return std::nullopt;
}

Rgb direct_rgb(const Color& c, Rgb fallback) {
  if (const auto* i = std::get_if<Index>(&c)) return palette_rgb(i->value);
  if (const auto* t = std::get_if<True>(&c)) return t->rgb;
  return fallback;
}

}  // namespace

const std::array<Rgb, 256>& color_palette() {
  static const std::array<Rgb, 256> palette = build_palette();
  return palette;
}

Rgb palette_rgb(std::uint8_t n) { return color_palette()[n]; }

std::uint8_t nearest_palette_index(Rgb rgb) {
  const auto& p = color_palette();
  int best = 1;
  int best_d = -1;
  for (int k = 1; k <= 255; ++k) {
    const int dr = int(p[k].r) - rgb.r, dg = int(p[k].g) - rgb.g, db = int(p[k].b) - rgb.b;
    const int d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best = k;
      best_d = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::uint16_t color_number(const Color& c) {
  struct V {
    std::uint16_t operator()(ByLayer) const { return 256; }
    std::uint16_t operator()(ByBlock) const { return 0; }
    std::uint16_t operator()(Index i) const { return i.value; }
    std::uint16_t operator()(True t) const { return nearest_palette_index(t.rgb); }
  };
  return std::visit(V{}, c);
}

Color color_from_number(std::uint16_t n) {
  if (n == 0) return ByBlock{};
  if (n <= 255) return Index{static_cast<std::uint8_t>(n)};
  return ByLayer{};
}

Rgb resolve_color_rgb(const Color& c, const Color& layer_color, const Color& block_color) {
  const Rgb white = palette_rgb(7);
  if (std::holds_alternative<ByLayer>(c)) return direct_rgb(layer_color, white);
  if (std::holds_alternative<ByBlock>(c)) return direct_rgb(block_color, white);
  return direct_rgb(c, white);
}

std::optional<std::uint8_t> parse_color_byte(std::string_view text) {
  if (!all_ascii_digits(text)) return std::nullopt;
  return read_decimal<std::uint8_t>(text);
}

std::optional<Rgb> parse_hex_color(std::string_view text) {
  std::string_view s = base::trim(text);
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6 || !std::all_of(s.begin(), s.end(), is_hex_digit)) return std::nullopt;
  std::uint8_t ch[3];
  for (int j = 0; j < 3; ++j) std::from_chars(s.data() + 2 * j, s.data() + 2 * j + 2, ch[j], 16);
  return Rgb{ch[0], ch[1], ch[2]};
}

std::string format_rgb_hex(Rgb rgb) { return fmt::format("#{:02x}{:02x}{:02x}", rgb.r, rgb.g, rgb.b); }

std::optional<Color> parse_color(std::string_view text) {
  const std::string s = base::to_ascii_lower(base::trim(text));
  if (auto named = named_color(s)) return named;

  if (s.size() >= 6 && s.starts_with("color ")) {
    const auto n = parse_color_byte(base::trim(std::string_view(s).substr(6)));
    if (!n || *n == 0) return std::nullopt;
    return Index{*n};
  }

  if (all_ascii_digits(s)) {
    // Numbers too long for 16 bits fall through to the r,g,b form, which rejects them too.
    if (const auto n = read_decimal<std::uint16_t>(s)) {
      if (*n <= 256) return color_from_number(*n);
      return std::nullopt;
    }
  }

  if (s.starts_with('#')) {
    if (const auto rgb = parse_hex_color(s)) return True{*rgb};
    return std::nullopt;
  }

  const auto pieces = base::split(s, ',');
  if (pieces.size() != 3) return std::nullopt;
  std::uint8_t ch[3];
  for (int j = 0; j < 3; ++j) {
    const auto v = parse_color_byte(base::trim(pieces[j]));
    if (!v) return std::nullopt;
    ch[j] = *v;
  }
  return True{Rgb{ch[0], ch[1], ch[2]}};
}

std::string color_name(const Color& c) {
  static constexpr const char* kNames[8] = {"", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
  struct V {
    std::string operator()(ByLayer) const { return "ByLayer"; }
    std::string operator()(ByBlock) const { return "ByBlock"; }
    std::string operator()(Index i) const {
      if (i.value >= 1 && i.value <= 7) return kNames[i.value];
      return fmt::format("Color {}", i.value);
    }
    std::string operator()(True t) const { return fmt::format("{},{},{}", t.rgb.r, t.rgb.g, t.rgb.b); }
  };
  return std::visit(V{}, c);
}

}  // namespace ovik::colour
