#include "fonts/glyph_run.hpp"

#include <cmath>
#include <limits>

namespace ovik::fonts {

std::optional<PlacedGlyph> place_glyph(const GlyphOutline& outline, char32_t c, Vec2 origin, double scale,
                                       double width_factor, double shear) {
  const double size = scale * 1000.0;
  if (!outline.has_glyph || outline.glyph_id > 0xFFFF || !outline.file || !std::isfinite(size) || !(size > 0.0))
    return std::nullopt;
  PlacedGlyph g;
  g.font = outline.file;
  g.face_index = outline.face_index;
  g.origin = origin;
  g.a = width_factor * size;
  g.b = 0.0;
  g.c = shear * size;
  g.d = size;
  g.character = c;
  g.glyph_id = static_cast<std::uint16_t>(outline.glyph_id);
  return g;
}

void add_face_glyph(GlyphRun& run, std::vector<Polyline> contours, std::optional<PlacedGlyph> glyph) {
  const bool placed = glyph.has_value();
  if (glyph) {
    glyph->fill_index = run.fills.size();
    run.glyphs.push_back(std::move(*glyph));
  }
  if (!contours.empty() || placed) run.fills.push_back(std::move(contours));
}

void append_glyph_run(GlyphRun& dst, const GlyphRun& src) {
  const std::size_t shift = dst.fills.size();
  for (PlacedGlyph g : src.glyphs) {
    g.fill_index += shift;
    dst.glyphs.push_back(std::move(g));
  }
  dst.strokes.insert(dst.strokes.end(), src.strokes.begin(), src.strokes.end());
  dst.fills.insert(dst.fills.end(), src.fills.begin(), src.fills.end());
}

void translate_glyph_run(GlyphRun& run, Vec2 offset) {
  for (Polyline& pl : run.strokes)
    for (Vec2& p : pl) p = p + offset;
  for (auto& shape : run.fills)
    for (Polyline& contour : shape)
      for (Vec2& p : contour) p = p + offset;
  for (PlacedGlyph& g : run.glyphs) g.origin = g.origin + offset;
}

void rotate_glyph_run(GlyphRun& run, Vec2 offset, Vec2 origin, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  const auto rot = [&](Vec2 v) { return Vec2{v.x * cs - v.y * sn, v.x * sn + v.y * cs}; };
  const auto move = [&](Vec2 p) { return origin + rot(p + offset); };
  for (Polyline& pl : run.strokes)
    for (Vec2& p : pl) p = move(p);
  for (auto& shape : run.fills)
    for (Polyline& contour : shape)
      for (Vec2& p : contour) p = move(p);
  for (PlacedGlyph& g : run.glyphs) {
    g.origin = move(g.origin);
    const Vec2 col1 = rot({g.a, g.b}), col2 = rot({g.c, g.d});
    g.a = col1.x;
    g.b = col1.y;
    g.c = col2.x;
    g.d = col2.y;
  }
}

std::pair<double, double> glyph_run_vertical_extent(const GlyphRun& run) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  const auto fold = [&](const Polyline& pl) {
    for (Vec2 p : pl) {
      if (!std::isfinite(p.y)) continue;
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
  };
  for (const Polyline& pl : run.strokes) fold(pl);
  for (const auto& shape : run.fills)
    for (const Polyline& contour : shape) fold(contour);
  return {lo, hi};
}

}  // namespace ovik::fonts
