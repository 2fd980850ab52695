#pragma once
// Single-line text in drawing coordinates: Aligned and Fit text stretched between its two
// points, the alignment point found, and the run moved, mirrored (backwards, upside down) and
// rotated into place with the box of its full cell (descender to cap height).

#include <optional>
#include <string_view>
#include <utility>

#include "doc/kinds/text.hpp"
#include "fonts/glyph_run.hpp"
#include "fonts/style_font.hpp"

namespace ovik::fonts {

using doc::HAlign;
using doc::VAlign;

struct SingleLineTextParams {
  std::optional<Vec2> alignPt;
  Vec2 insert;
  double height = 1.0;
  double rotation = 0.0;  // radians
  double widthFactor = 1.0;
  double oblique = 0.0;  // radians
  bool backwards = false;
  bool upsideDown = false;
  VAlign valign = VAlign::Baseline;
  HAlign halign = HAlign::Left;
};

struct PlacedText {
  GlyphRun run;
  Vec2 box_min, box_max;
};

// The offset that, added to the run's text coordinates, puts the alignment point at the origin.
Vec2 alignment_offset(const ResolvedFont& font, const GlyphRun& run, double height, HAlign halign, VAlign valign);
// Aligned text gets the height and Fit text the width factor that make it span its two points,
// and both the direction of the points as rotation; other records come back unchanged.
SingleLineTextParams fit_aligned_text(const ResolvedFont& font, std::string_view text, const SingleLineTextParams& p);
// The drawing point where the text's baseline starts.
Vec2 text_origin_point(const ResolvedFont& font, std::string_view text, const SingleLineTextParams& p);
PlacedText place_single_line_text(const ResolvedFont& font, std::string_view text, const SingleLineTextParams& p);

}  // namespace ovik::fonts
