#include "forms/layer.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "forms/entity_lists.hpp"
#include "forms/members.hpp"

namespace ovik::forms {

namespace {

namespace je = base::json_errors;

constexpr std::string_view kType = "struct Layer";
constexpr std::array<std::string_view, 12> kKeys{"name",   "color",        "linetype",    "lineweight",
                                                 "on",     "frozen",       "locked",      "plot",
                                                 "transparency", "description", "plotStyle", "vpFreezeNew"};

std::optional<std::size_t> layer_field_from_key(std::string_view key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    if (kKeys[i] == key) return i;
  return std::nullopt;
}

base::Result<std::string> string_value(const Json& v) {
  if (!v.is_string()) return base::fail(je::invalid_type(v, "a string"));
  return v.get<std::string>();
}

// A line weight as the writer gives it: "byLayer", "byBlock", "default" or {"mm100": n}.
base::Result<doc::Lineweight> lineweight_value(const Json& v) {
  if (v.is_string()) {
    const auto& word = v.get_ref<const std::string&>();
    if (word == "byLayer") return doc::Lineweight(doc::LineweightByLayer{});
    if (word == "byBlock") return doc::Lineweight(doc::LineweightByBlock{});
    if (word == "default") return doc::Lineweight(doc::LineweightDefault{});
    return base::fail(je::unknown_variant(word, LineweightNames::words));
  }
  if (!v.is_object()) return base::fail(je::invalid_type(v, "enum Lineweight"));
  const auto it = v.find("mm100");
  if (it == v.end()) return base::fail(je::missing_field("mm100"));
  if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 0xFFFF) return base::fail(je::invalid_value(*it, "u16"));
  return doc::Lineweight(doc::LineweightMm100{static_cast<std::uint16_t>(it->get<std::uint64_t>())});
}

base::Result<bool> bool_value(const Json& v) {
  if (!v.is_boolean()) return base::fail(je::invalid_type(v, "a boolean"));
  return v.get<bool>();
}

// Field i of the key table from a value already read whole (every field but the colour).
base::Result<void> set_field(doc::Layer& layer, std::size_t i, const Json& v) {
  auto take_string = [&](std::string& field) -> base::Result<void> {
    auto s = string_value(v);
    if (!s) return std::unexpected(s.error());
    field = std::move(*s);
    return {};
  };
  auto take_bool = [&](bool& field) -> base::Result<void> {
    auto b = bool_value(v);
    if (!b) return std::unexpected(b.error());
    field = *b;
    return {};
  };
  switch (i) {
    case 0: return take_string(layer.name);
    case 2: return take_string(layer.linetype);
    case 3: {
      auto lw = lineweight_value(v);
      if (!lw) return std::unexpected(lw.error());
      layer.lineweight = *lw;
      return {};
    }
    case 4: return take_bool(layer.on);
    case 5: return take_bool(layer.frozen);
    case 6: return take_bool(layer.locked);
    case 7: return take_bool(layer.plot);
    case 8: {
      if (!v.is_number_integer()) return base::fail(je::invalid_type(v, "u8"));
      if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 255 : true)
        return base::fail(je::invalid_value(v, "u8"));
      layer.transparency = static_cast<std::uint8_t>(v.get<std::uint64_t>());
      return {};
    }
    case 9: return take_string(layer.description);
    case 10: return take_string(layer.plotStyle);
    case 11: return take_bool(layer.vpFreezeNew);
    default: return base::fail("unexpected layer field");
  }
}

// Reads field i at the reader's position.
base::Result<void> read_field(JsonTextReader& r, doc::Layer& layer, std::size_t i) {
  if (i == 1) {
    auto c = read_color_json(r);
    if (!c) return std::unexpected(c.error());
    layer.color = *c;
    return {};
  }
  auto v = r.read_value();
  if (!v) return std::unexpected(v.error());
  if (auto set = set_field(layer, i, *v); !set) return std::unexpected(r.error(set.error().message));
  return {};
}

}  // namespace

void append_layer_json(std::string& out, const doc::Layer& layer) {
  JsonTextObject o(out);
  append_json_string(o.key("name"), layer.name);
  append_color_json(o.key("color"), layer.color);
  append_json_string(o.key("linetype"), layer.linetype);
  LineweightForm::text(o.key("lineweight"), layer.lineweight);
  append_json_bool(o.key("on"), layer.on);
  append_json_bool(o.key("frozen"), layer.frozen);
  append_json_bool(o.key("locked"), layer.locked);
  append_json_bool(o.key("plot"), layer.plot);
  append_json_uint(o.key("transparency"), layer.transparency);
  append_json_string(o.key("description"), layer.description);
  append_json_string(o.key("plotStyle"), layer.plotStyle);
  append_json_bool(o.key("vpFreezeNew"), layer.vpFreezeNew);
  o.end();
}

std::string layer_list_json_text(std::span<const doc::Layer> layers) {
  std::string out;
  JsonTextArray a(out);
  for (const doc::Layer& layer : layers) append_layer_json(a.next(), layer);
  a.end();
  return out;
}

base::Result<doc::Layer> read_layer_json(JsonTextReader& r) {
  doc::Layer layer = doc::default_layer();
  const char c = r.peek();
  if (c == '{') {
    if (auto b = r.begin_object(); !b) return std::unexpected(b.error());
    std::array<bool, kKeys.size()> seen{};
    while (true) {
      auto key = r.next_key();
      if (!key) return std::unexpected(key.error());
      if (!*key) break;
      const std::optional<std::size_t> field = layer_field_from_key(**key);
      if (!field) {
        if (auto s = r.skip_value(); !s) return std::unexpected(s.error());
        continue;
      }
      if (seen[*field]) return std::unexpected(r.error("duplicate field `" + **key + "`"));
      seen[*field] = true;
      if (auto f = read_field(r, layer, *field); !f) return std::unexpected(f.error());
    }
    return layer;
  }
  if (c == '[') {
    if (auto b = r.begin_array(); !b) return std::unexpected(b.error());
    std::size_t i = 0;
    while (true) {
      auto more = r.next_element();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (i == kKeys.size()) return std::unexpected(r.error(je::invalid_length(i + 1, "fewer elements in array")));
      if (auto f = read_field(r, layer, i); !f) return std::unexpected(f.error());
      ++i;
    }
    return layer;
  }
  auto v = r.read_value();
  if (!v) return std::unexpected(v.error());
  return std::unexpected(r.error(je::invalid_type(*v, kType)));
}

base::Result<std::vector<doc::Layer>> read_layer_list_json(std::string_view text) {
  JsonTextReader r(text);
  if (r.peek() != '[') {
    auto v = r.read_value();
    if (!v) return std::unexpected(v.error());
    return std::unexpected(r.error(je::invalid_type(*v, "a sequence")));
  }
  if (auto b = r.begin_array(); !b) return std::unexpected(b.error());
  std::vector<doc::Layer> out;
  while (true) {
    auto more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto layer = read_layer_json(r);
    if (!layer) return std::unexpected(layer.error());
    out.push_back(std::move(*layer));
  }
  if (auto f = r.finish(); !f) return std::unexpected(f.error());
  return out;
}

}  // namespace ovik::forms
