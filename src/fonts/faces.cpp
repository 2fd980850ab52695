#include "fonts/faces.hpp"

namespace ovik::fonts {

// No system font catalogue is part of this build: no name answers to an installed face.
std::optional<FontFace> find_system_font(std::string_view) { return std::nullopt; }

std::shared_ptr<const GlyphOutline> fallback_glyph(char32_t) { return nullptr; }

// Without a font reader no face can be read, and an unread face has no ratio.
std::optional<double> face_descent_ratio(const FontFace&) { return std::nullopt; }

}  // namespace ovik::fonts
