#include "plot/pdf_draw.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "dxf/font_embedding.hpp"
#include "render/clip.hpp"

namespace ovik::plot {
namespace {

using render::DisplayItem;
using render::ItemKind;

constexpr double kFloatMax = std::numeric_limits<float>::max();
// Control distance of a quarter circle drawn as one cubic Bézier curve, per unit radius.
constexpr double kKappa = 0.5522847771644592;

bool in_range(double v) { return !std::isnan(v) && std::fabs(v) <= kMaxPdfCoordinate; }

std::uint8_t screened(std::uint8_t c, double s) {
  const double v = std::round((c - 128.0) * s + 128.0);  // halves away from zero
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

void set_fill(PdfDocument& doc, PdfGraphicsState& st, std::array<std::uint8_t, 3> c) {
  if (st.fill != c) doc.set_fill_rgb(c[0], c[1], c[2]);
  st.fill = c;
}

void set_opacity(PdfDocument& doc, PdfGraphicsState& st, double opacity) {
  if (st.opacity != opacity) doc.set_opacity(opacity);
  st.opacity = opacity;
}

void add_subpath(PdfDocument& doc, std::span<const PdfPoint> pts, bool close) {
  doc.move_to(pts[0][0], pts[0][1]);
  for (std::size_t i = 1; i < pts.size(); ++i) doc.line_to(pts[i][0], pts[i][1]);
  if (close) doc.close_path();
}

// The item's colour after screening; a foreground (colour 7) item prints black.
std::array<std::uint8_t, 3> item_colour(const DisplayItem& item) {
  const double s = std::min<int>(item.screening, 100) / 100.0;
  const auto ch = [&](std::uint8_t c) { return screened(item.foreground ? 0 : c, s); };
  return {ch(item.red), ch(item.green), ch(item.blue)};
}

// Item index -> glyph record; records without a glyph, without layout flags or whose item is
// out of range are left out, and a later record for an item replaces an earlier one.
std::unordered_map<std::uint32_t, const render::GlyphRecord*> text_record_index(const render::DisplayList& list) {
  std::unordered_map<std::uint32_t, const render::GlyphRecord*> index;
  for (const render::GlyphRecord& g : list.glyphs)
    if (g.glyph_id != 0 && g.layout_flags != 0 && g.item < list.items.size()) index[g.item] = &g;
  return index;
}

class PageDrawer {
 public:
  PageDrawer(PdfDocument& doc, const RenderedPlotPage& page, PdfFontCache& fonts)
      : doc_(doc), page_(page), list_(page.displayList), fonts_(fonts), glyphs_(text_record_index(list_)) {
    clip_ = {page.clipMin.x, page.clipMin.y, page.clipMax.x, page.clipMax.y};
    scale_ = page.scale * page.pointsPerUnit;
  }

  void draw_items() {
    for (std::uint32_t i = 0; i < list_.items.size(); ++i) draw_item(i, list_.items[i]);
    flush();
  }

 private:
  void flush() { flush_pdf_stroke(doc_, state_, batch_); }

  void draw_item(std::uint32_t index, const DisplayItem& item) {
    const std::vector<Vec2>& src = list_.points_of(item);
    const std::uint64_t end = std::uint64_t{item.first} + item.count;
    std::span<const Vec2> pts;
    if (end <= src.size()) pts = std::span<const Vec2>(src).subspan(item.first, item.count);
    for (const Vec2& p : pts)
      if (!p.is_finite()) return;
    const double wpt = item.width_mm * (72.0 / 25.4);
    const float w = std::isfinite(wpt) && wpt > 0.0 ? static_cast<float>(std::min(wpt, 100.0)) : 0.0f;
    const std::uint8_t t = item.kind == ItemKind::Mask ? 0 : std::min<std::uint8_t>(item.transparency, 90);
    const double alpha = std::min((100.0 - t) / 100.0, 1.0);
    const std::array<std::uint8_t, 3> colour = item_colour(item);

    switch (item.kind) {
      case ItemKind::Stroke: {
        if (pts.size() < 2) return;
        std::vector<Vec2> mapped = map_points(pts);
        if (all_in_range(mapped)) {
          add_runs(item, w, colour, {std::move(mapped)});
        } else {
          render::ClipBounds grown = clip_;
          if (grown.valid()) grown = {clip_.x0 - w - 1.0, clip_.y0 - w - 1.0, clip_.x1 + w + 1.0, clip_.y1 + w + 1.0};
          add_runs(item, w, colour, render::clip_polyline_to_rect(mapped, grown));
        }
        return;
      }
      case ItemKind::InfiniteLine: {
        if (pts.size() < 2) return;
        const Vec2 p0 = page_.to_page(pts[0]);
        const Vec2 dir = page_.to_page(pts[0] + pts[1]) - p0;
        const auto seg = render::clip_infinite_line_to_rect(p0, dir, item.one_sided != 0, clip_);
        if (!seg) return;
        add_runs(item, w, colour, {std::vector<Vec2>{(*seg)[0], (*seg)[1]}});
        return;
      }
      case ItemKind::Fill:
      case ItemKind::Mask: {
        flush();
        const std::array<std::uint8_t, 3> c =
            item.kind == ItemKind::Mask ? std::array<std::uint8_t, 3>{255, 255, 255} : colour;
        if (const auto g = glyphs_.find(index); g != glyphs_.end() && draw_glyph(*g->second, c, alpha)) return;
        fill_triangles(pts, c, alpha);
        return;
      }
      case ItemKind::Dot: {
        if (pts.empty()) return;
        flush();
        const Vec2 p = page_.to_page(pts[0]);
        const double side = std::max<double>(w, 0.5);
        const auto r = pdf_rect_path(p.x - side / 2, p.y - side / 2, p.x + side / 2, p.y + side / 2);
        if (!r) return;
        set_fill(doc_, state_, colour);
        set_opacity(doc_, state_, alpha);
        doc_.rect(r->x0, r->y0, r->x1 - r->x0, r->y1 - r->y0);
        doc_.fill(false);
        return;
      }
      case ItemKind::Image:
        flush();
        draw_image(item, t);
        return;
    }
  }

  std::vector<Vec2> map_points(std::span<const Vec2> pts) const {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (const Vec2& p : pts) out.push_back(page_.to_page(p));
    return out;
  }

  static bool all_in_range(const std::vector<Vec2>& pts) {
    return std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return in_range(p.x) && in_range(p.y); });
  }

