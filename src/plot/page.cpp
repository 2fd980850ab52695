#include "plot/page.hpp"
#include "plot/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/extents.hpp"
#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "render/build.hpp"
#include "render/paper.hpp"

namespace ovik::plot {
namespace {

constexpr double kDoubleMax = std::numeric_limits<double>::max();

// A midpoint that does not overflow.
double midpoint(double a, double b) { return a / 2.0 + b / 2.0; }

// A difference that overflows counts as the largest finite value.
double span_of(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) ? kDoubleMax : d;
}

std::string two_decimals(double v) { return fmt::format("{:.2f}", v); }

}  // namespace

PlotOptions effective_page_options(const doc::Drawing& drawing, const PlotSheet& sheet, const PlotOptions& options) {
  PlotOptions o = options;
  if (sheet.is_model()) return o;
  const doc::Layout* layout = doc::find_layout(drawing.layouts, *sheet.layout);
  if (!layout) return o;
  if (o.fit == std::optional<bool>{false} && !o.scale) {
    o.window.reset();
    return o;
  }
  const render::LayoutPlotArea area = render::layout_plot_area(layout->page);
  // The request's own window never applies to a layout.
  o.window.reset();
  if (area.window) o.window = PlotWindow{area.min.x, area.min.y, area.max.x, area.max.y};
  if (!o.fit && !o.scale && area.fit) o.fit = true;
  if (!o.scale) {
    const double s = layout->page.scale;
    if (positive_finite(s) && std::fabs(s - 1.0) > 1e-9) o.scale = s;
  }
  if (!o.center && area.window) o.center = layout->page.center;
  return o;
}

std::expected<doc::PageSetup, PlotError> resolve_page_setup(const doc::Drawing& drawing, const PlotSheet& sheet,
                                                            const PlotOptions& options) {
  doc::PageSetup setup;
  if (sheet.is_model()) {
    setup = render::default_page_setup(drawing);
  } else {
    const doc::Layout* layout = doc::find_layout(drawing.layouts, *sheet.layout);
    if (!layout) return std::unexpected(PlotError::message("no layout `" + *sheet.layout + "`"));
    setup = layout->page;
  }
  if (options.paper) {
    const std::optional<render::PaperSize> paper = render::find_paper(*options.paper);
    if (!paper) return std::unexpected(PlotError::message("unknown paper size `" + *options.paper + "`"));
    setup.paper = std::string(paper->name);
    setup.widthMm = paper->width_mm;
    setup.heightMm = paper->height_mm;
  }
  if (options.size) {
    const auto [w, h] = *options.size;
    setup.paper = "User (" + two_decimals(w) + " x " + two_decimals(h) + " MM)";
    setup.widthMm = std::min(w, kMaxCustomPaperMm);
    setup.heightMm = std::min(h, kMaxCustomPaperMm);
  }
  if (options.landscape) setup.landscape = *options.landscape;
  if (options.plotStyleTable) setup.plotStyleTable = *options.plotStyleTable;
  if (sheet.is_model()) {
    if (options.margins) setup.marginsMm = *options.margins;
    const std::optional<render::PaperSize> known = render::find_paper(setup.paper);
    setup.paperMm = !(known && known->inch);
  }
  // NaN falls to the lower bound too.
  const auto clamp_side = [](double v) { return v >= 1.0 ? std::min(v, kMaxCustomPaperMm) : 1.0; };
  setup.widthMm = clamp_side(setup.widthMm);
  setup.heightMm = clamp_side(setup.heightMm);
  return setup;
}

PlotPlacement plot_placement(const PlotSheet& sheet, Vec2 area_min, Vec2 area_max, bool fitted, Vec2 printable_min,
                             Vec2 printable_max, const PlotOptions& options, double mm_per_unit) {
  const bool area_ok = area_max.x >= area_min.x && area_max.y >= area_min.y;
  const bool printable_ok = printable_max.x >= printable_min.x && printable_max.y >= printable_min.y;
  const Vec2 area_mid = area_ok ? Vec2{midpoint(area_min.x, area_max.x), midpoint(area_min.y, area_max.y)} : Vec2{};
  const Vec2 printable_mid =
      printable_ok ? Vec2{midpoint(printable_min.x, printable_max.x), midpoint(printable_min.y, printable_max.y)} : Vec2{};
  PlotPlacement p;
  if (sheet.is_model()) {
    if (options.center != std::optional<bool>{false}) {
      p.drawingAnchor = area_mid;
      p.paperAnchor = printable_mid;
    } else {
      p.drawingAnchor = area_ok ? area_min : Vec2{};
      p.paperAnchor = printable_ok ? printable_min : Vec2{};
      // The offset is in millimetres on the paper.
      if (options.offset && positive_finite(mm_per_unit))
        p.paperAnchor = {p.paperAnchor.x + (*options.offset)[0] / mm_per_unit,
                         p.paperAnchor.y + (*options.offset)[1] / mm_per_unit};
    }
  } else if (fitted) {
    p.drawingAnchor = area_mid;
    p.paperAnchor = printable_mid;
  }
  return p;
}

