#include "forms/plot_records.hpp"

#include <nlohmann/json.hpp>

#include "forms/members.hpp"

namespace ovik::forms {

template <>
struct EnumNames<doc::PlotOutput> {
  static constexpr std::array<std::string_view, 5> names{"pdf", "png", "svg", "eps", "wmf"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum PlotOutput";
};

template <>
struct EnumNames<doc::Orientation> {
  static constexpr std::array<std::string_view, 2> names{"portrait", "landscape"};
  static constexpr std::size_t fallback = 1;
  static constexpr std::string_view type = "enum Orientation";
};

template <>
struct EnumNames<doc::EndStyle> {
  static constexpr std::array<std::string_view, 5> names{"object", "butt", "square", "round", "diamond"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum EndStyle";
};

template <>
struct EnumNames<doc::JoinStyle> {
  static constexpr std::array<std::string_view, 5> names{"object", "miter", "bevel", "round", "diamond"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum JoinStyle";
};

template <>
struct EnumNames<doc::FillStyle> {
  static constexpr std::array<std::string_view, 10> names{
      "object",         "solid",     "checkerboard", "crosshatch", "diamonds",
      "horizontalBars", "slantLeft", "slantRight",   "squareDots", "verticalBars"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum FillStyle";
};

template <>
struct EnumNames<doc::PlotStyleKind> {
  static constexpr std::array<std::string_view, 2> names{"colorDependent", "named"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum PlotStyleKind";
};

template <>
struct Members<doc::DevicePaper> {
  using T = doc::DevicePaper;
  // The sizes are kept as they are in the tree (a NaN prints as null all the same).
  static constexpr auto list = std::tuple{member("name", &T::name), member<PlainReal>("width", &T::width),
                                          member<PlainReal>("height", &T::height), member("margins", &T::margins)};
};

template <>
struct Members<doc::PlotterConfig> {
  using T = doc::PlotterConfig;
  static constexpr auto list = std::tuple{
      member("name", &T::name),           member("description", &T::description),
      member("output", &T::output),       member("resolution", &T::resolution),
      member("orientation", &T::orientation), member("defaultPaper", &T::defaultPaper),
      member("papers", &T::papers),
  };
};

template <>
struct Members<doc::PlotStyle> {
  using T = doc::PlotStyle;
  static constexpr auto list = std::tuple{
      member("name", &T::name),
      member("description", &T::description, Presence::UnlessEmpty),
      member("color", &T::color, Presence::UnlessNone),
      member("grayscale", &T::grayscale, Presence::UnlessDefault),
      member("screening", &T::screening).when([](const T& s) { return s.screening < 100; }),
      member("linetype", &T::linetype, Presence::UnlessNone),
      member("lineweight", &T::lineweight, Presence::UnlessNone),
      member("end", &T::end, Presence::UnlessDefault),
      member("join", &T::join, Presence::UnlessDefault),
      member("fill", &T::fill, Presence::UnlessDefault),
  };
};

template <>
struct Members<doc::PlotStyleTable> {
  using T = doc::PlotStyleTable;
  static constexpr auto list = std::tuple{member("name", &T::name), member("description", &T::description),
                                          member("kind", &T::kind), member("styles", &T::styles)};
};

using nlohmann::ordered_json;

ordered_json device_paper_to_json(const doc::DevicePaper& paper) {
  return Record<doc::DevicePaper>::tree<ordered_json>(paper);
}

ordered_json plotter_config_to_json(const doc::PlotterConfig& config) {
  return Record<doc::PlotterConfig>::tree<ordered_json>(config);
}

ordered_json plot_style_to_json(const doc::PlotStyle& style) { return Record<doc::PlotStyle>::tree<ordered_json>(style); }

ordered_json plot_style_table_to_json(const doc::PlotStyleTable& table) {
  return Record<doc::PlotStyleTable>::tree<ordered_json>(table);
}

}  // namespace ovik::forms