  void add_runs(const DisplayItem& item, float w, std::array<std::uint8_t, 3> colour,
                std::vector<std::vector<Vec2>> runs) {
    const std::uint8_t t = std::min<std::uint8_t>(item.transparency, 90);
    const bool differs = !batch_.path.empty() &&
                         (batch_.width != w || batch_.transparency != 0 ||
                          std::array<std::uint8_t, 3>{batch_.red, batch_.green, batch_.blue} != colour);
    if (item.transparency != 0 || differs) flush();
    for (const std::vector<Vec2>& run : runs) {
      std::optional<std::vector<PdfPoint>> f = pdf_points(run);
      if (!f || f->empty()) continue;
      const PdfPoint first = f->front();
      if (std::all_of(f->begin(), f->end(), [&](const PdfPoint& p) { return p == first; })) {
        flush();
        dot_circle(first, w, colour, std::min((100.0 - t) / 100.0, 1.0));
        continue;
      }
      if (batch_.path.empty()) {
        batch_.width = w;
        batch_.red = colour[0], batch_.green = colour[1], batch_.blue = colour[2];
        batch_.transparency = t;
      }
      batch_.path.push_back(std::move(*f));
    }
  }

  void dot_circle(PdfPoint c, float w, std::array<std::uint8_t, 3> colour, double alpha) {
    const double r = w > 0.0f ? w / 2.0 : 0.125;
    const double k = r * kKappa;
    const double x = c[0], y = c[1];
    const auto f = [](double v) { return static_cast<float>(v); };
    set_fill(doc_, state_, colour);
    set_opacity(doc_, state_, alpha);
    doc_.move_to(f(x + r), f(y));
    doc_.curve_to(f(x + r), f(y + k), f(x + k), f(y + r), f(x), f(y + r));
    doc_.curve_to(f(x - k), f(y + r), f(x - r), f(y + k), f(x - r), f(y));
    doc_.curve_to(f(x - r), f(y - k), f(x - k), f(y - r), f(x), f(y - r));
    doc_.curve_to(f(x + k), f(y - r), f(x + r), f(y - k), f(x + r), f(y));
    doc_.close_path();
    doc_.fill(false);
  }

