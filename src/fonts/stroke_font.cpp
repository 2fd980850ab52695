#include "fonts/stroke_font.hpp"

#include <algorithm>
#include <array>

#include "base/strings.hpp"
#include "fonts/faces.hpp"

namespace ovik::fonts {
namespace {

// The glyph table, sorted by character. Several characters share one stroke text (0, O and
// Cyrillic O; the Cyrillic letters that look like Latin ones).
constexpr StrokeGlyph kGlyphs[] = {
    {0x0020, 2.4, ""},
    {0x0021, 1, "0i0e 0d0c"},
    {0x0022, 2, "0i0g 2i2g"},
    {0x0023, 4, "1c1i 3c3i 0e4e 0g4g"},
    {0x0024, 4, "4h3i1i0h0g1f3f4e4d3c1c0d 2i2c"},
    {0x0025, 4, "0c4i 0i0h1h1i0i 3c3d4d4c3c"},
    {0x0026, 4, "4c1h1i2i3h0e0d1c2c4e"},
    {0x0027, 1, "0i0g"},
    {0x0028, 2, "2i1h0f0e1d2c"},
    {0x0029, 2, "0i1h2f2e1d0c"},
    {0x002A, 4, "2h2d 0g4e 0e4g"},
    {0x002B, 4, "2d2h 0f4f"},
    {0x002C, 1, "1d1c0b"},
    {0x002D, 4, "0f4f"},
    {0x002E, 1, "0c0d"},
    {0x002F, 4, "0c4i"},
    {0x0030, 4, "1c0d0h1i3i4h4d3c1c"},
    {0x0031, 4, "1h2i2c 1c3c"},
    {0x0032, 4, "0h1i3i4h4g0c4c"},
    {0x0033, 4, "0h1i3i4h4g3f2f 3f4e4d3c1c0d"},
    {0x0034, 4, "3c3i0e4e"},
    {0x0035, 4, "4i0i0f3f4e4d3c1c0d"},
    {0x0036, 4, "4h3i1i0h0d1c3c4d4e3f1f0e"},
    {0x0037, 4, "0i4i1c"},
    {0x0038, 4, "1f0g0h1i3i4h4g3f1f0e0d1c3c4d4e3f"},
    {0x0039, 4, "4f1f0g0h1i3i4h4d3c1c0d"},
    {0x003A, 1, "0c0d 0g0h"},
    {0x003B, 1, "1d1c0b 1g1h"},
    {0x003C, 4, "4h0f4d"},
    {0x003D, 4, "0e4e 0g4g"},
    {0x003E, 4, "0h4f0d"},
    {0x003F, 4, "0h1i3i4h4g2f2e 2d2c"},
    {0x0040, 4, "3e3g1g1e3e4f4h3i1i0h0d1c4c"},
    {0x0041, 4, "0c2i4c 1f3f"},
    {0x0042, 4, "0c0i3i4h4g3f0f 3f4e4d3c0c"},
    {0x0043, 4, "4h3i1i0h0d1c3c4d"},
    {0x0044, 4, "0c0i3i4h4d3c0c"},
    {0x0045, 4, "4i0i0c4c 0f3f"},
    {0x0046, 4, "4i0i0c 0f3f"},
    {0x0047, 4, "4h3i1i0h0d1c3c4d4f2f"},
    {0x0048, 4, "0c0i 4c4i 0f4f"},
    {0x0049, 2, "0i2i 1i1c 0c2c"},
    {0x004A, 4, "4i4d3c1c0d0e"},
    {0x004B, 4, "0c0i 4i0e 1f4c"},
    {0x004C, 4, "0i0c4c"},
    {0x004D, 4, "0c0i2f4i4c"},
    {0x004E, 4, "0c0i4c4i"},
    {0x004F, 4, "1c0d0h1i3i4h4d3c1c"},
    {0x0050, 4, "0c0i3i4h4g3f0f"},
    {0x0051, 4, "1c0d0h1i3i4h4d3c1c 2e4b"},
    {0x0052, 4, "0c0i3i4h4g3f0f 2f4c"},
    {0x0053, 4, "4h3i1i0h0g1f3f4e4d3c1c0d"},
    {0x0054, 4, "0i4i 2i2c"},
    {0x0055, 4, "0i0d1c3c4d4i"},
    {0x0056, 4, "0i2c4i"},
    {0x0057, 4, "0i1c2f3c4i"},
    {0x0058, 4, "0i4c 0c4i"},
    {0x0059, 4, "0i2f4i 2f2c"},
    {0x005A, 4, "0i4i0c4c"},
    {0x005B, 2, "2i0i0c2c"},
    {0x005C, 4, "0i4c"},
    {0x005D, 2, "0i2i2c0c"},
    {0x005E, 4, "0g2i4g"},
    {0x005F, 4, "0b4b"},
    {0x0060, 1, "0i1h"},
    {0x0061, 4, "4g4c 4f3g1g0f0d1c3c4d"},
    {0x0062, 4, "0i0c 0d1c3c4d4f3g1g0f"},
    {0x0063, 4, "4f3g1g0f0d1c3c4d"},
    {0x0064, 4, "4i4c 4d3c1c0d0f1g3g4f"},
    {0x0065, 4, "0e4e4f3g1g0f0d1c3c4d"},
    {0x0066, 3, "3i2i1h1c 0g3g"},
    {0x0067, 4, "4g4b3a1a0b 4f3g1g0f0d1c3c4d"},
    {0x0068, 4, "0i0c 0f1g3g4f4c"},
    {0x0069, 1, "0c0g 0h0i"},
    {0x006A, 2, "2g2b1a0a 2h2i"},
    {0x006B, 4, "0i0c 3g0d 1e3c"},
    {0x006C, 2, "1i1d2c"},
    {0x006D, 4, "0c0g 0f1g2f2c 2f3g4f4c"},
    {0x006E, 4, "0c0g 0f1g3g4f4c"},
    {0x006F, 4, "1c0d0f1g3g4f4d3c1c"},
    {0x0070, 4, "0g0a 0f1g3g4f4d3c1c0d"},
    {0x0071, 4, "4g4a 4f3g1g0f0d1c3c4d"},
    {0x0072, 3, "0c0g 0e2g3g"},
    {0x0073, 4, "4f3g1g0f1e3e4d3c1c0d"},
    {0x0074, 3, "1i1d2c3c 0g3g"},
    {0x0075, 4, "0g0d1c3c4d 4g4c"},
    {0x0076, 4, "0g2c4g"},
    {0x0077, 4, "0g1c2f3c4g"},
    {0x0078, 4, "0g4c 0c4g"},
    {0x0079, 4, "0g2c 4g1a0a"},
    {0x007A, 4, "0g4g0c4c"},
    {0x007B, 2, "2i1h1g0f1e1d2c"},
    {0x007C, 1, "0i0a"},
    {0x007D, 2, "0i1h1g2f1e1d0c"},
    {0x007E, 4, "0g1h3f4g"},
    {0x00AB, 4, "2i0f2c 4i2f4c"},
    {0x00B0, 2, "1i0h1g2h1i"},
    {0x00B1, 4, "2e2i 0g4g 0d4d"},
    {0x00BB, 4, "0i2f0c 2i4f2c"},
    {0x00C0, 4, "0c2i4c 1f3f 1k3j"},
    {0x00C1, 4, "0c2i4c 1f3f 1j3k"},
    {0x00C2, 4, "0c2i4c 1f3f 0j2k4j"},
    {0x00C3, 4, "0c2i4c 1f3f 0j1k3j4k"},
    {0x00C4, 4, "0c2i4c 1f3f 1j1k 3j3k"},
    {0x00C5, 4, "0c2i4c 1f3f 2j1k2l3k2j"},
    {0x00C7, 4, "4h3i1i0h0d1c3c4d 2c3b2a1a"},
    {0x00C8, 4, "4i0i0c4c 0f3f 1k3j"},
    {0x00C9, 4, "4i0i0c4c 0f3f 1j3k"},
    {0x00CA, 4, "4i0i0c4c 0f3f 0j2k4j"},
    {0x00CB, 4, "4i0i0c4c 0f3f 1j1k 3j3k"},
    {0x00CC, 2, "0i2i 1i1c 0c2c 0k2j"},
    {0x00CD, 2, "0i2i 1i1c 0c2c 0j2k"},
    {0x00CE, 2, "0i2i 1i1c 0c2c 0j1k2j"},
    {0x00CF, 2, "0i2i 1i1c 0c2c 0j0k 2j2k"},
    {0x00D1, 4, "0c0i4c4i 0j1k3j4k"},
    {0x00D2, 4, "1c0d0h1i3i4h4d3c1c 1k3j"},
    {0x00D3, 4, "1c0d0h1i3i4h4d3c1c 1j3k"},
    {0x00D4, 4, "1c0d0h1i3i4h4d3c1c 0j2k4j"},
    {0x00D5, 4, "1c0d0h1i3i4h4d3c1c 0j1k3j4k"},
    {0x00D6, 4, "1c0d0h1i3i4h4d3c1c 1j1k 3j3k"},
    {0x00D8, 4, "1c0d0h1i3i4h4d3c1c 0c4i"},
    {0x00D9, 4, "0i0d1c3c4d4i 1k3j"},
    {0x00DA, 4, "0i0d1c3c4d4i 1j3k"},
    {0x00DB, 4, "0i0d1c3c4d4i 0j2k4j"},
    {0x00DC, 4, "0i0d1c3c4d4i 1j1k 3j3k"},
    {0x00DD, 4, "0i2f4i 2f2c 1j3k"},
    {0x00E0, 4, "4g4c 4f3g1g0f0d1c3c4d 1i3h"},
    {0x00E1, 4, "4g4c 4f3g1g0f0d1c3c4d 1h3i"},
    {0x00E2, 4, "4g4c 4f3g1g0f0d1c3c4d 0h2i4h"},
    {0x00E3, 4, "4g4c 4f3g1g0f0d1c3c4d 0h1i3h4i"},
    {0x00E4, 4, "4g4c 4f3g1g0f0d1c3c4d 1h1i 3h3i"},
    {0x00E5, 4, "4g4c 4f3g1g0f0d1c3c4d 2h1i2j3i2h"},
    {0x00E7, 4, "4f3g1g0f0d1c3c4d 2c3b2a1a"},
    {0x00E8, 4, "0e4e4f3g1g0f0d1c3c4d 1i3h"},
    {0x00E9, 4, "0e4e4f3g1g0f0d1c3c4d 1h3i"},
    {0x00EA, 4, "0e4e4f3g1g0f0d1c3c4d 0h2i4h"},
    {0x00EB, 4, "0e4e4f3g1g0f0d1c3c4d 1h1i 3h3i"},
    {0x00EC, 1, "0c0g 0i1h"},
    {0x00ED, 1, "0c0g 0h1i"},
    {0x00EE, 1, "0c0g 0h0i1h"},
    {0x00EF, 1, "0c0g 0h0i 1h1i"},
    {0x00F1, 4, "0c0g 0f1g3g4f4c 0h1i3h4i"},
    {0x00F2, 4, "1c0d0f1g3g4f4d3c1c 1i3h"},
    {0x00F3, 4, "1c0d0f1g3g4f4d3c1c 1h3i"},
    {0x00F4, 4, "1c0d0f1g3g4f4d3c1c 0h2i4h"},
    {0x00F5, 4, "1c0d0f1g3g4f4d3c1c 0h1i3h4i"},
    {0x00F6, 4, "1c0d0f1g3g4f4d3c1c 1h1i 3h3i"},
    {0x00F8, 4, "1c0d0h1i3i4h4d3c1c 0c4i"},
    {0x00F9, 4, "0g0d1c3c4d 4g4c 1i3h"},
    {0x00FA, 4, "0g0d1c3c4d 4g4c 1h3i"},
    {0x00FB, 4, "0g0d1c3c4d 4g4c 0h2i4h"},
    {0x00FC, 4, "0g0d1c3c4d 4g4c 1h1i 3h3i"},
    {0x00FD, 4, "0g2c 4g1a0a 1h3i"},
    {0x00FF, 4, "0g2c 4g1a0a 1h1i 3h3i"},
    {0x0178, 4, "0i2f4i 2f2c 1j1k 3j3k"},
    {0x0401, 4, "4i0i0c4c 0f3f 1j1k 3j3k"},
    {0x0410, 4, "0c2i4c 1f3f"},
    {0x0411, 4, "0c0i4i 0f3f4e4d3c0c"},
    {0x0412, 4, "0c0i3i4h4g3f0f 3f4e4d3c0c"},
    {0x0413, 4, "0c0i4i"},
    {0x0414, 4, "1i3i 1i1c 3i3c 1c3c 1c0b 3c4b"},
    {0x0415, 4, "4i0i0c4c 0f3f"},
    {0x0416, 4, "0i2f4c 0c2f4i 2i2c"},
    {0x0417, 4, "0h1i3i4h4g3f1f 3f4e4d3c1c0d"},
    {0x0418, 4, "0c0i 4c4i 0c4i"},
    {0x0419, 4, "0c0i 4c4i 0c4i 1k2j3k"},
    {0x041A, 4, "0c0i 4i0e 1f4c"},
    {0x041B, 4, "0i4i 1i0c 4i4c"},
    {0x041C, 4, "0c0i2f4i4c"},
    {0x041D, 4, "0c0i 4c4i 0f4f"},
    {0x041E, 4, "1c0d0h1i3i4h4d3c1c"},
    {0x041F, 4, "0c0i4i4c"},
    {0x0420, 4, "0c0i3i4h4g3f0f"},
    {0x0421, 4, "4h3i1i0h0d1c3c4d"},
    {0x0422, 4, "0i4i 2i2c"},
    {0x0423, 4, "0i2e4i 2e0b"},
    {0x0424, 4, "2i2c 2d1e0f1g2h3g4f3e2d"},
    {0x0425, 4, "0i4c 0c4i"},
    {0x0426, 4, "0c0i 4c4i 0c4c 4c4a"},
    {0x0427, 4, "0i0e3e 3i3c"},
    {0x0428, 4, "0c0i 2c2i 4c4i 0c4c"},
    {0x0429, 4, "0c0i 2c2i 4c4i 0c4c 4c4a"},
    {0x042A, 4, "0c0i2i 0f2f3e3d2c0c"},
    {0x042B, 4, "0c0i 0f2f3e3d2c0c 4c4i"},
    {0x042C, 3, "0c0i 0f2f3e3d2c0c"},
    {0x042D, 4, "0h1i3i4h4d3c1c0d 1f4f"},
    {0x042E, 5, "0c0i 0e1e 3c2d1e2f3g4f5e4d3c"},
    {0x042F, 4, "4c4i 4i1i0h0g1f4f 2f0c"},
    {0x0430, 4, "4g4c 4f3g1g0f0d1c3c4d"},
    {0x0431, 4, "0e0i2i 1c0d0f1g3g4f4d3c1c"},
    {0x0432, 4, "0c0g 0g3g4f3e0e 3e4d3c0c"},
    {0x0433, 3, "0c0g 0g3g"},
    {0x0434, 3, "1g2g 1g1c 2g2c 1c2c 1c0b 2c3b"},
    {0x0435, 4, "0e4e4f3g1g0f0d1c3c4d"},
    {0x0436, 4, "0g2e4c 0c2e4g 2g2c"},
    {0x0437, 4, "0f1g3g4f3e2e 3e4d3c1c0d"},
    {0x0438, 4, "0c0g 4c4g 0c4g"},
    {0x0439, 4, "0c0g 4c4g 0c4g 1i2h3i"},
    {0x043A, 4, "0c0g 4g0e 1d4c"},
    {0x043B, 4, "0g4g 1g0c 4g4c"},
    {0x043C, 4, "0c0g2e4g4c"},
    {0x043D, 4, "0c0g 4c4g 0e4e"},
    {0x043E, 4, "1c0d0f1g3g4f4d3c1c"},
    {0x043F, 4, "0c0g4g4c"},
    {0x0440, 4, "0g0a 0f1g3g4f4d3c1c0d"},
    {0x0441, 4, "4f3g1g0f0d1c3c4d"},
    {0x0442, 4, "0g4g 2g2c"},
    {0x0443, 4, "0g2c 4g2c 2c0a"},
    {0x0444, 4, "2i2a 1c0d0f1g3g4f4d3c1c"},
    {0x0445, 4, "0g4c 0c4g"},
    {0x0446, 4, "0c0g 4c4g 0c4c 4c4a"},
    {0x0447, 4, "0g0e4e 4g4c"},
    {0x0448, 4, "0c0g 2c2g 4c4g 0c4c"},
    {0x0449, 4, "0c0g 2c2g 4c4g 0c4c 4c4a"},
    {0x044A, 4, "0c0g2g 0e2e3d2c0c"},
    {0x044B, 4, "0c0g 0e2e3d2c0c 4c4g"},
    {0x044C, 3, "0c0g 0e2e3d2c0c"},
    {0x044D, 4, "0f1g3g4f4d3c1c0d 1e3e"},
    {0x044E, 5, "0c0g 0e1e 3c2d1e2f3g4f5e4d3c"},
    {0x044F, 4, "4c4g 4g3g2f2e3d4d 2e0c"},
    {0x0451, 4, "0e4e4f3g1g0f0d1c3c4d 1h1i 3h3i"},
    {0x2013, 4, "0f4f"},
    {0x2014, 5, "0f5f"},
    {0x201C, 3, "0i0h 2i2h"},
    {0x201D, 3, "0i0h 2i2h"},
    {0x201E, 3, "0b0c 2b2c"},
    {0x2022, 2, "1d0e1f2e1d 0e2e 1d1f"},
    {0x2026, 4, "0c0d 2c2d 4c4d"},
    {0x2116, 5, "0c0i3c3i 4g5g5i4i4g 4f5f"},
    {0x2190, 4, "0f4f 1g0f1e"},
    {0x2192, 4, "0f4f 3g4f3e"},
    {0x2300, 4, "1c0d0h1i3i4h4d3c1c 0c4i"},
};

constexpr bool table_sorted() {
  for (std::size_t i = 1; i < std::size(kGlyphs); ++i)
    if (kGlyphs[i - 1].code >= kGlyphs[i].code) return false;
  return true;
}
static_assert(table_sorted(), "the glyph table is searched by halving");
static_assert(std::size(kGlyphs) == 232);

}  // namespace

bool is_zero_width(char32_t c) noexcept {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
         c == 0x061C || c == 0xFEFF;
}

bool is_text_whitespace(char32_t c) noexcept { return base::is_unicode_space(c); }

bool is_east_asian_wide(char32_t c) noexcept {
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kWide[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                                    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                                    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (const Range& r : kWide)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}

const StrokeGlyph* stroke_glyph(char32_t c) noexcept {
  const auto* end = std::end(kGlyphs);
  const auto* it = std::lower_bound(std::begin(kGlyphs), end, c,
                                    [](const StrokeGlyph& g, char32_t code) { return g.code < code; });
  return it != end && it->code == c ? it : nullptr;
}

std::span<const StrokeGlyph> stroke_glyph_table() noexcept { return kGlyphs; }

std::vector<std::vector<GridPoint>> parse_stroke_text(std::string_view strokes) {
  std::vector<std::vector<GridPoint>> out;
  std::size_t pos = 0;
  while (pos <= strokes.size()) {
    std::size_t blank = strokes.find(' ', pos);
    if (blank == std::string_view::npos) blank = strokes.size();
    const std::string_view group = strokes.substr(pos, blank - pos);
    pos = blank + 1;
    if (group.empty()) continue;
    std::vector<GridPoint>& line = out.emplace_back();
    for (std::size_t i = 0; i + 1 < group.size(); i += 2) {
      const auto x = static_cast<unsigned char>(group[i]);
      const auto y = static_cast<unsigned char>(group[i + 1]);
      if (x > 47 && y > 96) line.push_back({int(x) - '0', int(y) - 'a' - 2});
    }
  }
  return out;
}

void emit_stroke_glyph(std::vector<Polyline>& out, std::string_view strokes, double pen_x, double unit,
                       double width_factor, double shear) {
  // Read in place (the rules of parse_stroke_text): runs draw many glyphs, and a parse into
  // vectors per glyph would cost more than the drawing.
  std::size_t pos = 0;
  while (pos <= strokes.size()) {
    std::size_t blank = strokes.find(' ', pos);
    if (blank == std::string_view::npos) blank = strokes.size();
    const std::string_view group = strokes.substr(pos, blank - pos);
    pos = blank + 1;
    if (group.empty()) continue;
    Polyline& pl = out.emplace_back();
    pl.reserve(std::max<std::size_t>(group.size() / 2, 2));
    for (std::size_t i = 0; i + 1 < group.size(); i += 2) {
      const auto gx = static_cast<unsigned char>(group[i]);
      const auto gy = static_cast<unsigned char>(group[i + 1]);
      if (gx <= 47 || gy <= 96) continue;
      const double y = (int(gy) - 'a' - 2) * unit;
      pl.push_back({pen_x + (int(gx) - '0') * unit * width_factor + shear * y, y});
    }
    // A lone point would draw nothing: a short tick makes it visible.
    if (pl.size() == 1) pl.push_back({pl[0].x + 0.2 * unit, pl[0].y});
  }
}

double stroke_advance_units(char32_t c) noexcept {
  if (const StrokeGlyph* g = stroke_glyph(c)) return (g->width + kStrokeSpacingUnits) / 6.0;
  if (is_text_whitespace(c)) return 2.0 / 3.0;
  return kMissingGlyphAdvance;
}

double stroke_char_advance(char32_t c, double height, double width_factor) {
  if (is_zero_width(c)) return 0.0;
  if (const StrokeGlyph* g = stroke_glyph(c)) return (g->width + kStrokeSpacingUnits) / 6.0 * height * width_factor;
  if (!is_text_whitespace(c)) {
    if (const auto glyph = fallback_glyph(c)) {
      const double d = is_east_asian_wide(c) ? 1000.0 : glyph->cap_height;
      return width_factor * height / d * glyph->advance;
    }
    return kMissingGlyphAdvance * height * width_factor;
  }
  return 2.0 / 3.0 * height * width_factor;
}

void missing_glyph_box(std::vector<Polyline>& out, double pen_x, double height, double cell_unit) {
  const double x1 = pen_x + 4.0 * cell_unit;
  out.push_back({{pen_x, 0.0}, {x1, 0.0}, {x1, height}, {pen_x, height}, {pen_x, 0.0}});
}

}  // namespace ovik::fonts
