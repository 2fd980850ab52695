#pragma once
// The plot records a drawing keeps or refers to: plot style tables with their styles, and
// plotter configurations with their papers; their JSON form as written (keys in the order
// listed, default values left out where stated), and the built-in plot style tables.

#include <nlohmann/json_fwd.hpp>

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

std::string_view plot_output_name(PlotOutput v);
std::string_view orientation_name(Orientation v);
std::string_view end_style_name(EndStyle v);
std::string_view join_style_name(JoinStyle v);
std::string_view fill_style_name(FillStyle v);
std::string_view plot_style_kind_name(PlotStyleKind v);

// Keys in declaration order; a margin that is not finite is written as null.
nlohmann::ordered_json device_paper_to_json(const DevicePaper& paper);
nlohmann::ordered_json plotter_config_to_json(const PlotterConfig& config);
// `name` always; every other key only when it differs from the default style.
nlohmann::ordered_json plot_style_to_json(const PlotStyle& style);
nlohmann::ordered_json plot_style_table_to_json(const PlotStyleTable& table);

// default.ctb, monochrome.ctb, grayscale.ctb, default.stb and monochrome.stb. The name is
// trimmed and its ASCII letters lower-cased; without a ".ctb" or ".stb" ending, ".ctb" is
// assumed. A new table on every call; none for any other name.
std::optional<PlotStyleTable> builtin_plot_style_tables(std::string_view name);

}  // namespace ovik::doc