double fit_plot_scale(Vec2 area_min, Vec2 area_max, Vec2 printable_min, Vec2 printable_max) {
  if (!(area_max.x >= area_min.x && area_max.y >= area_min.y)) return 1.0;
  const double w = std::max(span_of(area_min.x, area_max.x), 1e-12);
  const double h = std::max(span_of(area_min.y, area_max.y), 1e-12);
  const bool inverted = !(printable_max.x >= printable_min.x && printable_max.y >= printable_min.y);
  const double pw = inverted ? 0.0 : span_of(printable_min.x, printable_max.x);
  const double ph = inverted ? 0.0 : span_of(printable_min.y, printable_max.y);
  const double s = std::min(pw / w, ph / h);
  return positive_finite(s) ? s : 1.0;
}

double plot_accuracy_mm(std::optional<double> accuracy_mm) {
  return accuracy_mm && *accuracy_mm >= 0.001 && *accuracy_mm <= 10.0 ? *accuracy_mm : 0.05;
}

double plot_chord_tolerance(std::optional<double> accuracy_mm, double mm_per_unit, double scale) {
  const double tolerance = plot_accuracy_mm(accuracy_mm) / mm_per_unit / std::max(scale, 1e-300);
  return positive_finite(tolerance) ? tolerance : 0.001;
}

