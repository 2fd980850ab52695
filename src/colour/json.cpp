#include "colour/json.hpp"

#include <nlohmann/json.hpp>

#include "base/json_errors.hpp"

namespace ovik::colour {

namespace je = base::json_errors;
using nlohmann::json;

namespace {

constexpr const char* kRgbTuple = "tuple struct Rgb with 3 elements";

// One unsigned 8-bit number: an integer 0..255 (a float, even 5.0, is a type error).
base::Result<std::uint8_t> u8_from_json(const json& j) {
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > 255) return base::fail(je::invalid_value(j, "u8"));
    return static_cast<std::uint8_t>(j.get<std::uint64_t>());
  }
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < 0 || v > 255) return base::fail(je::invalid_value(j, "u8"));
    return static_cast<std::uint8_t>(v);
  }
  return base::fail(je::invalid_type(j, "u8"));
}

base::Result<Rgb> rgb_from_json(const json& j) {
  if (!j.is_array()) return base::fail(je::invalid_type(j, "tuple struct Rgb"));
  // Elements are read in order before the length is judged, so a bad leading channel is
  // reported first.
  std::uint8_t ch[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3 && i < j.size(); ++i) {
    auto v = u8_from_json(j[i]);
    if (!v) return std::unexpected(v.error());
    ch[i] = *v;
  }
  if (j.size() != 3) return base::fail(je::invalid_length(j.size(), kRgbTuple));
  return Rgb{ch[0], ch[1], ch[2]};
}

}  // namespace

json color_to_json(const Color& c) {
  struct V {
    json operator()(ByLayer) const { return json{{"kind", "byLayer"}}; }
    json operator()(ByBlock) const { return json{{"kind", "byBlock"}}; }
    json operator()(Index i) const { return json{{"kind", "index"}, {"value", i.value}}; }
    json operator()(True t) const {
      return json{{"kind", "true"}, {"value", json::array({t.rgb.r, t.rgb.g, t.rgb.b})}};
    }
  };
  return std::visit(V{}, c);
}

base::Result<Color> color_from_json(const json& j) {
  if (!j.is_object()) return base::fail(je::invalid_type(j, "adjacently tagged enum Color"));
  const auto kind = j.find("kind");
  if (kind == j.end()) return base::fail(je::missing_field("kind"));
  if (!kind->is_string()) return base::fail(je::invalid_type(*kind, "variant identifier"));
  const auto& name = kind->get_ref<const std::string&>();
  if (name == "byLayer") return ByLayer{};
  if (name == "byBlock") return ByBlock{};
  if (name != "index" && name != "true")
    return base::fail(je::unknown_variant(name, {"byLayer", "byBlock", "index", "true"}));

  const auto value = j.find("value");
  if (value == j.end()) return base::fail(je::missing_field("value"));
  if (name == "index") {
    auto n = u8_from_json(*value);
    if (!n) return std::unexpected(n.error());
    return Index{*n};
  }
  auto rgb = rgb_from_json(*value);
  if (!rgb) return std::unexpected(rgb.error());
  return True{*rgb};
}

}  // namespace ovik::colour
