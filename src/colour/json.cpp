#include "colour/json.hpp"

#include <nlohmann/json.hpp>

#include "base/json_errors.hpp"

namespace ovik::colour {

namespace je = base::json_errors;
using nlohmann::json;

namespace {

// One palette index or channel: an integer 0..255 (7.0 is not an integer).
base::Result<std::uint8_t> color_byte_from(const json& j) {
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

}  // namespace

std::string surplus_elements_message(std::size_t n) { return je::invalid_length(n, "fewer elements in array"); }

constexpr std::string_view kColorEnum = "adjacently tagged enum Color";
constexpr std::string_view kRgbTuple = "tuple struct Rgb with 3 elements";

base::Result<ColorTag> color_tag_from_json(const json& tag) {
  if (!tag.is_string()) return base::fail(je::invalid_type(tag, "variant identifier"));
  const auto& name = tag.get_ref<const std::string&>();
  if (name == "byLayer") return ColorTag::ByLayer;
  if (name == "byBlock") return ColorTag::ByBlock;
  if (name == "index") return ColorTag::Index;
  if (name == "true") return ColorTag::True;
  return base::fail(je::unknown_variant(name, {"byLayer", "byBlock", "index", "true"}));
}




// The colour of a tag and its content (none when the content is absent).
base::Result<Color> color_from_tag_and_content(ColorTag tag, const json* content) {
  switch (tag) {
    case ColorTag::ByLayer:
    case ColorTag::ByBlock:
      if (content && !content->is_null())
        return base::fail(je::invalid_type(*content, tag == ColorTag::ByLayer ? "unit variant Color::ByLayer"
                                                                              : "unit variant Color::ByBlock"));
      if (tag == ColorTag::ByLayer) return Color{ByLayer{}};
      return Color{ByBlock{}};
    case ColorTag::Index: {
      if (!content) return base::fail(je::missing_field("value"));
      auto n = color_byte_from(*content);
      if (!n) return std::unexpected(n.error());
      return Color{Index{*n}};
    }
    case ColorTag::True: break;
  }
  if (!content) return base::fail(je::missing_field("value"));
  if (!content->is_array()) return base::fail(je::invalid_type(*content, "tuple struct Rgb"));
  std::uint8_t ch[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3 && i < content->size(); ++i) {
    auto v = color_byte_from((*content)[i]);
    if (!v) return std::unexpected(v.error());
    ch[i] = *v;
  }
  if (content->size() < 3) return base::fail(je::invalid_length(content->size(), kRgbTuple));
  if (content->size() > 3) return base::fail(surplus_elements_message(content->size()));
  return Color{True{Rgb{ch[0], ch[1], ch[2]}}};
}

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

base::Result<Color> color_from_json(const json& value) {
  if (value.is_object()) {
    // Keys come in byte order here, so "kind" is known before "value" is looked at.
    const auto kind = value.find("kind");
    if (kind == value.end()) return base::fail(je::missing_field("kind"));
    auto tag = color_tag_from_json(*kind);
    if (!tag) return std::unexpected(tag.error());
    const auto content = value.find("value");
    return color_from_tag_and_content(*tag, content == value.end() ? nullptr : &*content);
  }
  if (value.is_array()) {
    if (value.size() < 2) {
      if (value.size() == 1)
        if (auto tag = color_tag_from_json(value[0]); !tag) return std::unexpected(tag.error());
      return base::fail(je::invalid_length(value.size(), kColorEnum));
    }
    auto tag = color_tag_from_json(value[0]);
    if (!tag) return std::unexpected(tag.error());
    auto c = color_from_tag_and_content(*tag, &value[1]);
    if (!c) return c;
    if (value.size() > 2) return base::fail(surplus_elements_message(value.size()));
    return c;
  }
  return base::fail(je::invalid_type(value, kColorEnum));
}

}  // namespace ovik::colour