std::expected<RenderedPlotPage, PlotError> render_plot_page(const doc::Drawing& drawing, const PlotSheet& sheet,
                                                            const PlotOptions& requested,
                                                            const std::vector<PlotLink>& links) {
  const PlotOptions options = effective_page_options(drawing, sheet, requested);
  std::expected<doc::PageSetup, PlotError> setup_or = resolve_page_setup(drawing, sheet, options);
  if (!setup_or) return std::unexpected(std::move(setup_or.error()));
  const doc::PageSetup& setup = *setup_or;
  // Paper-space display lists are not part of this build; a layout sheet says so rather than
  // plotting an empty page.
  if (!sheet.is_model())
    return std::unexpected(PlotError::message("plotting a layout is not available in this build"));

  RenderedPlotPage page;
  const double u = render::mm_per_paper_unit(drawing, setup.paperMm);
  page.mmPerUnit = u;
  double w_mm = positive_finite(setup.widthMm) ? std::min(setup.widthMm, 100000.0) : 215.9;
  double h_mm = positive_finite(setup.heightMm) ? std::min(setup.heightMm, 100000.0) : 279.4;
  const double lo = std::min(w_mm, h_mm), hi = std::max(w_mm, h_mm);
  if (setup.landscape) w_mm = hi, h_mm = lo;
  else w_mm = lo, h_mm = hi;
  const double W = w_mm / u, H = h_mm / u;
  page.paperSize = {W, H};

  double m[4];
  for (int i = 0; i < 4; ++i) {
    const double v = setup.marginsMm[static_cast<std::size_t>(i)];
    m[i] = (std::isfinite(v) && v >= 0.0 ? v : 0.0) / u;
  }
  if (m[0] + m[2] < W && m[1] + m[3] < H) {
    page.printableMin = {std::min(m[0], W - m[2]), std::min(m[1], H - m[3])};
    page.printableMax = {std::max(m[0], W - m[2]), std::max(m[1], H - m[3])};
  } else {
    page.printableMin = {0.0, 0.0};
    page.printableMax = {W, H};
  }

  const bool lineweights = options.lineweights.value_or(sheet.is_model() ? true : setup.lineweights);
  const bool transparency = options.plotTransparency.value_or(setup.plotTransparency);
  const bool fit = options.fit.value_or(sheet.is_model());

  // The plotted area: the window, else (fitting) the sheet's extents.
  std::optional<std::pair<Vec2, Vec2>> area;
  if (options.window) area = {{options.window->x0, options.window->y0}, {options.window->x1, options.window->y1}};
  else if (fit) {
    const geom::Box2 box = doc::space_extents(drawing, doc::SpaceRef{doc::SpaceRef::Model{}});
    area = {box.min, box.max};
  }
  double scale = 1.0;
  if (fit && area) scale = fit_plot_scale(area->first, area->second, page.printableMin, page.printableMax);
  else if (!fit && options.scale && positive_finite(*options.scale)) scale = *options.scale;

  const double tolerance = plot_chord_tolerance(options.accuracyMm, u, scale);
  double view_height = 0.0;
  if (options.window) {
    view_height = options.window->y1 - options.window->y0;
    if (!std::isfinite(view_height)) view_height = std::numeric_limits<double>::max();
  }

  render::RenderOptions ro;
  ro.window.reset();
  ro.tolerance = tolerance;
  ro.min_pattern_length = 0.0;
  ro.point_reference = view_height;
  ro.point_budget = render::kDefaultPointBudget;
  ro.show_text_and_shapes = true;
  ro.show_linetypes = true;
  ro.show_fills = true;
  ro.show_lineweights = lineweights;
  ro.show_transparency = transparency;
  ro.transparency_floor = false;
  page.displayList = render::build_display_list(drawing, ro, /*plotting=*/true);

  // Placement: on the window when the options gave one, else on what was drawn.
  Vec2 place_min = page.displayList.bounds_min, place_max = page.displayList.bounds_max;
  if (options.window) place_min = {options.window->x0, options.window->y0}, place_max = {options.window->x1, options.window->y1};
  if (fit) scale = fit_plot_scale(place_min, place_max, page.printableMin, page.printableMax);
  page.scale = scale;

  page.pointsPerUnit = u * kPointsPerMm;
  const bool placed_page = sheet.is_model() || options.window || fit;
  if (placed_page) {
    const PlotSheet as = options.window ? PlotSheet::model() : sheet;
    const PlotPlacement p = plot_placement(as, place_min, place_max, fit, page.printableMin, page.printableMax, options, u);
    page.drawingAnchor = p.drawingAnchor;
    page.paperAnchor = p.paperAnchor;
  }
  page.pageSize = {W * page.pointsPerUnit, H * page.pointsPerUnit};
  const Vec2 c0 = placed_page ? Vec2{page.printableMin.x * page.pointsPerUnit, page.printableMin.y * page.pointsPerUnit}
                              : Vec2{0.0, 0.0};
  const Vec2 c1 = placed_page ? Vec2{page.printableMax.x * page.pointsPerUnit, page.printableMax.y * page.pointsPerUnit}
                              : page.pageSize;
  page.clipMin = {std::min(c0.x, c1.x), std::min(c0.y, c1.y)};
  page.clipMax = {std::max(c0.x, c1.x), std::max(c0.y, c1.y)};

  if (options.layers) {
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t layer : page.displayList.item_layers) {
      if (page.layersDrawn.size() >= kMaxPageLayers) break;
      if (layer < drawing.layers.size() && seen.insert(layer).second) page.layersDrawn.push_back(layer);
    }
  }

  if (!links.empty()) {
    struct Box {
      double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    };
    std::unordered_map<std::uint64_t, Box> boxes;
    for (const PlotLink& l : links) boxes.emplace(l.handle.value, Box{});
    const render::DisplayList& list = page.displayList;
    for (const render::DisplayItem& item : list.items) {
      if (item.kind == render::ItemKind::InfiniteLine) continue;
      const auto it = boxes.find(item.source);
      if (it == boxes.end()) continue;
      const std::vector<Vec2>& pts = list.points_of(item);
      const std::uint64_t end = std::uint64_t{item.first} + item.count;
      if (item.count == 0 || end > 0xFFFFFFFFull || end > pts.size()) continue;
      for (std::uint64_t i = item.first; i < end; ++i) {
        const Vec2 q = page.to_page(pts[i]);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        Box& b = it->second;
        b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y), b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
      }
    }
    for (const PlotLink& l : links) {
      const Box& b = boxes[l.handle.value];
      if (!(b.x1 >= b.x0 && b.y1 >= b.y0)) continue;
      PlotLinkRect r{std::max(b.x0 - 2.0, page.clipMin.x), std::max(b.y0 - 2.0, page.clipMin.y),
                     std::min(b.x1 + 2.0, page.clipMax.x), std::min(b.y1 + 2.0, page.clipMax.y), l.url};
      if (r.x1 > r.x0 && r.y1 > r.y0) page.linkRects.push_back(std::move(r));
    }
  }
  page.name = plot_sheet_name(sheet);
  return page;
}

}  // namespace ovik::plot
