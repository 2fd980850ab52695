#pragma once
// One line of text as a `GlyphRun` in text coordinates, in the font a style resolved to, and
// the width of a text without its geometry.
//
// Heights and width factors that are not finite or not above 0 count as 1; the oblique angle
// shears by its tangent, clamped to [-10, 10] (0 when not finite). A run adds at most
// 8,000,000 points of geometry; once they are spent the pen still advances but nothing more is
// drawn.
//
// This build has no text shaper: text holding right-to-left or Thai characters is laid out
// character by character, left to right.

#include <cstdint>
#include <optional>
#include <string_view>

#include "fonts/glyph_run.hpp"
#include "fonts/style_font.hpp"

namespace ovik::fonts {

inline constexpr std::uint64_t kRunPointBudget = 8'000'000;

// Direction: 0 left to right, 1 right to left, 2 from the text. `point_budget` is the most
// points of geometry the run adds.
GlyphRun stroke_text_run(std::string_view text, double height, double width_factor, double oblique,
                         int direction = 0, std::uint64_t point_budget = kRunPointBudget);
// None when the face cannot be read as a font (always, in this build: there is no font reader).
std::optional<GlyphRun> face_text_run(const FontFace& face, std::string_view text, double height,
                                      double width_factor, double oblique, int direction = 0);
// The run in a resolved font; a face that cannot be read gives way to the stroke font.
GlyphRun text_run_for_font(const ResolvedFont& font, std::string_view text, double height, double width_factor,
                           double oblique, int direction = 0);

// The width in the stroke font: the sum of the characters' advances less the spacing after the
// last glyph. Height and width factor are taken as given (a height of 0 gives 0); never below 0.
double measure_text_width(std::string_view text, double height, double width_factor);
std::optional<double> measure_face_text_width(const FontFace& face, std::string_view text, double height,
                                              double width_factor);
double text_width_for_font(const ResolvedFont& font, std::string_view text, double height, double width_factor);
// What a word space adds between two words: for the stroke font the space's own advance plus
// the spacing that measuring removed after the preceding word.
double space_width(const ResolvedFont& font, double height, double width_factor);

// Height and width factor: finite and above 0, else 1.
double sanitize_text_height(double h) noexcept;
double sanitize_width_factor(double w) noexcept;
// tan(oblique) clamped to [-10, 10]; 0 when it is not finite.
double oblique_shear(double oblique) noexcept;

}  // namespace ovik::fonts