  void fill_triangles(std::span<const Vec2> pts, std::array<std::uint8_t, 3> colour, double alpha) {
    std::vector<Vec2> mapped = map_points(pts);
    if (!all_in_range(mapped)) mapped = render::clip_triangles_to_rect(mapped, clip_);
    bool any = false;
    for (std::size_t i = 0; i + 2 < mapped.size(); i += 3) {
      std::optional<std::vector<PdfPoint>> tri = pdf_points(std::span<const Vec2>(mapped).subspan(i, 3));
      if (!tri) continue;
      if (!any) {
        set_fill(doc_, state_, colour);
        set_opacity(doc_, state_, alpha);
        any = true;
      }
      add_subpath(doc_, *tri, true);
    }
    if (any) doc_.fill(false);
  }

  // The glyph from an embedded font; false to draw its outline fill instead.
  bool draw_glyph(const render::GlyphRecord& g, std::array<std::uint8_t, 3> colour, double alpha) {
    if (g.glyph_id > 0xFFFF) return false;
    const std::optional<std::size_t> font = pdf_font_for_face(fonts_, doc_, fonts::FontFace{g.face, g.face_index});
    if (!font) return false;
    const Vec2 p = page_.to_page(g.origin);
    if (!in_range(p.x) || !std::isfinite(p.y) || !in_range(p.y)) return false;
    const Vec2 x{g.matrix[0] * 1000.0 * scale_, g.matrix[1] * 1000.0 * scale_};
    const Vec2 y{g.matrix[2] * 1000.0 * scale_, g.matrix[3] * 1000.0 * scale_};
    for (double v : {x.x, x.y, y.x, y.y})
      if (!std::isfinite(v) || std::fabs(v) > kMaxPdfCoordinate) return false;
    const float det = static_cast<float>(x.x) * static_cast<float>(y.y) - static_cast<float>(x.y) * static_cast<float>(y.x);
    if (!std::isfinite(det) || det == 0.0f) return false;
    // The layout's value is the character the glyph stands for.
    const char32_t c = static_cast<char32_t>(g.layout_value);
    const char32_t ch = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) ? c : U'\uFFFD';
    doc_.save();
    doc_.transform(x.x, x.y, y.x, y.y, p.x, p.y);
    doc_.set_fill_rgb(colour[0], colour[1], colour[2]);
    if (alpha != 1.0) doc_.set_opacity(alpha);
    doc_.glyph(*font, static_cast<std::uint16_t>(g.glyph_id), ch);
    doc_.restore();
    return true;
  }

