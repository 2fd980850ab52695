#include "engine/json_form/color_form.hpp"

#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include "base/json_errors.hpp"
#include "colour/json.hpp"
#include "engine/json_form/text_writer.hpp"

namespace ovik::engine {
namespace {

namespace je = base::json_errors;
using nlohmann::json;

constexpr std::string_view kColorEnum = "adjacently tagged enum Color";

using colour::ColorTag;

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
        auto t = color_error_at(r, colour::color_tag_from_json(*v));
        if (!t) return std::unexpected(t.error());
        tag = *t;
      } else if (**key == "value") {
        if (value_seen) return std::unexpected(r.error("duplicate field `value`"));
        value_seen = true;
        auto v = r.read_value();
        if (!v) return std::unexpected(v.error());
        if (tag) {
          auto got = color_error_at(r, colour::color_from_tag_and_content(*tag, &*v));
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
    return color_error_at(r, colour::color_from_tag_and_content(*tag, held ? &*held : nullptr));
  }
  if (c == '[') {
    if (auto b = r.begin_array(); !b) return std::unexpected(b.error());
    auto more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(r.error(je::invalid_length(0, kColorEnum)));
    auto first = r.read_value();
    if (!first) return std::unexpected(first.error());
    auto tag = color_error_at(r, colour::color_tag_from_json(*first));
    if (!tag) return std::unexpected(tag.error());
    more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(r.error(je::invalid_length(1, kColorEnum)));
    auto second = r.read_value();
    if (!second) return std::unexpected(second.error());
    auto col = color_error_at(r, colour::color_from_tag_and_content(*tag, &*second));
    if (!col) return col;
    std::size_t count = 2;
    while (true) {
      more = r.next_element();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (auto s = r.skip_value(); !s) return std::unexpected(s.error());
      ++count;
    }
    if (count > 2) return std::unexpected(r.error(colour::surplus_elements_message(count)));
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
