#pragma once
// The plot records a drawing keeps or refers to: plot style tables with their styles, and
// plotter configurations with their papers, and the built-in plot style tables. Their JSON form
// is in forms/plot_records.hpp.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour/color.hpp"

namespace ovik::doc {

struct DevicePaper {
  std::string name;
  double width = 210.0;   // mm
  double height = 297.0;  // mm
  std::array<double, 4> margins{};  // left, bottom, right, top, in mm
  friend bool operator==(const DevicePaper&, const DevicePaper&) = default;
};

enum class PlotOutput : std::uint8_t { Pdf, Png, Svg, Eps, Wmf };
enum class Orientation : std::uint8_t { Portrait, Landscape };

struct PlotterConfig {
  std::string name;
  std::string description;
  PlotOutput output = PlotOutput::Pdf;
  std::uint32_t resolution = 300;  // dots per inch
  Orientation orientation = Orientation::Landscape;
  std::string defaultPaper;
  std::vector<DevicePaper> papers;
  friend bool operator==(const PlotterConfig&, const PlotterConfig&) = default;
};

// "object" keeps the object's own setting.
enum class EndStyle : std::uint8_t { Object, Butt, Square, Round, Diamond };
enum class JoinStyle : std::uint8_t { Object, Miter, Bevel, Round, Diamond };
enum class FillStyle : std::uint8_t {
  Object, Solid, Checkerboard, Crosshatch, Diamonds, HorizontalBars, SlantLeft, SlantRight, SquareDots,
  VerticalBars
};
enum class PlotStyleKind : std::uint8_t { ColorDependent, Named };

// The default style changes nothing when applied.
struct PlotStyle {
  std::string name;
  std::string description;
  std::optional<colour::Color> color;
  bool grayscale = false;
  std::uint8_t screening = 100;  // percent
  std::optional<std::string> linetype;
  std::optional<std::uint16_t> lineweight;  // hundredths of a millimetre
  EndStyle end = EndStyle::Object;
  JoinStyle join = JoinStyle::Object;
  FillStyle fill = FillStyle::Object;
  friend bool operator==(const PlotStyle&, const PlotStyle&) = default;
};

struct PlotStyleTable {
  std::string name;
  std::string description;
  PlotStyleKind kind = PlotStyleKind::ColorDependent;
  std::vector<PlotStyle> styles;
  friend bool operator==(const PlotStyleTable&, const PlotStyleTable&) = default;
};

// default.ctb, monochrome.ctb, grayscale.ctb, default.stb and monochrome.stb. The name is
// trimmed and its ASCII letters lower-cased; without a ".ctb" or ".stb" ending, ".ctb" is
// assumed. A new table on every call; none for any other name.
std::optional<PlotStyleTable> builtin_plot_style_tables(std::string_view name);

}  // namespace ovik::doc
