#include "forms/dimstyle.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "base/json_errors.hpp"
#include "base/numeric.hpp"
#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "forms/colour.hpp"
#include "forms/members.hpp"

namespace ovik::forms {
namespace {

namespace je = base::json_errors;
using nlohmann::json;

// The form of one member by its type. Reals and texts are kept in the tree as they are: the tree
// of a style is read back whole when overrides are applied, so a NaN must stay a number and a
// text byte for byte.
template <class T>
struct StyleFormOf {
  using type = form_of<T>;
};
template <>
struct StyleFormOf<double> {
  using type = PlainReal;
};
template <>
struct StyleFormOf<std::string> {
  using type = PlainText;
};

struct StyleField {
  std::string_view key;
  doc::DimStyleMember member;
};

// Every member: "name", the members of the dimension-variable table, "annotative".
const std::vector<StyleField>& style_fields() {
  static const std::vector<StyleField> fields = [] {
    std::vector<StyleField> out;
    out.push_back({"name", &doc::DimStyle::name});
    for (const auto& row : doc::dimvar_fields()) out.push_back({row.field, row.member});
    out.push_back({"annotative", &doc::DimStyle::annotative});
    return out;
  }();
  return fields;
}

const StyleField* style_field_by_key(std::string_view key) {
  for (const auto& f : style_fields())
    if (f.key == key) return &f;
  return nullptr;
}

// `keep_nan`: the working tree of `apply_dim_style_json` keeps a real that is not finite as the
// number it is; the public form writes it as null.
json style_value_to_json(const doc::DimStyle& s, const StyleField& f, bool keep_nan) {
  return std::visit(
      [&](auto m) {
        using T = std::remove_cvref_t<decltype(s.*m)>;
        if constexpr (std::is_same_v<T, double>) {
          if (!keep_nan && !std::isfinite(s.*m)) return json(nullptr);
        }
        return StyleFormOf<T>::type::template tree<json>(s.*m);
      },
      f.member);
}

json style_tree(const doc::DimStyle& style, bool keep_nan) {
  json j = json::object();
  for (const auto& f : style_fields()) j[std::string(f.key)] = style_value_to_json(style, f, keep_nan);
  return j;
}

base::Result<void> read_style_value(doc::DimStyle& s, const StyleField& f, const json& v) {
  return std::visit(
      [&](auto m) -> base::Result<void> {
        using T = std::remove_cvref_t<decltype(s.*m)>;
        auto r = StyleFormOf<T>::type::read(v);
        if (!r) return std::unexpected(r.error());
        s.*m = std::move(*r);
        return {};
      },
      f.member);
}

// ---- overrides --------------------------------------------------------------------------------

bool is_lineweight_field(std::string_view field) { return field == "dimLineweight" || field == "extLineweight"; }

// A given override value brought to the JSON type of the field's current value.
json coerce_override(const json& old, const json& given, std::string_view field) {
  if (old.is_boolean()) {
    if (given.is_boolean()) return given;
    if (given.is_number()) return given.get<double>() != 0.0;
    if (given.is_string()) {
      const std::string t = base::to_ascii_lower(given.get_ref<const std::string&>());
      return t == "1" || t == "on" || t == "yes" || t == "true";
    }
    return given;
  }
  if (old.is_number()) {
    if (given.is_number()) return given;
    if (given.is_boolean()) return given.get<bool>() ? 1 : 0;
    if (given.is_string()) {
      const std::string_view t = base::trim(given.get_ref<const std::string&>());
      if (auto r = base::parse_real_text(t)) {
        if (std::isfinite(*r)) return *r;
        return nullptr;
      }
      if (is_lineweight_field(field)) {
        const std::string lower = base::to_ascii_lower(t);
        if (lower == "bylayer") return -1;
        if (lower == "byblock") return -2;
        if (lower == "default") return -3;
      }
    }
    return given;
  }
  if (old.is_string()) {
    if (given.is_number()) return given.dump();
    return given;
  }
  if (old.is_object()) {  // a colour
    if (given.is_object()) return given;
    if (given.is_number_integer() || given.is_number_unsigned()) {
      // Colour numbers: 0 by block, 1..255 an index, anything else in 16 bits by layer.
      const bool in16 = given.is_number_unsigned() ? given.get<std::uint64_t>() <= 32767
                                                   : (given.get<std::int64_t>() >= -32768 &&
                                                      given.get<std::int64_t>() <= 32767);
      if (!in16) return given;
      const std::int64_t n = given.is_number_unsigned() ? static_cast<std::int64_t>(given.get<std::uint64_t>())
                                                        : given.get<std::int64_t>();
      if (n == 0) return color_to_json(colour::ByBlock{});
      if (n >= 1 && n <= 255) return color_to_json(colour::Index{static_cast<std::uint8_t>(n)});
      return color_to_json(colour::ByLayer{});
    }
    if (given.is_string()) {
      if (auto c = colour::parse_color(given.get_ref<const std::string&>())) return color_to_json(*c);
    }
    return given;
  }
  return given;
}

bool is_integer(const json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

double as_double(const json& v) { return v.get<double>(); }

// Brings a numeric value to the integer a small-integer or line-weight field holds; none when
// the value is refused.
std::optional<json> normalise_integer(const json& old, const json& value, std::string_view field) {
  if (is_lineweight_field(field)) {
    if (is_integer(value)) return value;
    return json(base::saturating_cast<std::int64_t>(std::round(as_double(value))));
  }
  const bool old_small_int = old.is_number_unsigned() || (old.is_number_integer() && old.get<std::int64_t>() >= 0);
  if (!old_small_int) return value;  // a real field: no change
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) return value;
  const double d = as_double(value);
  if (!std::isfinite(d)) return std::nullopt;
  const double r = std::round(d);
  // angularDecimals takes -1 (the classic "same as linear" value) and anything that rounds to
  // it; the other fields take no negative value at all, not even one that rounds to 0.
  if (field == "angularDecimals" ? r < -1.0 : d < 0.0) return std::nullopt;
  if (r > 255.0) return std::nullopt;
  if (r < 0.0) return json(0);
  return json(static_cast<std::uint64_t>(r));
}

struct Range {
  double lo;
  bool lo_open;
  double hi;
};

std::optional<Range> field_range(std::string_view f) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (f == "scale" || f == "arrowSize" || f == "tickSize" || f == "breakSize" || f == "fixedExtLength")
    return Range{0.0, false, inf};
  if (f == "textHeight" || f == "tolScale") return Range{0.0, true, inf};
  if (f == "decimals" || f == "tolDecimals" || f == "altDecimals" || f == "altTolDecimals")
    return Range{0.0, false, 8.0};
  if (f == "fit" || f == "angularZeroSuppression") return Range{-inf, false, 3.0};
  if (f == "tolJust" || f == "textMove" || f == "textFill" || f == "arcSymbol") return Range{-inf, false, 2.0};
  if (f == "textDirection") return Range{0.0, false, 1.0};
  if (f == "jogAngle") return Range{5.0, false, 90.0};
  if (f == "jogHeight") return Range{0.1, false, 10.0};
  if (is_lineweight_field(f)) return Range{-3.0, false, 211.0};
  return std::nullopt;
}

bool in_range(std::string_view field, const json& v) {
  const auto r = field_range(field);
  if (!r) return true;
  // Compare integers exactly; the bounds are small, so a double compare is exact for them too.
  const double d = as_double(v);
  if (r->lo_open ? !(d > r->lo) : !(d >= r->lo)) return false;
  return d <= r->hi;
}

}  // namespace

