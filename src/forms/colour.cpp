#include "forms/colour.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

#include "base/json_errors.hpp"
#include "forms/members.hpp"
#include "forms/text_writer.hpp"

namespace ovik::forms {
namespace {

namespace je = base::json_errors;
using nlohmann::json;

// The tags in the order of the colour's variants, which is also their order in errors.
enum class ColourTag : std::uint8_t { ByLayer, ByBlock, Index, True };
constexpr std::array<std::string_view, 4> kColourTags{"byLayer", "byBlock", "index", "true"};

constexpr std::string_view kColorEnum = "adjacently tagged enum Color";
constexpr std::string_view kRgbTuple = "tuple struct Rgb with 3 elements";

ColourTag colour_tag(const colour::Color& c) { return static_cast<ColourTag>(c.index()); }

// The content of an index or a true colour: the index, or the three channels.
std::array<std::uint8_t, 3> colour_channels(const colour::Color& c) {
  if (const auto* t = std::get_if<colour::True>(&c)) return {t->rgb.r, t->rgb.g, t->rgb.b};
  if (const auto* i = std::get_if<colour::Index>(&c)) return {i->value, 0, 0};
  return {};
}

base::Result<ColourTag> colour_tag_from_json(const json& tag) {
  if (!tag.is_string()) return base::fail(je::invalid_type(tag, "variant identifier"));
  const auto& name = tag.get_ref<const std::string&>();
  for (std::size_t i = 0; i < kColourTags.size(); ++i)
    if (kColourTags[i] == name) return static_cast<ColourTag>(i);
  return base::fail(je::unknown_variant(name, kColourTags));
}

std::string surplus_elements_message(std::size_t n) { return je::invalid_length(n, "fewer elements in array"); }

// The colour of a tag and its content (null: the content is absent).
base::Result<colour::Color> colour_from_tag_and_content(ColourTag tag, const json* content) {
  using Byte = Integer<std::uint8_t>;
  switch (tag) {
    case ColourTag::ByLayer:
    case ColourTag::ByBlock:
      if (content && !content->is_null())
        return base::fail(je::invalid_type(*content, tag == ColourTag::ByLayer ? "unit variant Color::ByLayer"
                                                                               : "unit variant Color::ByBlock"));
      if (tag == ColourTag::ByLayer) return colour::Color{colour::ByLayer{}};
      return colour::Color{colour::ByBlock{}};
    case ColourTag::Index: {
      if (!content) return base::fail(je::missing_field("value"));
      auto n = Byte::read(*content);
      if (!n) return std::unexpected(n.error());
      return colour::Color{colour::Index{*n}};
    }
    case ColourTag::True: break;
  }
  if (!content) return base::fail(je::missing_field("value"));
  if (!content->is_array()) return base::fail(je::invalid_type(*content, "tuple struct Rgb"));
  std::uint8_t ch[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3 && i < content->size(); ++i) {
    auto v = Byte::read((*content)[i]);
    if (!v) return std::unexpected(v.error());
    ch[i] = *v;
  }
  if (content->size() < 3) return base::fail(je::invalid_length(content->size(), kRgbTuple));
  if (content->size() > 3) return base::fail(surplus_elements_message(content->size()));
  return colour::Color{colour::True{colour::Rgb{ch[0], ch[1], ch[2]}}};
}

// Tags an error from the text reader with its position.
template <class T>
base::Result<T> colour_error_at(const JsonTextReader& r, base::Result<T> v) {
  if (v) return v;
  return std::unexpected(r.error(v.error().message));
}

}  // namespace

json color_to_json(const colour::Color& c) {
  const ColourTag tag = colour_tag(c);
  json j = json::object();
  j["kind"] = std::string(kColourTags[static_cast<std::size_t>(tag)]);
  const auto ch = colour_channels(c);
  if (tag == ColourTag::Index) j["value"] = ch[0];
  else if (tag == ColourTag::True) j["value"] = json::array({ch[0], ch[1], ch[2]});
  return j;
}

void append_color_json(std::string& out, const colour::Color& c) {
  const ColourTag tag = colour_tag(c);
  JsonTextObject o(out);
  append_json_string(o.key("kind"), kColourTags[static_cast<std::size_t>(tag)]);
  const auto ch = colour_channels(c);
  if (tag == ColourTag::Index) {
    append_json_uint(o.key("value"), ch[0]);
  } else if (tag == ColourTag::True) {
    JsonTextArray a(o.key("value"));
    for (const std::uint8_t v : ch) append_json_uint(a.next(), v);
    a.end();
  }
  o.end();
}

base::Result<colour::Color> color_from_json(const json& value) {
  if (value.is_object()) {
    // Keys come in byte order here, so "kind" is known before "value" is looked at.
    const auto kind = value.find("kind");
    if (kind == value.end()) return base::fail(je::missing_field("kind"));
    auto tag = colour_tag_from_json(*kind);
    if (!tag) return std::unexpected(tag.error());
    const auto content = value.find("value");
    return colour_from_tag_and_content(*tag, content == value.end() ? nullptr : &*content);
  }
  if (value.is_array()) {
    if (value.size() < 2) {
      if (value.size() == 1)
        if (auto tag = colour_tag_from_json(value[0]); !tag) return std::unexpected(tag.error());
      return base::fail(je::invalid_length(value.size(), kColorEnum));
    }
    auto tag = colour_tag_from_json(value[0]);
    if (!tag) return std::unexpected(tag.error());
    auto c = colour_from_tag_and_content(*tag, &value[1]);
    if (!c) return c;
    if (value.size() > 2) return base::fail(surplus_elements_message(value.size()));
    return c;
  }
  return base::fail(je::invalid_type(value, kColorEnum));
}

base::Result<colour::Color> read_color_json(JsonTextReader& r) {
  const char c = r.peek();
  if (c == '{') {
    if (auto b = r.begin_object(); !b) return std::unexpected(b.error());
    std::optional<ColourTag> tag;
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
        auto t = colour_error_at(r, colour_tag_from_json(*v));
        if (!t) return std::unexpected(t.error());
        tag = *t;
      } else if (**key == "value") {
        if (value_seen) return std::unexpected(r.error("duplicate field `value`"));
        value_seen = true;
        auto v = r.read_value();
        if (!v) return std::unexpected(v.error());
        if (tag) {
          auto got = colour_error_at(r, colour_from_tag_and_content(*tag, &*v));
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
    return colour_error_at(r, colour_from_tag_and_content(*tag, held ? &*held : nullptr));
  }
  if (c == '[') {
    if (auto b = r.begin_array(); !b) return std::unexpected(b.error());
    auto more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(r.error(je::invalid_length(0, kColorEnum)));
    auto first = r.read_value();
    if (!first) return std::unexpected(first.error());
    auto tag = colour_error_at(r, colour_tag_from_json(*first));
    if (!tag) return std::unexpected(tag.error());
    more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(r.error(je::invalid_length(1, kColorEnum)));
    auto second = r.read_value();
    if (!second) return std::unexpected(second.error());
    auto col = colour_error_at(r, colour_from_tag_and_content(*tag, &*second));
    if (!col) return col;
    std::size_t count = 2;
    while (true) {
      more = r.next_element();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (auto s = r.skip_value(); !s) return std::unexpected(s.error());
      ++count;
    }
    if (count > 2) return std::unexpected(r.error(surplus_elements_message(count)));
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

}  // namespace ovik::forms
