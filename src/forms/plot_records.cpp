#include "forms/plot_records.hpp"

#include <nlohmann/json.hpp>

#include "forms/members.hpp"

namespace ovik::forms {

template <>
inline constexpr auto kEnumNames<doc::PlotOutput> =
    NameList<5>{"enum PlotOutput", {"pdf", "png", "svg", "eps", "wmf"}};
template <>
inline constexpr auto kEnumNames<doc::Orientation> = NameList<2>{"enum Orientation", {"portrait", "landscape"}, 1};
template <>
inline constexpr auto kEnumNames<doc::EndStyle> =
    NameList<5>{"enum EndStyle", {"object", "butt", "square", "round", "diamond"}};
template <>
inline constexpr auto kEnumNames<doc::JoinStyle> =
    NameList<5>{"enum JoinStyle", {"object", "miter", "bevel", "round", "diamond"}};
template <>
inline constexpr auto kEnumNames<doc::FillStyle> =
    NameList<10>{"enum FillStyle",
                 {"object", "solid", "checkerboard", "crosshatch", "diamonds", "horizontalBars", "slantLeft",
                  "slantRight", "squareDots", "verticalBars"}};
template <>
inline constexpr auto kEnumNames<doc::PlotStyleKind> =
    NameList<2>{"enum PlotStyleKind", {"colorDependent", "named"}};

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
  static constexpr std::string_view type = "struct PlotStyle";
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
  static constexpr std::string_view type = "struct PlotStyleTable";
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

ordered_json plot_style_to_json(const doc::PlotStyle& style) {
  return Record<doc::PlotStyle>::tree<ordered_json>(style);
}

ordered_json plot_style_table_to_json(const doc::PlotStyleTable& table) {
  return Record<doc::PlotStyleTable>::tree<ordered_json>(table);
}

}  // namespace ovik::forms

namespace ovik::forms {

base::Result<doc::PlotStyleTable> plot_style_table_from_json(const nlohmann::json& j) {
  return Record<doc::PlotStyleTable>::read(j);
}

}  // namespace ovik::forms
