#include "render/export_png.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/build.hpp"
#include "render/points.hpp"
#include "render/png.hpp"

namespace ovik::render {
namespace {


// The divisor of one axis: the span, at least 1e-9; the largest finite value when the
// subtraction of two finite ends overflowed.
double divisor(double lo, double hi) {
  const double s = hi - lo;
  if (std::isinf(s) && std::isfinite(lo) && std::isfinite(hi)) return kMaxFiniteDouble;
  return std::isnan(s) ? 1e-9 : std::max(s, 1e-9);
}


}  // namespace

RasterView fit_render_view(Vec2 min, Vec2 max, std::uint32_t width, std::uint32_t height, double margin) {
  RasterView v{0.0, 0.0, 1.0, width, height};
  if (!(min.x <= max.x && min.y <= max.y)) return v;
  double scale = std::min(width / divisor(min.x, max.x), height / divisor(min.y, max.y)) * (1.0 - margin);
  if (!(std::isfinite(scale) && scale > 0.0)) scale = 1.0;
  v.scale = scale;
  v.cx = overflow_free_midpoint(min.x, max.x);
  v.cy = overflow_free_midpoint(min.y, max.y);
  return v;
}

RasterView size_render_view(Vec2 min, Vec2 max, std::optional<std::uint32_t> width, std::optional<std::uint32_t> height) {
  const bool valid = min.x <= max.x && min.y <= max.y;
  const auto extent = [](double lo, double hi) {
    const double d = hi - lo;
    return std::isinf(d) ? kMaxFiniteDouble : d;
  };
  double aspect = 1.0;
  if (valid) {
    const double ex = extent(min.x, max.x), ey = extent(min.y, max.y);
    if (ex > 1e-12 && ey > 1e-12) aspect = ex / ey;
  }
  const auto clamp_u32 = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0, 4294967295.0));
  };
  std::uint32_t w, h;
  if (width) {
    w = std::max<std::uint32_t>(*width, 16);
    h = height ? *height : clamp_u32(*width / aspect);
  } else if (height) {
    w = std::max<std::uint32_t>(clamp_u32(aspect * *height), 16);
    h = *height;
  } else {
    w = 1600;
    h = clamp_u32(1600 / aspect);
  }
  h = std::max<std::uint32_t>(h, 16);
  RasterView v = fit_render_view(min, max, w, h, 0.0);
  return v;
}

RasterView window_render_view(const ExportWindow& w, std::uint32_t width, std::uint32_t height, double margin) {
  return fit_render_view({w.x0, w.y0}, {w.x1, w.y1}, width, height, margin);
}

RenderOptions export_render_options() {
  RenderOptions o;
  o.tolerance = 0.001;
  o.min_pattern_length = 0.0;
  o.point_reference = 0.0;
  o.point_budget = kDefaultPointBudget;
  o.show_text_and_shapes = true;
  o.show_linetypes = true;
  o.show_fills = true;
  o.show_lineweights = false;
  o.show_transparency = true;
  o.transparency_floor = false;
  return o;
}

std::expected<PngExport, std::string> export_drawing_png(const doc::Drawing& drawing, std::uint32_t width,
                                                         std::uint32_t height, const std::optional<ExportWindow>& window) {
  const DisplayList list = build_display_list(drawing, export_render_options());
  const RasterView view = window ? window_render_view(*window, width, height, 0.0)
                                 : fit_render_view(list.bounds_min, list.bounds_max, width, height, 0.05);
  RasterStyle style;
  style.base_width = 1.0f;
  style.px_per_mm = 0.0f;
  for (int i = 0; i < 3; ++i) style.background[i] = kScreenBackground[i];
  style.antialias = true;
  const std::optional<Pixmap> pixmap = rasterize_display_list(list, view, style);
  if (!pixmap) return std::unexpected("render failed");
  auto bytes = encode_pixmap_png(*pixmap);
  if (!bytes) return std::unexpected("render failed");
  return PngExport{std::move(*bytes), undrawn_summary(list), list.truncated, distinct_warnings(list)};
}

}  // namespace ovik::render
