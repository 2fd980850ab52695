#include "render/raster.hpp"
#include "render/clip.hpp"
#include "render/points.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <new>

#include <cairo.h>

namespace ovik::render {
namespace {



// hi − lo, an overflow counting as the largest finite value.
double span(double lo, double hi) noexcept {
  const double d = hi - lo;
  return std::isinf(d) ? kMaxFiniteDouble : d;
}

struct Device {
  const RasterView& v;
  // Rounded to single precision as the painting works in it; values beyond its range are
  // clamped first (such points are cut to the picture before painting anyway).
  static double to_float(double d) noexcept {
    if (std::isnan(d)) return d;
    return static_cast<float>(std::clamp(d, -1e37, 1e37));
  }
  Vec2 map(Vec2 p) const noexcept {
    return {to_float(v.width / 2.0 + v.scale * (p.x - v.cx)), to_float(v.height / 2.0 - v.scale * (p.y - v.cy))};
  }
};

// The device rectangle strokes are cut to: the picture grown by a margin. Cairo keeps
// coordinates in 24.8 fixed point, which wraps near 8e6 pixels and would paint wild lines.
using ClipRect = ClipBounds;

// Adds the device polyline to the current path, cut to the rectangle: the parts outside are
// left out and each inside run is its own subpath.
void add_clipped_polyline(cairo_t* cr, const ClipRect& r, std::span<const Vec2> pts) {
  bool open = false;
  Vec2 last{};
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const Vec2 a = pts[i - 1], b = pts[i];
    if (!finite_point(a) || !finite_point(b)) {
      open = false;
      continue;
    }
    if (r.contains(a) && r.contains(b)) {
      if (!open || last.x != a.x || last.y != a.y) cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
      open = true;
      last = b;
      continue;
    }
    double t0, t1;
    if (!clip_segment_to_rect(a, b, r, t0, t1)) {
      open = false;
      continue;
    }
    const Vec2 s = a + (b - a) * t0, e = a + (b - a) * t1;
    if (!open || t0 > 0.0 || last.x != s.x || last.y != s.y) cairo_move_to(cr, s.x, s.y);
    cairo_line_to(cr, e.x, e.y);
    open = t1 >= 1.0;
    last = e;
  }
}

// Adds the device polygon to the current path, cut to the rectangle.
void add_clipped_polygon(cairo_t* cr, const ClipRect& r, std::vector<Vec2> poly) {
  if (!std::ranges::all_of(poly, [&](Vec2 p) { return r.contains(p); })) poly = clip_polygon_to_rect(poly, r);
  if (poly.size() < 3) return;
  cairo_move_to(cr, poly[0].x, poly[0].y);
  for (std::size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr, poly[i].x, poly[i].y);
  cairo_close_path(cr);
}

// A batch is stroked once it holds this many segments: cairo's stroker costs more than linearly
// in the size of one path (a batch of a whole drawing's circles takes several times as long as
// stroking them one by one), while small batches still join short hairlines of one colour.
constexpr std::size_t kBatchSegments = 64;

std::uint8_t item_alpha(const DisplayItem& item) noexcept {
  return static_cast<std::uint8_t>((255 * (100 - std::min<int>(item.transparency, 90)) + 50) / 100);
}

struct Batch {
  bool pending = false;
  std::size_t segments = 0;
  std::array<std::uint8_t, 4> key{};
  double width = 0.0;
};

void set_colour(cairo_t* cr, const std::array<std::uint8_t, 4>& c) {
  cairo_set_source_rgba(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
}

void stroke_pending_path(cairo_t* cr, Batch& batch) {
  if (!batch.pending) return;
  set_colour(cr, batch.key);
  cairo_set_line_width(cr, batch.width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  batch.pending = false;
  batch.segments = 0;
}

// Paints one placed image through its pixel-to-device transform.
void paint_image(cairo_t* cr, const DisplayImage& img, const Device& dev, double scale, std::uint8_t alpha) {
  if (!img.pixels) return;
  std::optional<Pixmap> px;
  const RgbaImage& src = *img.pixels;
  if (img.contrast < 100) {
    std::vector<std::uint8_t> copy = src.pixels;
    for (std::size_t i = 0; i + 3 < copy.size(); i += 4)
      for (int c = 0; c < 3; ++c) {
        const double v = std::round((copy[i + c] - 128.0) * img.contrast / 100.0 + 128.0);
        copy[i + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
      }
    px = rgba_to_pixmap(copy, src.width, src.height);
  } else if (src.premultiplied) {
    if (src.width < 1 || src.width > 0x1fffffff || src.height == 0 ||
        src.pixels.size() / 4 / src.width < src.height)
      return;
    px = Pixmap{src.width, src.height, src.pixels};
  } else {
    px = rgba_to_pixmap(src.pixels, src.width, src.height);
  }
  if (!px) return;
  const Vec2 o = dev.map(img.origin);
  const double xx = scale * img.u.x, xy = scale * img.v.x, yx = -scale * img.u.y, yy = -scale * img.v.y;
  for (double m : {xx, xy, yx, yy, o.x, o.y})
    if (!std::isfinite(m)) return;
  if (std::fabs(xx * yy - xy * yx) < 1e-300) return;
  // Cairo wants native ARGB32: swizzle the premultiplied RGBA bytes.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(px->width));
  if (stride <= 0) return;
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(stride) * px->height);
  for (std::uint32_t y = 0; y < px->height; ++y)
    for (std::uint32_t x = 0; x < px->width; ++x) {
      const std::uint8_t* s = &px->rgba[(static_cast<std::size_t>(y) * px->width + x) * 4];
      const std::uint32_t v = (std::uint32_t{s[3]} << 24) | (std::uint32_t{s[0]} << 16) | (std::uint32_t{s[1]} << 8) | s[2];
      std::memcpy(&argb[static_cast<std::size_t>(y) * stride + x * 4], &v, 4);
    }
  cairo_surface_t* surf = cairo_image_surface_create_for_data(argb.data(), CAIRO_FORMAT_ARGB32,
                                                              static_cast<int>(px->width), static_cast<int>(px->height), stride);
  cairo_save(cr);
  if (!img.clip.empty()) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& ring : img.clip) {
      if (ring.size() < 3) continue;
      const Vec2 p0 = dev.map(ring[0]);
      cairo_move_to(cr, p0.x, p0.y);
      for (std::size_t i = 1; i < ring.size(); ++i) {
        const Vec2 p = dev.map(ring[i]);
        cairo_line_to(cr, p.x, p.y);
      }
      cairo_close_path(cr);
    }
    cairo_clip(cr);
  }
  cairo_matrix_t m;
  cairo_matrix_init(&m, xx, yx, xy, yy, o.x, o.y);
  cairo_transform(cr, &m);
  cairo_set_source_surface(cr, surf, 0, 0);
  // Edge pixels are repeated outward, so the image's border is not blended with nothing; the
  // image rectangle itself is the clip.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  double opacity = (1.0 - std::min<int>(img.fade, 100) / 100.0) * (alpha / 255.0) * std::min<int>(img.opacity, 100) / 100.0;
  if (!(opacity >= 0.0)) opacity = 0.0;
  cairo_rectangle(cr, 0, 0, px->width, px->height);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0, 1.0));
  cairo_restore(cr);
  cairo_surface_destroy(surf);
}

}  // namespace

