#include "io/dxf_read/dimvars.hpp"

#include <cmath>
#include <limits>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "forms/colour.hpp"
#include "forms/dimstyle.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

using nlohmann::json;

constexpr std::size_t kPairGroupLimit = 8192;
constexpr double kDimVarRadToDeg = 57.29577951308232;

double real_of(const dxf::DxfValue& v) {
  if (v.kind() == dxf::DxfValue::Kind::Text) {
    const auto r = base::parse_real_text(base::trim(v.text()));
    return r && std::isfinite(*r) ? *r : 0.0;
  }
  const double d = dxf::dxf_value_as_f64(v);
  return std::isfinite(d) ? d : 0.0;
}

bool is_printable_code_point(std::int64_t c) {
  if (c < 32 || c > 0x10FFFF) return false;
  if (c >= 127 && c <= 159) return false;
  return !(c >= 0xD800 && c <= 0xDFFF);
}

std::optional<json> name_by_handle(const TextMap& map, const dxf::DxfValue& v) {
  auto it = map.find(handle_key(dxf::dxf_value_to_string(v)));
  if (it == map.end()) return std::nullopt;
  return json(it->second);
}

bool is_colour_field(std::string_view field) {
  for (const auto& row : doc::dimvar_fields())
    if (row.field == field) return row.type == doc::DimVarType::Colour;
  return false;
}

}  // namespace

std::optional<std::pair<std::string_view, doc::DimVarType>> dimvar_for_group_code(std::int64_t code) noexcept {
  for (const auto& row : doc::dimvar_fields())
    if (row.code == code) return std::pair{row.field, row.type};
  return std::nullopt;
}

std::optional<json> dimvar_value_from_group(doc::DimVarType type, const dxf::DxfValue& value,
                                            const DimVarHandleMaps& maps) {
  using T = doc::DimVarType;
  switch (type) {
    case T::Real: return json(real_of(value));
    case T::Integer: return json(dxf::dxf_value_as_i64(value));
    case T::Flag: return json(dxf::dxf_value_as_i64(value) != 0);
    case T::Text: return json(dxf::dxf_value_to_string(value));
    case T::Colour: {
      const std::int64_t n = dxf::dxf_value_as_i64(value);
      if (n < -32768 || n > 32767) return std::nullopt;
      if (n == 0) return forms::color_to_json(colour::ByBlock{});
      if (n >= 1 && n <= 255) return forms::color_to_json(colour::Index{static_cast<std::uint8_t>(n)});
      return forms::color_to_json(colour::ByLayer{});
    }
    case T::Character: {
      const std::int64_t c = dxf::dxf_value_as_i64(value);
      if (!is_printable_code_point(c)) return std::nullopt;
      std::string s;
      base::append_utf8(s, static_cast<char32_t>(c));
      return json(std::move(s));
    }
    case T::TextStyleRef: return name_by_handle(maps.text_styles, value);
    case T::BlockRef:
    case T::LinetypeRef: {
      const std::string key = handle_key(dxf::dxf_value_to_string(value));
      if (key.empty() || key == "0") return json("");
      return name_by_handle(type == T::BlockRef ? maps.block_records : maps.linetypes, value);
    }
    case T::Angle: {
      const double deg = std::round(real_of(value) * kDimVarRadToDeg * 1e9) / 1e9;
      if (!std::isfinite(deg)) return std::nullopt;
      return json(deg);
    }
  }
  return std::nullopt;
}

std::optional<json> normalize_dimvar_value(std::string_view key, const json& value) {
  const auto field = doc::dimvar_style_field(key);
  if (!field) return std::nullopt;
  doc::DimStyle style = doc::standard_dim_style();
  json change = json::object();
  change[std::string(*field)] = value;
  if (!forms::apply_dim_style_json(style, change).empty()) return std::nullopt;
  const json form = forms::dimstyle_to_json(style);
  const auto it = form.find(std::string(*field));
  if (it == form.end()) return std::nullopt;
  return *it;
}

DimVarMap dimvar_pairs_to_json(Groups run, const DimVarHandleMaps& maps) {
  DimVarMap out;
  const std::size_t end = std::min(run.size(), kPairGroupLimit);
  std::size_t i = 0;
  while (i < end) {
    const auto& t = run[i];
    if (t.code != 1070) {
      ++i;
      continue;
    }
    if (i + 1 >= end) break;
    const auto& v = run[i + 1];
    i += 2;
    const std::int64_t code = dxf::dxf_value_as_i64(t.value);
    if (code < std::numeric_limits<std::int32_t>::min() || code > std::numeric_limits<std::int32_t>::max()) continue;
    const auto row = dimvar_for_group_code(code);
    if (!row) continue;
    const auto read = dimvar_value_from_group(row->second, v.value, maps);
    if (!read) continue;
    auto normal = normalize_dimvar_value(row->first, *read);
    if (!normal) continue;
    out.insert_or_assign(std::string(row->first), std::move(*normal));
  }
  return out;
}