  void draw_image(const DisplayItem& item, std::uint8_t t) {
    if (item.image_index >= list_.images.size()) return;
    const render::DisplayImage& img = list_.images[item.image_index];
    if (!img.pixels) return;
    const render::RgbaImage& raster = *img.pixels;
    const std::uint64_t pixel_count = std::min<std::uint64_t>(raster.pixels.size() / 4,
                                                              std::uint64_t{raster.width} * raster.height);
    if (pixel_count != std::uint64_t{raster.width} * raster.height || pixel_count == 0) return;
    const double s = std::min<int>(img.contrast, 100) / 100.0;
    std::vector<std::uint8_t> rgb(pixel_count * 3);
    std::vector<std::uint8_t> alpha_plane;
    bool translucent = false;
    for (std::uint64_t i = 0; i < pixel_count; ++i) {
      const std::uint8_t* px = &raster.pixels[i * 4];
      const std::uint8_t a = px[3];
      for (int c = 0; c < 3; ++c) {
        std::uint8_t v = px[c];
        if (raster.premultiplied && a != 0 && a != 255) v = static_cast<std::uint8_t>(std::min(255, (v * 255 + a / 2) / a));
        rgb[i * 3 + c] = s == 1.0 ? v : screened(v, s);
      }
      if (a != 255 && !translucent) {
        translucent = true;
        alpha_plane.assign(pixel_count, 255);
      }
      if (translucent) alpha_plane[i] = a;
    }
    std::optional<std::vector<std::uint8_t>> alpha;
    if (translucent) alpha = std::move(alpha_plane);
    // Pixels stay crisp: a plotted raster shows its pixels, not a blur between them.
  const auto image = pdf_rgb_image(doc_, raster.width, raster.height, std::move(rgb), std::move(alpha), false);
    if (!image) return;

    const double W = raster.width, H = raster.height;
    std::vector<std::vector<Vec2>> polygons = img.clip;
    if (polygons.empty())
      polygons.push_back({img.origin, img.origin + img.u * W, img.origin + img.u * W + img.v * H, img.origin + img.v * H});
    std::vector<std::vector<PdfPoint>> subpaths;
    for (const std::vector<Vec2>& poly : polygons) {
      const std::vector<Vec2> clipped = render::clip_polygon_to_rect(map_points(poly), clip_);
      if (clipped.empty()) continue;
      if (std::optional<std::vector<PdfPoint>> f = pdf_points(clipped)) subpaths.push_back(std::move(*f));
    }
    if (subpaths.empty()) return;
    const Vec2 o = page_.to_page(img.origin);
    const Vec2 U = page_.to_page(img.origin + img.u * W) - o;
    const Vec2 V = page_.to_page(img.origin + img.v * H) - o;
    for (double v : {o.x, o.y, U.x, U.y, V.x, V.y})
      if (!std::isfinite(v)) return;
    const int a8 = ((100 - t) * 255 + 50) / 100;
    const double opacity = (1.0 - std::min<int>(img.fade, 100) / 100.0) * (a8 / 255.0) * (std::min<int>(img.opacity, 100) / 100.0);
    doc_.save();
    for (const auto& sp : subpaths) add_subpath(doc_, sp, true);
    doc_.clip(true);
    if (opacity != 1.0) doc_.set_opacity(opacity);
    // Pixel (x, y) lands at T(o) + x·U/W + y·V/H: the first data row lies along the origin edge.
    doc_.transform(U.x, U.y, -V.x, -V.y, o.x + V.x, o.y + V.y);
    doc_.image(*image);
    doc_.restore();
  }

  PdfDocument& doc_;
  const RenderedPlotPage& page_;
  const render::DisplayList& list_;
  PdfFontCache& fonts_;
  std::unordered_map<std::uint32_t, const render::GlyphRecord*> glyphs_;
  render::ClipBounds clip_;
  double scale_ = 1.0;
  StrokeBatch batch_;
  PdfGraphicsState state_;
};

}  // namespace

