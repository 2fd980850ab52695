#pragma once
// Multiline text laid out: contents with MTEXT inline codes turned into placed geometry. Words
// are wrapped into lines, lines stacked with the line spacing, aligned by the attachment point
// and rotated about the insertion point. Contents with tabs or paragraph codes, and texts with
// columns, go through the paragraph layout (indents, spaces before and after, alignment, tab
// stops, column flow).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fonts/glyph_run.hpp"
#include "fonts/mtext_runs.hpp"

namespace ovik::fonts {

struct MtextColumns {
  std::vector<double> heights;  // per column, the last for columns beyond; empty: default_height
  std::uint64_t count = 0;      // when not dynamic; 0 counts as 1, at most 1000
  double gutter = 0.0;
  double default_height = 0.0;
  std::uint8_t dynamic = 0;   // as many columns as the text needs
  std::uint8_t reversed = 0;  // column 0 rightmost
};

struct TextLayoutOptions {
  ResolvedFont font;
  std::optional<MtextColumns> columns;
  Vec2 insertion;
  double height = 1.0;
  double wrap_width = 0.0;  // 0: no wrapping
  double rotation = 0.0;    // radians
  double line_spacing_factor = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  // 0: each line spaced by its own tallest format; otherwise by the base height.
  std::uint8_t line_spacing_style = 0;
  // 1 top left ... 9 bottom right.
  std::uint8_t attachment = 1;
};

// A stretch of the layout in drawing coordinates with the colour its inline codes gave it.
struct TextPiece {
  GlyphRun run;
  RunColor colour;
};

struct LayoutBox {
  Vec2 min, max;
};

struct TextLayout {
  std::vector<Polyline> paths;  // each piece's strokes, then its fill contours
  std::vector<TextPiece> pieces;
  std::vector<LayoutBox> boxes;  // the frame, or one box per column
  std::vector<std::string> line_texts;
  LayoutBox bounds;              // the frame; +inf/-inf corners when none is finite
  std::uint8_t truncated = 0;    // the point budget ran out
};

inline constexpr std::uint64_t kLayoutPointBudget = 8'000'000;
inline constexpr std::uint64_t kMaxMtextColumns = 1000;

// Columns, a TAB, or a paragraph code ("\p").
bool needs_paragraph_layout(std::string_view contents, const TextLayoutOptions& options);
// Never fails; the result may be empty.
TextLayout layout_text(std::string_view contents, const TextLayoutOptions& options);
// The paragraph layout; `contents` already has its "\U+" and "\M+" escapes decoded.
TextLayout layout_mtext_paragraphs(std::string_view contents, const TextLayoutOptions& options,
                                   const RunFormat& base);

}  // namespace ovik::fonts