DimVarMap dimvar_true_colors_from_xdata(Groups record) {
  DimVarMap out;
  const Groups run = xdata_named_group(program_xdata(record), "TRUECOLORS");
  std::size_t i = 0;
  while (i < run.size()) {
    const auto& t = run[i];
    const auto field = t.code == 1000 ? doc::dimvar_style_field(value_text(t.value)) : std::nullopt;
    if (!field || i + 1 >= run.size() || run[i + 1].code != 1071) {
      ++i;
      continue;
    }
    const std::int64_t v = dxf::dxf_value_as_i64(run[i + 1].value);
    i += 2;
    if (v < 0 || v > 4294967295LL) continue;
    const colour::Rgb rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                          static_cast<std::uint8_t>(v & 0xFF)};
    out.insert_or_assign(std::string(*field), forms::color_to_json(colour::True{rgb}));
  }
  return out;
}

DimVarMap dstyle_overrides_from_xdata(Groups record, const DimVarHandleMaps& maps) {
  return dimvar_pairs_to_json(xdata_named_group(xdata_for_app(record, "ACAD"), "DSTYLE"), maps);
}

std::optional<std::pair<std::string_view, colour::Color>> dimvar_color_overrides(std::string_view key, const json& value) {
  const auto field = doc::dimvar_style_field(key);
  if (!field || !is_colour_field(*field)) return std::nullopt;
  const auto normal = normalize_dimvar_value(*field, value);
  if (!normal) return std::nullopt;
  auto c = forms::color_from_json(*normal);
  if (!c) return std::nullopt;
  return std::pair{*field, *c};
}

DimVarMap dim_style_record_map(Groups record, const DimVarHandleMaps& maps) {
  DimVarMap out;
  bool flags_seen = false;
  for (const auto& t : record) {
    if (t.code > 999) break;
    if (t.code == 70 && !flags_seen) {
      flags_seen = true;
      continue;
    }
    const auto row = dimvar_for_group_code(t.code);
    if (!row) continue;
    if (auto v = dimvar_value_from_group(row->second, t.value, maps)) out.insert_or_assign(std::string(row->first), std::move(*v));
  }
  for (auto& [k, v] : dstyle_overrides_from_xdata(record, maps)) out.insert_or_assign(k, std::move(v));
  const Groups own = program_xdata(record);
  for (auto& [k, v] : dimvar_pairs_to_json(xdata_named_group(own, "DIMVARS"), maps)) out.insert_or_assign(k, std::move(v));
  for (auto& [k, v] : dimvar_true_colors_from_xdata(record)) out.insert_or_assign(k, std::move(v));
  return out;
}

// ---- a dimension's own overrides ------------------------------------------------------------

std::optional<doc::DimOverrideValue> dim_override_from_json(const json& value) {
  if (value.is_boolean()) return doc::DimOverrideValue{value.get<bool>()};
  if (value.is_number_integer() || value.is_number_unsigned()) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      return doc::DimOverrideValue{value.get<double>()};
    return doc::DimOverrideValue{value.get<std::int64_t>()};
  }
  if (value.is_number_float()) return doc::DimOverrideValue{value.get<double>()};
  if (value.is_string()) return doc::DimOverrideValue{value.get<std::string>()};
  if (value.is_object()) {
    auto c = forms::color_from_json(value);
    if (!c) return std::nullopt;
    if (std::holds_alternative<colour::ByBlock>(*c)) return doc::DimOverrideValue{std::int64_t(0)};
    if (std::holds_alternative<colour::ByLayer>(*c)) return doc::DimOverrideValue{std::int64_t(256)};
    if (const auto* i = std::get_if<colour::Index>(&*c)) return doc::DimOverrideValue{std::int64_t(i->value)};
    if (const auto* t = std::get_if<colour::True>(&*c))
      return doc::DimOverrideValue{std::to_string(t->rgb.r) + "," + std::to_string(t->rgb.g) + "," + std::to_string(t->rgb.b)};
  }
  return std::nullopt;
}

json dim_override_to_json(const doc::DimOverrideValue& value) {
  return std::visit([](const auto& v) { return json(v); }, value);
}

json dim_overrides_json(const doc::Dimension& dim) {
  json out = json::object();
  for (const auto& [k, v] : dim.overrides) out[k] = dim_override_to_json(v);
  return out;
}

}  // namespace ovik::io