std::array<std::uint8_t, 3> raster_item_colour(const DisplayItem& item, const std::uint8_t background[3]) {
  std::array<std::uint8_t, 3> c{item.red, item.green, item.blue};
  if (item.foreground) {
    const double lum = (0.2126 * background[0] + 0.7152 * background[1] + 0.0722 * background[2]) / 255.0;
    const std::uint8_t v = lum < 0.5 ? 255 : 0;
    c = {v, v, v};
  }
  const double f = std::min<int>(item.screening, 100) / 100.0;
  for (auto& ch : c) ch = static_cast<std::uint8_t>(std::clamp(std::round((ch - 128.0) * f + 128.0), 0.0, 255.0));
  return c;
}

std::optional<Pixmap> rgba_to_pixmap(const std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t height) {
  if (bytes.empty() || width < 1 || width > 0x1fffffff || height == 0) return std::nullopt;
  const std::size_t groups = bytes.size() / 4;
  if (groups * 4 != static_cast<std::size_t>(width) * 4 * height) return std::nullopt;
  Pixmap p{width, height, std::vector<std::uint8_t>(groups * 4)};
  for (std::size_t i = 0; i < groups * 4; i += 4) {
    const unsigned a = bytes[i + 3];
    for (int c = 0; c < 3; ++c) p.rgba[i + c] = static_cast<std::uint8_t>((bytes[i + c] * a + 127) / 255);
    p.rgba[i + 3] = static_cast<std::uint8_t>(a);
  }
  return p;
}