json dimstyle_to_json(const doc::DimStyle& style) { return style_tree(style, false); }

base::Result<doc::DimStyle> dimstyle_from_json(const json& j) {
  if (!j.is_object()) return base::fail(je::invalid_type(j, "struct DimStyle"));
  doc::DimStyle s = doc::standard_dim_style();
  for (const auto& [key, value] : j.items()) {
    const StyleField* f = style_field_by_key(key);
    if (!f) continue;
    if (auto r = read_style_value(s, *f, value); !r) return std::unexpected(r.error());
  }
  return s;
}

std::vector<std::string> apply_dim_style_json(doc::DimStyle& style, const json& overrides) {
  std::vector<std::string> ignored;
  if (!overrides.is_object() || overrides.empty()) return ignored;

  json working = style_tree(style, true);

  // One key per field: the last in byte order wins.
  std::map<std::string_view, std::string_view> chosen;
  for (const auto& [key, value] : overrides.items()) {
    const auto field = doc::dimvar_style_field(key);
    if (!field || *field == "name") continue;
    chosen.insert_or_assign(*field, std::string_view(key));
  }

  for (const auto& [key, given] : overrides.items()) {
    const auto field = doc::dimvar_style_field(key);
    if (!field || *field == "name") {
      ignored.push_back(key);
      continue;
    }
    if (chosen.at(*field) != key) continue;

    json& slot = working[std::string(*field)];
    const json old = slot;
    json value = coerce_override(old, given, *field);
    if (old.is_number() && value.is_number()) {
      auto n = normalise_integer(old, value, *field);
      if (!n) {
        ignored.push_back(key);
        continue;
      }
      value = std::move(*n);
    }
    if (value.is_number() && !in_range(*field, value)) {
      ignored.push_back(key);
      continue;
    }
    slot = std::move(value);
    if (auto read = dimstyle_from_json(working)) {
      style = std::move(*read);
    } else {
      ignored.push_back(key);
      working[std::string(*field)] = old;
    }
  }
  return ignored;
}

doc::DimStyle dim_style_with_overrides(const doc::DimStyle& style, const json& overrides) {
  doc::DimStyle copy = style;
  if (overrides.is_object() && !overrides.empty()) apply_dim_style_json(copy, overrides);
  return copy;
}

}  // namespace ovik::forms
