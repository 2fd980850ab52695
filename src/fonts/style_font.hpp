#pragma once
// Which font a text style's text is drawn in: an installed outline face, a pair of SHX fonts,
// or the built-in stroke font. FONTALT names the replacement of a font that is missing.
//
// This build has neither installed fonts nor SHX fonts: `find_system_font` and `load_shx_font`
// answer none, so every style resolves to the stroke font. The order of attempts is kept whole,
// so that the readers slot in without changing a caller.
//
// Also here: the file names of Windows core fonts that stand for common open font families.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "fonts/faces.hpp"

namespace ovik::fonts {

// A parsed SHX font with its glyph cache (built by the SHX reader).
struct LoadedShxFont;

// A style's SHX main font and big font, either possibly absent.
struct ShxFontPair {
  std::shared_ptr<const LoadedShxFont> main;
  std::shared_ptr<const LoadedShxFont> big;
  std::string big_font_name;
  bool vertical = false;
  friend bool operator==(const ShxFontPair&, const ShxFontPair&) = default;
};

// No font: the text is drawn in the built-in stroke font.
struct StrokeFont {
  friend bool operator==(StrokeFont, StrokeFont) = default;
};

using ResolvedFont = std::variant<StrokeFont, FontFace, ShxFontPair>;

// "Ovik Stroke" or its older name "Tessaron Stroke", trimmed, ASCII case ignored.
bool is_builtin_stroke_font_name(std::string_view name) noexcept;
// The SHX font of a name from the SHX search path. None in this build.
std::shared_ptr<const LoadedShxFont> load_shx_font(std::string_view name);

// The style's font as an outline face; else as SHX (then FONTALT's font as SHX, with the style's
// big font, then FONTALT's big font); else FONTALT's font as an outline face; else the stroke
// font. A style naming no font or the stroke font never takes FONTALT's font. Never fails.
ResolvedFont resolve_style_font(std::string_view font, std::string_view big_font, bool vertical);

// A row of the substitute table: a family (the start of a normalised file stem) and its
// regular, bold, italic and bold italic core font files.
struct FontFileSubstitute {
  std::string_view family;
  std::string_view regular, bold, italic, bold_italic;
};
// The row a font file name belongs to and the rest of its normalised stem (the style part).
std::optional<std::pair<const FontFileSubstitute*, std::string>> open_font_family_file(std::string_view name);
// The Windows core font file that substitutes a font file ("LiberationSans-Bold.ttf" →
// "arialbd.ttf"); none for other families, for narrow and condensed styles and for names with
// a further dot.
std::optional<std::string> style_font_for_file(std::string_view name);

}  // namespace ovik::fonts