std::optional<Pixmap> rasterize_display_list(const DisplayList& list, const RasterView& view, const RasterStyle& style) {
  if (view.width < 1 || view.width > kMaxRasterSide || view.height < 1 || view.height > kMaxRasterSide) return std::nullopt;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(view.width));
  if (stride != static_cast<int>(view.width) * 4) return std::nullopt;
  Pixmap out;
  out.width = view.width;
  out.height = view.height;
  try {
    out.rgba.assign(static_cast<std::size_t>(view.width) * view.height * 4, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(out.rgba.data(), CAIRO_FORMAT_ARGB32,
                                                                 static_cast<int>(view.width),
                                                                 static_cast<int>(view.height), stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  const std::array<std::uint8_t, 4> bg{style.background[0], style.background[1], style.background[2], 255};
  set_colour(cr, bg);
  cairo_paint(cr);
  cairo_set_antialias(cr, style.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_miter_limit(cr, 4.0);

  const Device dev{view};
  const double hw = view.width / 2.0 / view.scale, hh = view.height / 2.0 / view.scale;
  const double wx0 = view.cx - hw, wx1 = view.cx + hw, wy0 = view.cy - hh, wy1 = view.cy + hh;
  const bool window_valid = wx0 <= wx1 && wy0 <= wy1;
  const double reach = window_valid ? 2.0 * (span(wx0, wx1) + span(wy0, wy1)) : 0.0;
  const Vec2 window_centre = window_valid ? Vec2{overflow_free_midpoint(wx0, wx1), overflow_free_midpoint(wy0, wy1)} : Vec2{};

  Batch batch;
  std::vector<Vec2> device;
  for (const DisplayItem& item : list.items) {
    const std::vector<Vec2>& pts = list.points_of(item);
    std::span<const Vec2> ip;
    if (std::uint64_t{item.first} + item.count <= pts.size()) ip = std::span<const Vec2>(pts).subspan(item.first, item.count);
    const auto rgb = raster_item_colour(item, style.background);
    const std::array<std::uint8_t, 4> key{rgb[0], rgb[1], rgb[2], item_alpha(item)};

    if (item.kind == ItemKind::Stroke) {
      double x0 = kMaxFiniteDouble, y0 = kMaxFiniteDouble, x1 = -kMaxFiniteDouble, y1 = -kMaxFiniteDouble;
      bool any = false;
      for (Vec2 p : ip)
        if (finite_point(p)) {
          any = true;
          x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
      if (!any || x1 < wx0 || x0 > wx1 || y1 < wy0 || y0 > wy1) continue;
      double width = style.base_width;
      if (style.px_per_mm > 0.0f && item.width_mm > 0.0f) width = std::max<double>(width, style.px_per_mm * item.width_mm);
      // Points closer than a quarter pixel to the last one kept change nothing visible but cost
      // the stroker as much as any other: they are dropped (the last point always stays).
      device.clear();
      for (std::size_t i = 0; i < ip.size(); ++i) {
        const Vec2 q = finite_point(ip[i]) ? dev.map(ip[i]) : ip[i];
        if (!device.empty() && i + 1 < ip.size() && finite_point(q) && finite_point(device.back()) &&
            std::fabs(q.x - device.back().x) < 0.25 && std::fabs(q.y - device.back().y) < 0.25)
          continue;
        device.push_back(q);
      }
      const double margin = width + 2.0;
      const ClipRect rect{-margin, -margin, view.width + margin, view.height + margin};
      const bool thin = width == 0.0 || (width <= 1.0 && style.antialias);
      if (thin && ip.size() >= 2) {
        if (batch.pending && (batch.key != key || batch.width != width)) stroke_pending_path(cr, batch);
        batch.pending = true;
        batch.key = key;
        batch.width = width;
        add_clipped_polyline(cr, rect, device);
        batch.segments += device.size();
        if (batch.segments >= kBatchSegments) stroke_pending_path(cr, batch);
        continue;
      }
      stroke_pending_path(cr, batch);
      if (ip.size() < 2) continue;
      add_clipped_polyline(cr, rect, device);
      set_colour(cr, key);
      cairo_set_line_width(cr, width);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      continue;
    }

    stroke_pending_path(cr, batch);
    const ClipRect rect{-2.0, -2.0, view.width + 2.0, view.height + 2.0};
    switch (item.kind) {
      case ItemKind::Fill:
      case ItemKind::Mask: {
        for (std::size_t i = 0; i + 2 < ip.size(); i += 3) {
          if (!finite_point(ip[i]) || !finite_point(ip[i + 1]) || !finite_point(ip[i + 2])) continue;
          add_clipped_polygon(cr, rect, {dev.map(ip[i]), dev.map(ip[i + 1]), dev.map(ip[i + 2])});
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        set_colour(cr, item.kind == ItemKind::Mask ? bg : key);
        cairo_fill(cr);
        break;
      }
      case ItemKind::Dot: {
        if (ip.empty() || !finite_point(ip[0])) break;
        const Vec2 p = dev.map(ip[0]);
        if (!finite_point(p) || !rect.contains(p)) break;
        cairo_rectangle(cr, p.x - 0.5, p.y - 0.5, 1.5, 1.5);
        set_colour(cr, key);
        cairo_fill(cr);
        break;
      }
      case ItemKind::InfiniteLine: {
        if (ip.size() < 2 || !finite_point(ip[0]) || !finite_point(ip[1])) break;
        const Vec2 p = ip[0], d = ip[1];
        const double t = reach + std::hypot(p.x - window_centre.x, p.y - window_centre.y);
        const Vec2 a = item.one_sided ? p : p - d * t;
        const Vec2 b = p + d * t;
        const Vec2 seg[2] = {dev.map(a), dev.map(b)};
        add_clipped_polyline(cr, rect, seg);
        set_colour(cr, key);
        cairo_set_line_width(cr, style.base_width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
        break;
      }
      case ItemKind::Image: {
        if (item.image_index >= list.images.size() || ip.empty()) break;
        double x0 = kMaxFiniteDouble, y0 = kMaxFiniteDouble, x1 = -kMaxFiniteDouble, y1 = -kMaxFiniteDouble;
        for (Vec2 p : ip)
          if (finite_point(p)) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        if (x1 < wx0 || x0 > wx1 || y1 < wy0 || y0 > wy1) break;
        paint_image(cr, list.images[item.image_index], dev, view.scale, key[3]);
        break;
      }
      case ItemKind::Stroke: break;
    }
  }
  stroke_pending_path(cr, batch);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  // Native ARGB32 words to RGBA bytes.
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    std::uint32_t v;
    std::memcpy(&v, &out.rgba[i], 4);
    out.rgba[i] = static_cast<std::uint8_t>(v >> 16);
    out.rgba[i + 1] = static_cast<std::uint8_t>(v >> 8);
    out.rgba[i + 2] = static_cast<std::uint8_t>(v);
    out.rgba[i + 3] = static_cast<std::uint8_t>(v >> 24);
  }
  return out;
}

}  // namespace ovik::render
