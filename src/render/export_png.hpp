#pragma once
// The PNG picture of a drawing's model space: the display list, a view framed by a window or by
// the extents of what is drawn, the rasteriser on the dark screen background and the PNG
// encoder.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "render/display_list.hpp"
#include "render/raster.hpp"

namespace ovik::render {

// The screen background of exported pictures.
inline constexpr std::uint8_t kScreenBackground[3] = {33, 40, 48};

// A window in drawing units (lower left, upper right); none frames the extents.
struct ExportWindow {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// The view that shows the window (margin 0) or the bounds (margin 0.05) in W × H pixels.
RasterView window_render_view(const ExportWindow& w, std::uint32_t width, std::uint32_t height, double margin);
// Bounds into W × H with a margin fraction; empty bounds give centre (0, 0), 1 pixel per unit.
RasterView fit_render_view(Vec2 min, Vec2 max, std::uint32_t width, std::uint32_t height, double margin);

// The render tool's view: the image size from the given width and/or height (at least 16
// pixels; 1600 wide when neither is given) and the bounds' aspect, the bounds fitted without a
// margin.
RasterView size_render_view(Vec2 min, Vec2 max, std::optional<std::uint32_t> width, std::optional<std::uint32_t> height);

// The display list options every picture export uses: no line weights, transparency on.
RenderOptions export_render_options();

struct PngExport {
  std::string bytes;
  // Kinds the picture could not draw yet, "3 TEXT, 2 INSERT"; empty when all were drawn.
  std::string undrawn;
  bool truncated = false;
  // What the picture drew otherwise than stored (the display list's warnings).
  std::vector<std::string> warnings;
};

// The PNG bytes, or the error "render failed".
std::expected<PngExport, std::string> export_drawing_png(const doc::Drawing& drawing, std::uint32_t width,
                                                         std::uint32_t height, const std::optional<ExportWindow>& window);

}  // namespace ovik::render
