#include "engine/json_form/color_form.hpp"

#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include "base/json_errors.hpp"
#include "engine/json_form/text_writer.hpp"

namespace ovik::engine {
namespace {

namespace je = base::json_errors;
using nlohmann::json;

constexpr std::string_view kColorEnum = "adjacently tagged enum Color";
constexpr std::string_view kRgbTuple = "tuple struct Rgb with 3 elements";

enum class ColorTag { ByLayer, ByBlock, Index, True };

base::Result<ColorTag> color_tag_from(const json& tag) {
  if (!tag.is_string()) return base::fail(je::invalid_type(tag, "variant identifier"));
  const auto& name = tag.get_ref<const std::string&>();
  if (name == "byLayer") return ColorTag::ByLayer;
  if (name == "byBlock") return ColorTag::ByBlock;
  if (name == "index") return ColorTag::Index;
  if (name == "true") return ColorTag::True;
  return base::fail(je::unknown_variant(name, {"byLayer", "byBlock", "index", "true"}));
}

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

std::string surplus_elements(std::size_t n) { return je::invalid_length(n, "fewer elements in array"); }

// The colour of a tag and its content (none when the content is absent).
base::Result<colour::Color> color_with_content(ColorTag tag, const json* content) {
  switch (tag) {
    case ColorTag::ByLayer:
    case ColorTag::ByBlock:
      if (content && !content->is_null())
        return base::fail(je::invalid_type(*content, tag == ColorTag::ByLayer ? "unit variant Color::ByLayer"
                                                                              : "unit variant Color::ByBlock"));
      if (tag == ColorTag::ByLayer) return colour::Color{colour::ByLayer{}};
      return colour::Color{colour::ByBlock{}};
    case ColorTag::Index: {
      if (!content) return base::fail(je::missing_field("value"));
      auto n = color_byte_from(*content);
      if (!n) return std::unexpected(n.error());
      return colour::Color{colour::Index{*n}};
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
  if (content->size() > 3) return base::fail(surplus_elements(content->size()));
  return colour::Color{colour::True{colour::Rgb{ch[0], ch[1], ch[2]}}};
}

// Tags the reader gives an error from the text position.
template <class T>
base::Result<T> color_error_at(const JsonTextReader& r, base::Result<T> v) {
  if (v) return v;
  return std::unexpected(r.error(v.error().message));
}

}  // namespace

void append_color_json(std::string& out, const colour::Color& c) {
  JsonTextObject o(out);
  struct V {
    JsonTextObject& o;
    void operator()(colour::ByLayer) const { append_json_string(o.key("kind"), "byLayer"); }
    void operator()(colour::ByBlock) const { append_json_string(o.key("kind"), "byBlock"); }
    void operator()(colour::Index i) const {
      append_json_string(o.key("kind"), "index");
      append_json_uint(o.key("value"), i.value);
    }
    void operator()(colour::True t) const {
      append_json_string(o.key("kind"), "true");
      std::string& out = o.key("value");
      JsonTextArray a(out);
      append_json_uint(a.next(), t.rgb.r);
      append_json_uint(a.next(), t.rgb.g);
      append_json_uint(a.next(), t.rgb.b);
      a.end();
    }
  };
  std::visit(V{o}, c);
  o.end();
}

base::Result<colour::Color> color_from_json(const json& value) {
  if (value.is_object()) {
    // Keys come in byte order here, so "kind" is known before "value" is looked at.
    const auto kind = value.find("kind");
    if (kind == value.end()) return base::fail(je::missing_field("kind"));
    auto tag = color_tag_from(*kind);
    if (!tag) return std::unexpected(tag.error());
    const auto content = value.find("value");
    return color_with_content(*tag, content == value.end() ? nullptr : &*content);
  }
  if (value.is_array()) {
    if (value.size() < 2) {
      if (value.size() == 1)
        if (auto tag = color_tag_from(value[0]); !tag) return std::unexpected(tag.error());
      return base::fail(je::invalid_length(value.size(), kColorEnum));
    }
    auto tag = color_tag_from(value[0]);
    if (!tag) return std::unexpected(tag.error());
    auto c = color_with_content(*tag, &value[1]);
    if (!c) return c;
    if (value.size() > 2) return base::fail(surplus_elements(value.size()));
    return c;
  }
  return base::fail(je::invalid_type(value, kColorEnum));
}

base::Result<colour::Color> read_color_json(JsonTextReader& r) {
  const char c = r.peek();
  if (c == '{') {
    if (auto b = r.begin_object(); !b) return std::unexpected(b.error());
    std::optional<ColorTag> tag;
    bool kind_seen = false;
    std::optional<json> held;
    bool value_seen = false;
    std::optional<colour::Color> result;  // when "value" came after "kind"
    while (true) {
      auto key = r.next_key();
      if (!key) return std::unexpected(key.error());
      if (!*key) break;
      if (**key == "kind") {
        if (kind_seen) return std::unexpected(r.error("duplicate field `kind`"));
        kind_seen = true;
        auto v = r.read_value();
        if (!v) return std::unexpected(v.error());
        auto t = color_error_at(r, color_tag_from(*v));
        if (!t) return std::unexpected(t.error());
        tag = *t;
      } else if (**key == "value") {
        if (value_seen) return std::unexpected(r.error("duplicate field `value`"));
        value_seen = true;
        auto v = r.read_value();
        if (!v) return std::unexpected(v.error());
        if (tag) {
          auto got = color_error_at(r, color_with_content(*tag, &*v));
          if (!got) return std::unexpected(got.error());
          result = *got;
        } else {
          held = std::move(*v);
        }
      } else if (auto s = r.skip_value(); !s) {
        return std::unexpected(s.error());
      }
    }
    if (!tag) return std::unexpected(r.error(je::missing_field("kind")));
    if (result) return *result;
    return color_error_at(r, color_with_content(*tag, held ? &*held : nullptr));
  }
  if (c == '[') {
    if (auto b = r.begin_array(); !b) return std::unexpected(b.error());
    auto more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(r.error(je::invalid_length(0, kColorEnum)));
    auto first = r.read_value();
    if (!first) return std::unexpected(first.error());
    auto tag = color_error_at(r, color_tag_from(*first));
    if (!tag) return std::unexpected(tag.error());
    more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(r.error(je::invalid_length(1, kColorEnum)));
    auto second = r.read_value();
    if (!second) return std::unexpected(second.error());
    auto col = color_error_at(r, color_with_content(*tag, &*second));
    if (!col) return col;
    std::size_t count = 2;
    while (true) {
      more = r.next_element();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (auto s = r.skip_value(); !s) return std::unexpected(s.error());
      ++count;
    }
    if (count > 2) return std::unexpected(r.error(surplus_elements(count)));
    return col;
  }
  auto v = r.read_value();
  if (!v) return std::unexpected(v.error());
  return std::unexpected(r.error(je::invalid_type(*v, kColorEnum)));
}

base::Result<colour::Color> color_from_json_text(std::string_view text) {
  JsonTextReader r(text);
  auto c = read_color_json(r);
  if (!c) return c;
  if (auto f = r.finish(); !f) return std::unexpected(f.error());
  return c;
}

}  // namespace ovik::engine