std::optional<std::vector<PdfPoint>> pdf_points(std::span<const Vec2> points) {
  std::vector<PdfPoint> out;
  out.reserve(points.size());
  for (const Vec2& p : points) {
    if (!in_range(p.x) || !in_range(p.y)) return std::nullopt;
    out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  return out;
}

std::optional<PdfRect> pdf_rect_path(double x0, double y0, double x1, double y1) {
  for (double v : {x0, y0, x1, y1})
    if (!std::isfinite(v) || std::fabs(v) > kMaxPdfCoordinate) return std::nullopt;
  const PdfRect r{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
  if (!(r.x1 >= r.x0 && r.y1 >= r.y0)) return std::nullopt;
  if (!(double{r.x1} - r.x0 < kFloatMax) || !(double{r.y1} - r.y0 < kFloatMax)) return std::nullopt;
  return r;
}

void flush_pdf_stroke(PdfDocument& doc, PdfGraphicsState& state, StrokeBatch& batch) {
  std::vector<std::vector<PdfPoint>> path = std::move(batch.path);
  batch.path.clear();
  if (path.empty()) return;
  const std::array<std::uint8_t, 3> c{batch.red, batch.green, batch.blue};
  if (state.stroke != c) doc.set_stroke_rgb(c[0], c[1], c[2]);
  state.stroke = c;
  if (state.width != batch.width) doc.set_line_width(batch.width);
  state.width = batch.width;
  set_opacity(doc, state, (100.0 - std::min<std::uint8_t>(batch.transparency, 90)) / 100.0);
  for (const std::vector<PdfPoint>& sub : path)
    if (!sub.empty()) add_subpath(doc, sub, false);
  doc.stroke();
}

std::expected<std::size_t, std::string> pdf_rgb_image(PdfDocument& doc, std::uint32_t width, std::uint32_t height,
                                                      std::vector<std::uint8_t> rgb,
                                                      std::optional<std::vector<std::uint8_t>> alpha,
                                                      bool interpolate) {
  return doc.add_image(width, height, std::move(rgb), std::move(alpha), interpolate);
}

std::optional<std::size_t> pdf_font_for_face(PdfFontCache& cache, PdfDocument& doc, const fonts::FontFace& face) {
  if (!cache.embedding_ || !face.file) return std::nullopt;
  const std::vector<std::uint8_t>& bytes = face.file->bytes;
  const PdfFontCache::Key key{face.file.get(), bytes.size(), face.index};
  if (const auto it = cache.answers_.find(key); it != cache.answers_.end()) return it->second;
  std::optional<std::size_t> answer;
  const std::uint64_t size = bytes.size();
  const bool fits =
      cache.count_ < kMaxPdfFonts && size <= kMaxPdfFontBytes && cache.bytes_ <= kMaxPdfFontBytes - size;
  if (fits && dxf::font_embedding_permission(bytes, face.index) == dxf::FontEmbedding::Allowed) {
    // The document keeps the file alive through its bytes.
    answer = doc.add_font(PdfFontSource{std::shared_ptr<const std::vector<std::uint8_t>>(face.file, &bytes), face.index});
    if (answer) {
      ++cache.count_;
      cache.bytes_ += size;
    }
  }
  cache.answers_.emplace(key, answer);
  return answer;
}

std::expected<void, std::string> draw_pdf_page(PdfDocument& doc, const RenderedPlotPage& page, PdfFontCache& fonts) {
  const float width = static_cast<float>(page.pageSize.x), height = static_cast<float>(page.pageSize.y);
  if (!(std::isfinite(width) && width > 0.0f && std::isfinite(height) && height > 0.0f))
    return std::unexpected(std::string("the sheet has no area"));
  doc.begin_page(width, height, truncate_chars(page.name, 1000));
  doc.set_round_style();
  const std::optional<PdfRect> clip = pdf_rect_path(page.clipMin.x, page.clipMin.y, page.clipMax.x, page.clipMax.y);
  if (clip) {
    doc.save();
    doc.rect(clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
    doc.clip(false);
  }
  PageDrawer(doc, page, fonts).draw_items();
  if (clip) doc.restore();
  doc.end_page();
  return {};
}

}  // namespace ovik::plot
