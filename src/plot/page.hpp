#pragma once
// One sheet on its paper: the page setup in force, the paper and printable area, the scale, where
// the drawing lands, and the sheet's display list, ready for a vector writer.
//
// A drawing point p lands on the paper at
//   ((p − drawingAnchor) × scale + paperAnchor) × pointsPerUnit   (points, y up from lower left)
// with the anchors, the printable area and the paper size in paper units (inches or
// millimetres).

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "geom/vec.hpp"
#include "plot/options.hpp"
#include "render/display_list.hpp"

namespace ovik::plot {

using geom::Vec2;

// A link area on a page, in points.
struct PlotLinkRect {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  std::string url;
  friend bool operator==(const PlotLinkRect&, const PlotLinkRect&) = default;
};

struct RenderedPlotPage {
  render::DisplayList displayList;  // drawing units
  std::vector<std::uint32_t> layersDrawn;
  std::vector<PlotLinkRect> linkRects;
  std::string name;
  Vec2 pageSize;  // points
  Vec2 drawingAnchor, paperAnchor;
  double scale = 1.0;  // paper units per drawing unit
  double pointsPerUnit = 72.0;
  Vec2 printableMin, printableMax;  // paper units
  Vec2 paperSize;                   // paper units
  double mmPerUnit = 25.4;
  Vec2 clipMin, clipMax;  // points

  // The page point of a drawing point.
  Vec2 to_page(Vec2 p) const noexcept {
    return {((p.x - drawingAnchor.x) * scale + paperAnchor.x) * pointsPerUnit,
            ((p.y - drawingAnchor.y) * scale + paperAnchor.y) * pointsPerUnit};
  }
};

struct PlotPlacement {
  Vec2 drawingAnchor, paperAnchor;
  friend bool operator==(const PlotPlacement&, const PlotPlacement&) = default;
};

// Points per millimetre.
inline constexpr double kPointsPerMm = 72.0 / 25.4;
// Largest side of a custom paper, in millimetres.
inline constexpr double kMaxCustomPaperMm = 5080.0;
// Most layers listed per page.
inline constexpr std::size_t kMaxPageLayers = 4096;

// What a layout's page setup contributes where the options leave it open.
PlotOptions effective_page_options(const doc::Drawing& drawing, const PlotSheet& sheet, const PlotOptions& options);
// The page setup in force: the sheet's own (model space: the drawing's default), then the
// options' paper, size, orientation, plot-style table and (model space) margins.
std::expected<doc::PageSetup, PlotError> resolve_page_setup(const doc::Drawing& drawing, const PlotSheet& sheet,
                                                            const PlotOptions& options);
// Where the area lands: anchors in drawing units and paper units (the options' offset, in
// millimetres, is divided by the millimetres per paper unit).
PlotPlacement plot_placement(const PlotSheet& sheet, Vec2 area_min, Vec2 area_max, bool fitted, Vec2 printable_min,
                             Vec2 printable_max, const PlotOptions& options, double mm_per_unit);
// The largest scale that puts the area into the printable area; 1 when there is none.
double fit_plot_scale(Vec2 area_min, Vec2 area_max, Vec2 printable_min, Vec2 printable_max);

// The chord accuracy on paper in millimetres: the options' when from 0.001 to 10, else 0.05.
double plot_accuracy_mm(std::optional<double> accuracy_mm);
// That accuracy in drawing units at a scale (paper units per drawing unit); 0.001 when it is not
// a positive finite number.
double plot_chord_tolerance(std::optional<double> accuracy_mm, double mm_per_unit, double scale);

std::expected<RenderedPlotPage, PlotError> render_plot_page(const doc::Drawing& drawing, const PlotSheet& sheet,
                                                            const PlotOptions& options,
                                                            const std::vector<PlotLink>& links);

}  // namespace ovik::plot
