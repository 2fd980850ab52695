#pragma once
// The options of one plot: what a plot request's JSON object asks of the paper, the area, the
// scale and the output. Reading is lenient (a key that is absent, of another type or out of
// range keeps its default); the checks that must refuse a value are separate.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.hpp"
#include "doc/plot_records.hpp"

namespace ovik::plot {

// The error of every plot request: a complete message, or an output kind that cannot be
// written ("unsupported file type `eps`").
struct PlotError {
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  struct UnsupportedType {
    std::string kind;  // lower-cased
    friend bool operator==(const UnsupportedType&, const UnsupportedType&) = default;
  };
  std::variant<Message, UnsupportedType> value;

  static PlotError message(std::string text) { return {Message{std::move(text)}}; }
  std::string text() const;
  friend bool operator==(const PlotError&, const PlotError&) = default;
};

// The sheet a plot targets: model space, or a layout by its name.
struct PlotSheet {
  std::optional<std::string> layout;  // none: model space
  static PlotSheet model() { return {}; }
  static PlotSheet named(std::string name) { return {std::move(name)}; }
  bool is_model() const noexcept { return !layout.has_value(); }
  friend bool operator==(const PlotSheet&, const PlotSheet&) = default;
};

// "Model" for model space, else the layout's name.
std::string plot_sheet_name(const PlotSheet& sheet);

// A clickable area over an entity's drawn outline.
struct PlotLink {
  doc::Handle handle;
  std::string url;  // trimmed, never empty
  friend bool operator==(const PlotLink&, const PlotLink&) = default;
};

// Min x, min y, max x, max y in drawing units.
struct PlotWindow {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  friend bool operator==(const PlotWindow&, const PlotWindow&) = default;
};

struct PlotOptions {
  std::optional<std::array<double, 2>> size;  // custom paper width and height in millimetres
  bool textAsGeometry = false;
  bool layers = true;
  bool offLayers = false;
  std::vector<PlotLink> links;
  std::optional<std::string> plotStyleTable;
  std::optional<std::string> paper;
  std::optional<bool> landscape;
  std::optional<bool> fit;
  std::optional<double> scale;
  std::optional<bool> center;
  std::optional<std::array<double, 2>> offset;  // millimetres on the paper
  std::optional<bool> lineweights;
  bool compress = true;
  std::string title;
  std::optional<PlotWindow> window;
  std::optional<std::array<double, 4>> margins;  // left, bottom, right, top in millimetres
  bool hyperlinks = true;
  std::optional<bool> plotTransparency;
  std::optional<double> accuracyMm;
  std::optional<std::string> path;
  // Never read from JSON: the plot hook fills it from a plot-style file.
  std::shared_ptr<const doc::PlotStyleTable> styleTableOverride;
};

// Largest absolute offset, in millimetres.
inline constexpr double kMaxPlotOffset = 100000.0;
// Most links one request carries.
inline constexpr std::size_t kMaxPlotLinks = 10000;

PlotOptions plot_options_from_json(const nlohmann::json& value);
std::optional<PlotWindow> plot_window_from_json(const nlohmann::json* value);
std::optional<std::array<double, 4>> plot_margins_from_json(const nlohmann::json* value);
std::optional<PlotLink> plot_link_from_json(const nlohmann::json& value);
// A request with the key "offset" (whatever its value) must give two finite numbers within
// ±100000.
std::expected<void, PlotError> check_plot_offset(const nlohmann::json& request);
// The first n characters (Unicode scalar values) of a UTF-8 text.
std::string truncate_chars(std::string_view text, std::size_t n);

}  // namespace ovik::plot
