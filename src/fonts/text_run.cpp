#include "fonts/text_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/text_codes.hpp"

namespace ovik::fonts {
namespace {

// The point budget of one run. A stroke that does not fit what is left is not drawn and costs
// nothing, so a later, smaller one may still be drawn.
struct Budget {
  std::uint64_t left;
  bool take(std::uint64_t n) {
    if (n > left) return false;
    left -= n;
    return true;
  }
};

std::uint64_t points_from(const std::vector<Polyline>& lines, std::size_t first) {
  std::uint64_t n = 0;
  for (std::size_t i = first; i < lines.size(); ++i) n += lines[i].size();
  return n;
}

// Appends what was emitted into `lines` from `first` on, or drops it when the budget is spent.
void keep_if_budget(std::vector<Polyline>& lines, std::size_t first, Budget& budget) {
  if (!budget.take(points_from(lines, first))) lines.resize(first);
}

}  // namespace

double sanitize_text_height(double h) noexcept { return std::isfinite(h) && h > 0.0 ? h : 1.0; }
double sanitize_width_factor(double w) noexcept { return std::isfinite(w) && w > 0.0 ? w : 1.0; }
double oblique_shear(double oblique) noexcept {
  const double t = std::tan(oblique);
  return std::isfinite(t) ? std::clamp(t, -10.0, 10.0) : 0.0;
}

GlyphRun stroke_text_run(std::string_view text, double height, double width_factor, double oblique, int,
                         std::uint64_t point_budget) {
  const double h = sanitize_text_height(height);
  const double w = sanitize_width_factor(width_factor);
  const double s = oblique_shear(oblique);
  const double unit = h / 6.0;
  const double spacing = kStrokeSpacingUnits * unit * w;

  GlyphRun run;
  Budget budget{point_budget};
  double pen = 0.0, trailing = spacing;
  // An open decoration line: its start, or NaN while none is open.
  struct Open {
    double start = std::numeric_limits<double>::quiet_NaN();
    bool is_open() const { return !std::isnan(start); }
  } under, over;
  const auto close_line = [&](Open& line, double end, double y) {
    const std::size_t first = run.strokes.size();
    run.strokes.push_back({{line.start, y}, {end, y}});
    keep_if_budget(run.strokes, first, budget);
    line.start = std::numeric_limits<double>::quiet_NaN();
  };

  for (const DecodedChar& dc : decode_text_codes(text)) {
    const char32_t c = dc.ch;
    if (is_zero_width(c)) continue;
    double advance = stroke_advance_units(c) * h;
    if (const StrokeGlyph* g = stroke_glyph(c)) {
      const std::size_t first = run.strokes.size();
      emit_stroke_glyph(run.strokes, g->strokes, pen, unit, w, s);
      keep_if_budget(run.strokes, first, budget);
      trailing = spacing;
    } else if (is_text_whitespace(c)) {
      trailing = spacing;
    } else if (const auto glyph = fallback_glyph(c)) {
      const bool wide = is_east_asian_wide(c);
      const double d = wide ? 1000.0 : glyph->cap_height;
      const double rise = wide ? 0.12 * h : 0.0;
      const double scale = h / d;
      if (budget.take(glyph->point_count)) {
        std::vector<Polyline> contours;
        contours.reserve(glyph->contours.size());
        for (const auto& contour : glyph->contours) {
          Polyline& out = contours.emplace_back();
          out.reserve(contour.size());
          for (Vec2 p : contour) {
            const double y = p.y * scale + rise;
            out.push_back({pen + p.x * scale * w + s * y, y});
          }
        }
        if (!contours.empty())
          add_face_glyph(run, std::move(contours), place_glyph(*glyph, c, {pen + s * rise, rise}, scale, w, s));
      }
      advance = scale * glyph->advance;
      trailing = 0.0;
    } else {
      const std::size_t first = run.strokes.size();
      missing_glyph_box(run.strokes, pen, h, unit * w);
      keep_if_budget(run.strokes, first, budget);
      trailing = spacing;
    }
    if (dc.underline && !under.is_open()) under.start = pen;
    else if (!dc.underline && under.is_open()) close_line(under, pen, kUnderlineY * h);
    if (dc.overline && !over.is_open()) over.start = pen;
    else if (!dc.overline && over.is_open()) close_line(over, pen, kOverlineY * h);
    pen += advance * w;
  }
  run.advance = std::max(pen - trailing, 0.0);
  if (under.is_open()) close_line(under, run.advance, kUnderlineY * h);
  if (over.is_open()) close_line(over, run.advance, kOverlineY * h);
  return run;
}

// Reading outline fonts needs a font file reader, which this build does not carry.
std::optional<GlyphRun> face_text_run(const FontFace&, std::string_view, double, double, double, int) {
  return std::nullopt;
}

GlyphRun text_run_for_font(const ResolvedFont& font, std::string_view text, double height, double width_factor,
                           double oblique, int direction) {
  if (const FontFace* face = std::get_if<FontFace>(&font))
    if (auto run = face_text_run(*face, text, height, width_factor, oblique, direction)) return std::move(*run);
  // SHX pairs come only from the SHX reader, which this build does not carry; like a character
  // a pair lacks, their text falls to the stroke font.
  return stroke_text_run(text, height, width_factor, oblique, direction);
}

double measure_text_width(std::string_view text, double height, double width_factor) {
  const std::vector<DecodedChar> chars = decode_text_codes(text);
  double sum = 0.0;
  const DecodedChar* last = nullptr;
  for (const DecodedChar& dc : chars) {
    if (is_zero_width(dc.ch)) continue;
    sum += stroke_char_advance(dc.ch, height, width_factor);
    last = &dc;
  }
  const bool from_face = last && !stroke_glyph(last->ch) && !is_text_whitespace(last->ch) && fallback_glyph(last->ch);
  if (!from_face) sum -= kStrokeSpacingUnits / 6.0 * height * width_factor;
  return sum > 0.0 ? sum : 0.0;
}

std::optional<double> measure_face_text_width(const FontFace&, std::string_view, double, double) {
  return std::nullopt;
}

double text_width_for_font(const ResolvedFont& font, std::string_view text, double height, double width_factor) {
  if (const FontFace* face = std::get_if<FontFace>(&font))
    if (auto w = measure_face_text_width(*face, text, height, width_factor)) return *w;
  return measure_text_width(text, height, width_factor);
}

double space_width(const ResolvedFont& font, double height, double width_factor) {
  if (const FontFace* face = std::get_if<FontFace>(&font))
    if (auto w = measure_face_text_width(*face, " ", height, width_factor)) return *w;
  return 0.26666666666666666 * height * width_factor + 0.6666666666666666 * height * width_factor;
}

}  // namespace ovik::fonts
