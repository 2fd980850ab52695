#pragma once
// Installed outline fonts as the text paths see them: a font file shared by reference count, a
// face of it, and one glyph's flattened outline at 1000 units per em.
//
// This build carries no font file reader and no system font catalogue: `find_system_font`
// answers none and `fallback_glyph` nothing, so every text is drawn in the built-in stroke font.
// The types are here so that glyph runs and display lists already carry what outline glyphs need.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::fonts {

// The bytes of one font file (a single font or a collection).
struct FontFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};

struct FontFace {
  std::shared_ptr<const FontFile> file;
  std::uint32_t index = 0;
  friend bool operator==(const FontFace&, const FontFace&) = default;
};

// One glyph of one face, flattened, in 1/1000 em, y up, origin on the baseline. Contours are
// closed.
struct GlyphOutline {
  std::vector<std::vector<geom::Vec2>> contours;
  std::uint64_t point_count = 0;
  double advance = 0.0;     // 1/1000 em
  double cap_height = 1.0;  // 1/1000 em
  std::shared_ptr<const FontFile> file;
  std::uint32_t face_index = 0;
  std::uint32_t glyph_id = 0;
  bool has_glyph = false;
};

// The installed face a font name answers to. None in this build.
std::optional<FontFace> find_system_font(std::string_view name);
// The glyph the fallback fonts give a character a font lacks. None in this build.
std::shared_ptr<const GlyphOutline> fallback_glyph(char32_t c);
// Descender depth over cap height of a face, when it lies strictly between 0 and 2.
std::optional<double> face_descent_ratio(const FontFace& face);

}  // namespace ovik::fonts
