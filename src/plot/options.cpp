#include "plot/options.hpp"
#include "plot/numbers.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/strings.hpp"

namespace ovik::plot {
namespace {

using Json = nlohmann::json;

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Any of JSON's three number kinds as a 64-bit float.
std::optional<double> number_of(const Json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<bool> bool_of(const Json* v) {
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::string> string_of(const Json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::array<double, 2>> offset_of(const Json* v) {
  if (!v || !v->is_array() || v->size() != 2) return std::nullopt;
  const std::optional<double> x = number_of(&(*v)[0]), y = number_of(&(*v)[1]);
  if (!x || !y) return std::nullopt;
  for (double c : {*x, *y})
    if (!std::isfinite(c) || std::fabs(c) > kMaxPlotOffset) return std::nullopt;
  return std::array<double, 2>{*x, *y};
}

}  // namespace

std::string PlotError::text() const {
  if (const auto* u = std::get_if<UnsupportedType>(&value)) return "unsupported file type `" + u->kind + "`";
  return std::get<Message>(value).text;
}

std::string plot_sheet_name(const PlotSheet& sheet) { return sheet.layout ? *sheet.layout : std::string("Model"); }

std::string truncate_chars(std::string_view text, std::size_t n) { return std::string(base::utf8_prefix(text, n)); }

std::optional<PlotWindow> plot_window_from_json(const Json* value) {
  if (!value || !value->is_array() || value->size() < 2) return std::nullopt;
  double c[4];
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& corner = (*value)[i];
    if (!corner.is_array() || corner.size() < 2) return std::nullopt;
    const std::optional<double> x = number_of(&corner[0]), y = number_of(&corner[1]);
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    c[2 * i] = *x;
    c[2 * i + 1] = *y;
  }
  PlotWindow w{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]), std::max(c[1], c[3])};
  if (!(w.x1 - w.x0 > 0.0) || !(w.y1 - w.y0 > 0.0)) return std::nullopt;
  return w;
}

std::optional<std::array<double, 4>> plot_margins_from_json(const Json* value) {
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<double> numbers;
  for (std::size_t i = 0; i < value->size() && i < 5; ++i)
    if (const std::optional<double> n = number_of(&(*value)[i])) numbers.push_back(*n);
  if (numbers.size() != 4) return std::nullopt;
  std::array<double, 4> m{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!std::isfinite(numbers[i]) || numbers[i] < 0.0 || numbers[i] > 1000.0) return std::nullopt;
    m[i] = numbers[i];
  }
  return m;
}

std::optional<PlotLink> plot_link_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  PlotLink link;
  const Json* h = member(value, "handle");
  if (h && h->is_string()) {
    const std::optional<doc::Handle> parsed = doc::parse_handle_hex(h->get_ref<const std::string&>());
    if (!parsed) return std::nullopt;
    link.handle = *parsed;
  } else if (h && h->is_number_unsigned()) {
    link.handle = doc::Handle{h->get<std::uint64_t>()};
  } else if (h && h->is_number_integer() && h->get<std::int64_t>() >= 0) {
    link.handle = doc::Handle{static_cast<std::uint64_t>(h->get<std::int64_t>())};
  } else {
    return std::nullopt;
  }
  const std::optional<std::string> url = string_of(member(value, "url"));
  if (!url) return std::nullopt;
  const std::string_view trimmed = base::trim(*url);
  if (trimmed.empty()) return std::nullopt;
  link.url = std::string(trimmed);
  return link;
}

PlotOptions plot_options_from_json(const Json& value) {
  PlotOptions o;
  if (!value.is_object()) return o;
  const auto key = [&](std::string_view k) { return member(value, k); };

  const std::optional<double> w = number_of(key("width")), h = number_of(key("height"));
  if (w && h && positive_finite(*w) && positive_finite(*h)) o.size = std::array<double, 2>{*w, *h};
  if (const std::optional<std::string> t = string_of(key("text")); t && t->size() == 8 && base::iequals_ascii(*t, "geometry"))
    o.textAsGeometry = true;
  if (const auto b = bool_of(key("layers"))) o.layers = *b;
  if (const auto b = bool_of(key("offLayers"))) o.offLayers = *b;
  if (const Json* links = key("links"); links && links->is_array()) {
    for (std::size_t i = 0; i < links->size() && i < kMaxPlotLinks; ++i)
      if (std::optional<PlotLink> l = plot_link_from_json((*links)[i])) o.links.push_back(std::move(*l));
  }
  if (const auto s = string_of(key("plotStyleTable"))) o.plotStyleTable = truncate_chars(*s, 260);
  o.paper = string_of(key("paper"));
  o.landscape = bool_of(key("landscape"));
  o.fit = bool_of(key("fit"));
  if (const auto s = number_of(key("scale")); s && positive_finite(*s)) o.scale = *s;
  o.center = bool_of(key("center"));
  o.offset = offset_of(key("offset"));
  o.lineweights = bool_of(key("lineweights"));
  if (const auto b = bool_of(key("compress"))) o.compress = *b;
  if (auto t = string_of(key("title"))) o.title = std::move(*t);
  o.window = plot_window_from_json(key("window"));
  o.margins = plot_margins_from_json(key("margins"));
  if (const auto b = bool_of(key("hyperlinks"))) o.hyperlinks = *b;
  o.plotTransparency = bool_of(key("plotTransparency"));
  o.accuracyMm = number_of(key("accuracyMm"));
  if (auto p = string_of(key("path")); p && !base::trim(*p).empty()) o.path = std::move(*p);
  return o;
}

std::expected<void, PlotError> check_plot_offset(const Json& request) {
  if (!request.is_object() || !request.contains("offset")) return {};
  if (offset_of(member(request, "offset"))) return {};
  return std::unexpected(PlotError::message(fmt::format(
      "plot offset must contain exactly two finite values from -{} to {}", kMaxPlotOffset, kMaxPlotOffset)));
}

}  // namespace ovik::plot
