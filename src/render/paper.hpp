#pragma once
// Standard paper and layout sheets: the 25 named paper sizes with their aliases, the look-up by
// a loosely written name, a drawing's default page setup, the millimetres one paper unit stands
// for, a layout's sheet and printable area, and the plot area a page setup asks for.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

struct PaperSize {
  std::string_view name;
  std::vector<std::string_view> aliases;
  double width_mm = 0.0, height_mm = 0.0;  // portrait: width <= height
  bool inch = false;
};

// The table in look-up order.
std::span<const PaperSize> paper_sizes();
// White space (Unicode spaces too), "-" and "_" removed, ASCII letters lower-cased.
std::string paper_name_key(std::string_view name);
// The first row whose name or an alias has the same key.
std::optional<PaperSize> find_paper(std::string_view name);

// The page setup a drawing's layouts start from: ANSI A or A4 by INSUNITS, else MEASUREMENT.
doc::PageSetup default_page_setup(const doc::Drawing& drawing);
// 25.4 when paper units are inches, 1.0 for millimetres; unset follows MEASUREMENT.
double mm_per_paper_unit(const doc::Drawing& drawing, std::optional<bool> paper_mm);
// The sheet and printable area of the layout (exact name first, then ASCII case-insensitive).
std::optional<LayoutPaper> layout_paper_size_mm(const doc::Drawing& drawing, std::string_view layout);

struct LayoutPlotArea {
  bool window = false;
  Vec2 min, max;
  bool custom_scale = false;
  double scale = 1.0;
  bool fit = false;
  bool center = false;
  friend bool operator==(const LayoutPlotArea&, const LayoutPlotArea&) = default;
};
LayoutPlotArea layout_plot_area(const doc::PageSetup& setup);

}  // namespace ovik::render
