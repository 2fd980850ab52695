#pragma once
// Text in the display list: the text style and font of a text entity, its placement, and the
// items of a glyph run (strokes; outline glyphs filled or outlined by TEXTFILL, with a glyph
// record for each filled glyph in plot builds).

#include <string_view>
#include <utility>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/text.hpp"
#include "doc/tables.hpp"
#include "fonts/glyph_run.hpp"
#include "fonts/placement.hpp"
#include "fonts/style_font.hpp"
#include "fonts/text_layout.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

// A copy of the drawing's style of that name (ASCII case ignored), else the default style
// ("Standard" in the built-in stroke font).
doc::TextStyle text_style_by_name(const doc::Drawing& drawing, std::string_view name);

// The text's style font and placement record: alignment points, height, rotation, width factor
// and oblique from the text, backwards and upside down from its style.
std::pair<fonts::ResolvedFont, fonts::SingleLineTextParams> single_line_text_params(const doc::Drawing& drawing,
                                                                                     const doc::Text& text);
// The text placed in drawing coordinates. `contents` is what is drawn (the text's value, or an
// attribute definition's tag).
fonts::PlacedText place_text_entity(const doc::Drawing& drawing, const doc::Text& text, std::string_view contents);
// A copy whose rotation and height (Aligned) or width factor (Fit) span its two points.
doc::Text fit_text_entity(const doc::Drawing& drawing, const doc::Text& text, std::string_view contents);

// The items of a run already in drawing coordinates: strokes of 2 points or more with the
// width; fills only when the build's fills are on and TEXTFILL is not 0 (else their contours
// are stroked).
void render_glyph_run(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                      const ColorWord& colour, float width_mm, const fonts::GlyphRun& run);

// Places and draws one single-line text (a text entity, or an attribute definition's tag). An
// annotative text is drawn at its stored size, with a warning in the list.
void draw_single_line_text(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                           const doc::Entity& entity, const doc::Text& text, std::string_view contents,
                           const ColorWord& colour, float width_mm);

// The layout record of a multiline text: its style's font, width factor and oblique; its own
// insertion, height, width, rotation, line spacing, attachment and columns.
fonts::TextLayoutOptions mtext_layout_options(const doc::Drawing& drawing, const doc::MText& mtext);

// A multiline text laid out in its own frame: insertion point at the origin, no rotation. The
// bounds are the frame's box in that frame.
fonts::TextLayout layout_mtext_entity(const doc::Drawing& drawing, const doc::MText& mtext);

// The pieces of a layout, each in its own inline colour (an index or a true colour) or else in
// the caller's colour, moved by the transform the caller gives (rotation about the origin, then
// the offset).
void render_text_layout(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                        const ColorWord& colour, float width_mm, const fonts::TextLayout& layout,
                        double rotation = 0.0, Vec2 offset = {});

// Lays out and draws one multiline text. An annotative text is drawn at its stored size, with
// a warning in the list.
void draw_mtext_entity(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                       const doc::Entity& entity, const doc::MText& mtext, const ColorWord& colour, float width_mm);

// The warning of a list that drew annotative texts as stored.
inline constexpr std::string_view kAnnotativeTextWarning =
    "annotative texts are drawn at their stored size: annotation scales are not applied in this build";

}  // namespace ovik::render
