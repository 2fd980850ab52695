#include "doc/plot_records.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "base/strings.hpp"
#include "colour/json.hpp"

namespace ovik::doc {
namespace {

using nlohmann::ordered_json;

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

std::string_view plot_output_name(PlotOutput v) {
  switch (v) {
    case PlotOutput::Pdf: return "pdf";
    case PlotOutput::Png: return "png";
    case PlotOutput::Svg: return "svg";
    case PlotOutput::Eps: return "eps";
    case PlotOutput::Wmf: return "wmf";
  }
  return "pdf";
}

std::string_view orientation_name(Orientation v) { return v == Orientation::Portrait ? "portrait" : "landscape"; }

std::string_view end_style_name(EndStyle v) {
  switch (v) {
    case EndStyle::Object: return "object";
    case EndStyle::Butt: return "butt";
    case EndStyle::Square: return "square";
    case EndStyle::Round: return "round";
    case EndStyle::Diamond: return "diamond";
  }
  return "object";
}

std::string_view join_style_name(JoinStyle v) {
  switch (v) {
    case JoinStyle::Object: return "object";
    case JoinStyle::Miter: return "miter";
    case JoinStyle::Bevel: return "bevel";
    case JoinStyle::Round: return "round";
    case JoinStyle::Diamond: return "diamond";
  }
  return "object";
}

std::string_view fill_style_name(FillStyle v) {
  switch (v) {
    case FillStyle::Object: return "object";
    case FillStyle::Solid: return "solid";
    case FillStyle::Checkerboard: return "checkerboard";
    case FillStyle::Crosshatch: return "crosshatch";
    case FillStyle::Diamonds: return "diamonds";
    case FillStyle::HorizontalBars: return "horizontalBars";
    case FillStyle::SlantLeft: return "slantLeft";
    case FillStyle::SlantRight: return "slantRight";
    case FillStyle::SquareDots: return "squareDots";
    case FillStyle::VerticalBars: return "verticalBars";
  }
  return "object";
}

std::string_view plot_style_kind_name(PlotStyleKind v) {
  return v == PlotStyleKind::Named ? "named" : "colorDependent";
}

ordered_json device_paper_to_json(const DevicePaper& paper) {
  ordered_json j = ordered_json::object();
  j["name"] = paper.name;
  j["width"] = paper.width;
  j["height"] = paper.height;
  ordered_json margins = ordered_json::array();
  for (double m : paper.margins) {
    if (std::isfinite(m)) margins.push_back(m);
    else margins.push_back(nullptr);
  }
  j["margins"] = std::move(margins);
  return j;
}

ordered_json plotter_config_to_json(const PlotterConfig& config) {
  ordered_json j = ordered_json::object();
  j["name"] = config.name;
  j["description"] = config.description;
  j["output"] = plot_output_name(config.output);
  j["resolution"] = config.resolution;
  j["orientation"] = orientation_name(config.orientation);
  j["defaultPaper"] = config.defaultPaper;
  ordered_json papers = ordered_json::array();
  for (const auto& p : config.papers) papers.push_back(device_paper_to_json(p));
  j["papers"] = std::move(papers);
  return j;
}

ordered_json plot_style_to_json(const PlotStyle& style) {
  ordered_json j = ordered_json::object();
  j["name"] = style.name;
  if (!style.description.empty()) j["description"] = style.description;
  if (style.color) j["color"] = ordered_json(colour::color_to_json(*style.color));
  if (style.grayscale) j["grayscale"] = true;
  if (style.screening < 100) j["screening"] = style.screening;
  if (style.linetype) j["linetype"] = *style.linetype;
  if (style.lineweight) j["lineweight"] = *style.lineweight;
  if (style.end != EndStyle::Object) j["end"] = end_style_name(style.end);
  if (style.join != JoinStyle::Object) j["join"] = join_style_name(style.join);
  if (style.fill != FillStyle::Object) j["fill"] = fill_style_name(style.fill);
  return j;
}

ordered_json plot_style_table_to_json(const PlotStyleTable& table) {
  ordered_json j = ordered_json::object();
  j["name"] = table.name;
  j["description"] = table.description;
  j["kind"] = plot_style_kind_name(table.kind);
  ordered_json styles = ordered_json::array();
  for (const auto& s : table.styles) styles.push_back(plot_style_to_json(s));
  j["styles"] = std::move(styles);
  return j;
}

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
