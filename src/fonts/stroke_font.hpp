#pragma once
// The built-in stroke font "Ovik Stroke": a single-stroke vector font that needs no file. It is
// the font of the default text style and the last resort of every text path. Glyphs are drawn
// on an integer grid of six units to the cap height (x 0 to 5, y -2 to 9, baseline at 0), so
// that the cap height equals the text height.
//
// Also here: the character classes every text path shares (zero-width, white space, East Asian
// wide).

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::fonts {

using geom::Vec2;
using Polyline = std::vector<Vec2>;

// Formatting marks that take no room and draw nothing.
bool is_zero_width(char32_t c) noexcept;
// The Unicode White_Space characters.
bool is_text_whitespace(char32_t c) noexcept;
// Characters whose face glyphs are scaled to the em square rather than the cap height.
bool is_east_asian_wide(char32_t c) noexcept;

// One glyph of the stroke font. `width` is the advance in grid units before the 1.6 units of
// spacing; `strokes` are polylines separated by blanks, two characters a point: a digit for x
// and a lower-case letter for y ("a" is -2, "c" the baseline, "i" the cap height).
struct StrokeGlyph {
  char32_t code = 0;
  double width = 0.0;
  std::string_view strokes;
};

// The glyph of a character; null for every character the font does not cover.
const StrokeGlyph* stroke_glyph(char32_t c) noexcept;
// Every glyph, in character order.
std::span<const StrokeGlyph> stroke_glyph_table() noexcept;

struct GridPoint {
  int x = 0, y = 0;
  friend bool operator==(GridPoint, GridPoint) = default;
};
// The polylines of a stroke text in grid units. Every non-empty blank-separated group gives one
// polyline (empty when none of its pairs is a point); malformed pairs are skipped.
std::vector<std::vector<GridPoint>> parse_stroke_text(std::string_view strokes);

// Appends one glyph's polylines in text coordinates: x = pen + gx·unit·w + shear·gy·unit,
// y = gy·unit. A one-point polyline becomes a short tick of 0.2 units; an empty one is kept
// empty. `shear` is the tangent of the oblique angle, already clamped.
void emit_stroke_glyph(std::vector<Polyline>& out, std::string_view strokes, double pen_x, double unit,
                       double width_factor, double shear);

// The advance of one character in the stroke font in drawing units, spacing included: 0 for a
// zero-width character, (width + 1.6) / 6 of the height for a glyph, the fallback glyph's
// advance for a character an installed font has, 2/3 for white space, else the advance of
// the missing-glyph box. All times the width factor.
double stroke_char_advance(char32_t c, double height, double width_factor);
// The same in units of the height, without fallback faces and width factor (a zero-width
// character counts as a box here).
double stroke_advance_units(char32_t c) noexcept;

// Appends the box drawn for a character no font has: four cell units wide, one height high,
// standing on the baseline at the pen. It is not sheared.
void missing_glyph_box(std::vector<Polyline>& out, double pen_x, double height, double cell_unit);

// Spacing after every glyph, in grid units.
inline constexpr double kStrokeSpacingUnits = 1.6;
// The advance of a missing-glyph box in units of the height: (4 + 1.6) / 6.
inline constexpr double kMissingGlyphAdvance = 0.9333333333333332;

}  // namespace ovik::fonts
