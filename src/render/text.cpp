#include "render/text.hpp"

#include <cmath>
#include <limits>

#include "colour/color.hpp"
#include "doc/header.hpp"

namespace ovik::render {
namespace {

bool text_fill_on(const DisplayListBuilder& b, const doc::Drawing& d) {
  if (!b.settings.show_fills) return false;
  const doc::HeaderValue* v = doc::header_var(d.header, "TEXTFILL");
  if (!v) return true;
  const std::optional<std::int64_t> n = doc::header_value_as_int(*v);
  return !n || *n != 0;
}

void stroke_lines(DisplayListBuilder& b, const RenderFrame& frame, const ColorWord& colour, float width_mm,
                  const std::vector<fonts::Polyline>& lines) {
  for (const fonts::Polyline& pl : lines)
    if (pl.size() > 1) push_stroke(b, frame, pl, colour, width_mm);
}

// The record of a glyph whose fill became the list's last item.
GlyphRecord glyph_record(const DisplayList& list, const RenderFrame& frame, const fonts::PlacedGlyph& g) {
  const DisplayItem& item = list.items.back();
  GlyphRecord r;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  r.bounds_min = {kInf, kInf};
  r.bounds_max = {-kInf, -kInf};
  for (std::uint32_t i = 0; i < item.count; ++i) {
    const Vec2 p = list.fill_points[item.first + i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    r.bounds_min = {std::min(r.bounds_min.x, p.x), std::min(r.bounds_min.y, p.y)};
    r.bounds_max = {std::max(r.bounds_max.x, p.x), std::max(r.bounds_max.y, p.y)};
  }
  r.face = g.font;
  r.face_index = g.face_index;
  r.glyph_id = g.glyph_id;
  r.cluster = g.fill_index;
  r.origin = frame.transform.apply(g.origin);
  // Glyph space is thousandths of the em; the entity's transform is part of the map.
  const Vec2 c1 = frame.transform.apply_vector({g.a / 1000.0, g.b / 1000.0});
  const Vec2 c2 = frame.transform.apply_vector({g.c / 1000.0, g.d / 1000.0});
  r.matrix[0] = c1.x;
  r.matrix[1] = c1.y;
  r.matrix[2] = c2.x;
  r.matrix[3] = c2.y;
  // The character the glyph stands for; writers keep records whose flags are set.
  r.layout_value = static_cast<std::uint32_t>(g.character);
  r.layout_flags = 1;
  r.item = static_cast<std::uint32_t>(list.items.size() - 1);
  r.point_count = item.count;
  return r;
}

// The colour of a piece: its own index or true colour, else the caller's.
ColorWord piece_colour(const fonts::RunColor& c, const ColorWord& fallback) {
  ColorWord w = fallback;
  if (c.kind == fonts::RunColor::True) {
    w.red = static_cast<std::uint8_t>(c.rgb >> 16);
    w.green = static_cast<std::uint8_t>(c.rgb >> 8);
    w.blue = static_cast<std::uint8_t>(c.rgb);
    w.index = 0;
    w.foreground = false;
  } else if (c.kind == fonts::RunColor::Index && c.index >= 1 && c.index <= 255) {
    const colour::Rgb rgb = colour::palette_rgb(static_cast<std::uint8_t>(c.index));
    w.red = rgb.r;
    w.green = rgb.g;
    w.blue = rgb.b;
    w.index = static_cast<std::uint8_t>(c.index);
    w.foreground = c.index == 7;
  }
  return w;
}

}  // namespace

doc::TextStyle text_style_by_name(const doc::Drawing& drawing, std::string_view name) {
  if (const doc::TextStyle* s = doc::find_text_style(drawing.text_styles, name)) return *s;
  return doc::TextStyle{};
}

std::pair<fonts::ResolvedFont, fonts::SingleLineTextParams> single_line_text_params(const doc::Drawing& drawing,
                                                                                     const doc::Text& text) {
  const doc::TextStyle style = text_style_by_name(drawing, text.style);
  fonts::SingleLineTextParams p;
  if (text.alignPt) p.alignPt = text.alignPt->xy();
  p.insert = text.insert.xy();
  p.height = text.height;
  p.rotation = text.rotation;
  p.widthFactor = text.widthFactor;
  p.oblique = text.oblique;
  // The text's own mirroring when the file gave it one, else its style's.
  p.backwards = text.generation ? (*text.generation & 2) != 0 : style.backwards;
  p.upsideDown = text.generation ? (*text.generation & 4) != 0 : style.upsideDown;
  p.halign = text.halign;
  p.valign = text.valign;
  return {fonts::resolve_style_font(style.font, style.bigFont, style.vertical), p};
}

fonts::PlacedText place_text_entity(const doc::Drawing& drawing, const doc::Text& text, std::string_view contents) {
  const auto [font, params] = single_line_text_params(drawing, text);
  return fonts::place_single_line_text(font, contents, params);
}

doc::Text fit_text_entity(const doc::Drawing& drawing, const doc::Text& text, std::string_view contents) {
  const auto [font, params] = single_line_text_params(drawing, text);
  const fonts::SingleLineTextParams fitted = fonts::fit_aligned_text(font, contents, params);
  doc::Text out = text;
  out.rotation = fitted.rotation;
  out.height = fitted.height;
  out.widthFactor = fitted.widthFactor;
  return out;
}

void render_glyph_run(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                      const ColorWord& colour, float width_mm, const fonts::GlyphRun& run) {
  stroke_lines(b, frame, colour, width_mm, run.strokes);
  if (run.fills.empty()) return;
  if (!text_fill_on(b, drawing)) {
    for (const auto& shape : run.fills) stroke_lines(b, frame, colour, width_mm, shape);
    return;
  }
  // Fills and glyphs are walked in step: glyph i names the fill it draws.
  std::size_t gi = 0;
  for (std::size_t fi = 0; fi < run.fills.size(); ++fi) {
    while (gi < run.glyphs.size() && run.glyphs[gi].fill_index < fi) ++gi;
    const fonts::PlacedGlyph* glyph = gi < run.glyphs.size() && run.glyphs[gi].fill_index == fi ? &run.glyphs[gi] : nullptr;
    const std::size_t before = b.list.items.size();
    push_fill(b, frame, run.fills[fi], colour);
    if (glyph && b.plotting && b.list.items.size() > before && b.list.items.size() - 1 <= 0xFFFFFFFFu)
      b.list.glyphs.push_back(glyph_record(b.list, frame, *glyph));
  }
}

fonts::TextLayoutOptions mtext_layout_options(const doc::Drawing& drawing, const doc::MText& mtext) {
  const doc::TextStyle style = text_style_by_name(drawing, mtext.style);
  fonts::TextLayoutOptions o;
  o.font = fonts::resolve_style_font(style.font, style.bigFont, style.vertical);
  o.insertion = mtext.insert.xy();
  o.height = mtext.height;
  o.wrap_width = mtext.width;
  o.rotation = mtext.rotation;
  o.line_spacing_factor = mtext.lineSpacing;
  o.line_spacing_style = mtext.lineSpacingExact ? 1 : 0;
  o.attachment = mtext.attach;
  o.width_factor = style.widthFactor;
  o.oblique = style.oblique;
  if (mtext.columns) {
    const doc::MTextColumns& c = *mtext.columns;
    fonts::MtextColumns cols;
    cols.heights = c.heights;
    cols.count = c.count;
    cols.gutter = c.gutter;
    cols.default_height = c.height;
    cols.dynamic = c.type == doc::MTextColumnType::Dynamic ? 1 : 0;
    cols.reversed = c.flowReversed ? 1 : 0;
    o.columns = std::move(cols);
  }
  return o;
}

fonts::TextLayout layout_mtext_entity(const doc::Drawing& drawing, const doc::MText& mtext) {
  fonts::TextLayoutOptions o = mtext_layout_options(drawing, mtext);
  o.insertion = {0.0, 0.0};
  o.rotation = 0.0;
  return fonts::layout_text(mtext.contents, o);
}

void render_text_layout(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                        const ColorWord& colour, float width_mm, const fonts::TextLayout& layout, double rotation,
                        Vec2 offset) {
  if (layout.truncated) b.list.truncated = true;
  const bool moved = rotation != 0.0 || offset.x != 0.0 || offset.y != 0.0;
  for (const fonts::TextPiece& piece : layout.pieces) {
    const ColorWord word = piece_colour(piece.colour, colour);
    if (!moved) {
      render_glyph_run(b, frame, drawing, word, width_mm, piece.run);
      continue;
    }
    fonts::GlyphRun run = piece.run;
    fonts::rotate_glyph_run(run, {0.0, 0.0}, offset, rotation);
    render_glyph_run(b, frame, drawing, word, width_mm, run);
  }
}

void draw_mtext_entity(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                       const doc::Entity& entity, const doc::MText& mtext, const ColorWord& colour, float width_mm) {
  if (!entity.common.annoScales().empty() || text_style_by_name(drawing, mtext.style).annotative)
    b.add_warning(kAnnotativeTextWarning);
  const fonts::TextLayout layout = layout_mtext_entity(drawing, mtext);
  const double rotation = std::isfinite(mtext.rotation) ? mtext.rotation : 0.0;
  render_text_layout(b, frame, drawing, colour, width_mm, layout, rotation, mtext.insert.xy());
}

void draw_single_line_text(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing,
                           const doc::Entity& entity, const doc::Text& text, std::string_view contents,
                           const ColorWord& colour, float width_mm) {
  if (!entity.common.annoScales().empty() || text_style_by_name(drawing, text.style).annotative)
    b.add_warning(kAnnotativeTextWarning);
  const fonts::PlacedText placed = place_text_entity(drawing, text, contents);
  render_glyph_run(b, frame, drawing, colour, width_mm, placed.run);
}

}  // namespace ovik::render
