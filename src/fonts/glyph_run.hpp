#pragma once
// A stretch of text as drawable geometry: stroke polylines (stroke font, boxes, underlines),
// filled outlines of face glyphs, and for every face glyph a `PlacedGlyph` that ties its fill to
// the font, so that writers able to embed fonts can write it as text. Runs are built in text
// coordinates (pen from x = 0, baseline on y = 0) and moved into place by the operations here.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fonts/faces.hpp"
#include "fonts/stroke_font.hpp"

namespace ovik::fonts {

struct PlacedGlyph {
  std::shared_ptr<const FontFile> font;
  std::uint32_t face_index = 0;
  std::size_t fill_index = 0;  // into the run's fills
  Vec2 origin;
  // The linear map from the em square (1 em = 1) to drawing units: columns (a, b) and (c, d).
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0;
  char32_t character = 0;
  std::uint16_t glyph_id = 0;
};

struct GlyphRun {
  std::vector<Polyline> strokes;
  // One shape per face glyph; the contours of a shape are filled together.
  std::vector<std::vector<Polyline>> fills;
  std::vector<PlacedGlyph> glyphs;
  double advance = 0.0;
};

// None when the outline lacks the glyph, its id does not fit 16 bits, it has no font file, or
// the em size (scale × 1000) is not finite and above 0.
std::optional<PlacedGlyph> place_glyph(const GlyphOutline& outline, char32_t c, Vec2 origin, double scale,
                                       double width_factor, double shear);
// Appends a face glyph's contours (already placed) as one fill, with its placed glyph; empty
// contours are kept only when a glyph refers to them.
void add_face_glyph(GlyphRun& run, std::vector<Polyline> contours, std::optional<PlacedGlyph> glyph);
// Appends strokes, fills and glyphs (fill indexes shifted); the destination's advance stays.
void append_glyph_run(GlyphRun& dst, const GlyphRun& src);
void translate_glyph_run(GlyphRun& run, Vec2 offset);
// p becomes origin + R(angle)(p + offset), glyph matrices turn with it; the advance stays.
void rotate_glyph_run(GlyphRun& run, Vec2 offset, Vec2 origin, double angle);
// Lowest and highest y over stroke and fill points (finite values only); (+inf, -inf) when
// there are none.
std::pair<double, double> glyph_run_vertical_extent(const GlyphRun& run);

}  // namespace ovik::fonts
