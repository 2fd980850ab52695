#include "doc/plot_records.hpp"

#include <string>

#include "base/strings.hpp"

namespace ovik::doc {
namespace {

PlotStyle default_style(std::string name) {
  PlotStyle s;
  s.name = std::move(name);
  return s;
}

// The 255 styles of a colour-dependent table, Color_1 to Color_255.
std::vector<PlotStyle> color_styles(const PlotStyle& each) {
  std::vector<PlotStyle> out;
  out.reserve(255);
  for (int i = 1; i <= 255; ++i) {
    PlotStyle s = each;
    s.name = "Color_" + std::to_string(i);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

std::optional<PlotStyleTable> builtin_plot_style_tables(std::string_view name) {
  std::string key = base::to_ascii_lower(base::trim(name));
  if (!key.ends_with(".ctb") && !key.ends_with(".stb")) key += ".ctb";
  const colour::Color black = colour::True{{0, 0, 0}};

  if (key == "default.ctb") {
    return PlotStyleTable{key, "Object colours, linetypes and lineweights", PlotStyleKind::ColorDependent,
                          color_styles(PlotStyle{})};
  }
  if (key == "monochrome.ctb") {
    PlotStyle each;
    each.color = black;
    return PlotStyleTable{key, "Every colour prints black", PlotStyleKind::ColorDependent, color_styles(each)};
  }
  if (key == "grayscale.ctb") {
    PlotStyle each;
    each.grayscale = true;
    return PlotStyleTable{key, "Every colour prints as the grey of its luminance", PlotStyleKind::ColorDependent,
                          color_styles(each)};
  }
  if (key == "default.stb") {
    PlotStyle blackStyle = default_style("Black");
    blackStyle.color = black;
    PlotStyle screened = default_style("Screened 50%");
    screened.screening = 50;
    PlotStyle thick = default_style("Thick");
    thick.lineweight = 50;
    return PlotStyleTable{key, "Normal keeps object properties; Black, Screened 50% and Thick",
                          PlotStyleKind::Named,
                          {default_style("Normal"), std::move(blackStyle), std::move(screened), std::move(thick)}};
  }
  if (key == "monochrome.stb") {
    PlotStyle normal = default_style("Normal");
    normal.color = black;
    PlotStyle screened = default_style("Screened 50%");
    screened.color = black;
    screened.screening = 50;
    return PlotStyleTable{key, "Normal prints black; Screened 50% prints grey", PlotStyleKind::Named,
                          {std::move(normal), std::move(screened)}};
  }
  return std::nullopt;
}

}  // namespace ovik::doc
