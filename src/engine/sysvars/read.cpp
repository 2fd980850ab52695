#include "engine/sysvars/read.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

#include "base/utf8.hpp"
#include "doc/dimstyle.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/catalogue.hpp"
#include "engine/sysvars/convert.hpp"
#include "engine/sysvars/fixed.hpp"
#include "forms/dimstyle.hpp"
#include "forms/values.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

// A catalogue variable: the header value of its name read as its default's type, or the default.
json catalogue_value(const doc::Drawing& d, const SysVarSpec& spec) {
  const doc::HeaderMap& header = d.header;
  const auto real_default = [&]() -> double {
    if (const auto* i = std::get_if<std::int64_t>(&spec.fallback)) return static_cast<double>(*i);
    if (const auto* r = std::get_if<double>(&spec.fallback)) return *r;
    if (const auto* u = std::get_if<ByUnits>(&spec.fallback)) {
      return doc::header_int(header, "MEASUREMENT", 0) == 1 ? u->metric : u->imperial;
    }
    return 0.0;
  };
  if (std::holds_alternative<AngleCheck>(spec.check)) {
    return forms::json_real(doc::header_real(header, spec.name, real_default()) * kDegreesPerRadian);
  }
  if (const auto* i = std::get_if<std::int64_t>(&spec.fallback)) {
    if (std::holds_alternative<AllowedInts>(spec.check) || std::holds_alternative<IntRange>(spec.check)) {
      return json(doc::header_int(header, spec.name, *i));
    }
  }
  if (const auto* text = std::get_if<std::string_view>(&spec.fallback)) {
    return json(doc::header_text(header, spec.name, *text));
  }
  return forms::json_real(doc::header_real(header, spec.name, real_default()));
}

// A DIM* variable from the current dimension style (DIMSTYLE, "Standard" when it is not text).
std::optional<json> dimension_style_value(const doc::Drawing& d, const doc::DimVarField& field) {
  const std::string style_name = doc::header_text(d.header, "DIMSTYLE", "Standard");
  const doc::DimStyle* style = doc::find_dim_style(d.dim_styles, style_name);
  if (!style) return std::nullopt;
  const json form = forms::dimstyle_to_json(*style);
  const auto it = form.find(field.field);
  if (it == form.end()) return std::nullopt;
  return *it;
}

bool is_payload_variable(std::string_view name) {
  return name.starts_with("OVIK_") || name.starts_with("TESSARON_");
}

}  // namespace

std::optional<json> get_sysvar(const Session& session, std::string_view name) {
  const std::string upper = normalize_sysvar_name(name);
  if (const FixedSysVar* row = find_fixed_sysvar(upper); row && row->read) return row->read(session);
  if (const ProfileFlagAccessor* flag = find_profile_flag_accessor(upper)) {
    return json(flag->get(session.settings->profile) ? 1 : 0);
  }
  const doc::Drawing* d = active_drawing(session);
  if (const SysVarSpec* spec = find_sysvar_spec(upper)) {
    if (!d) return std::nullopt;
    return catalogue_value(*d, *spec);
  }
  if (!d) return std::nullopt;
  if (const doc::HeaderValue* v = doc::header_var(d->header, upper)) return forms::header_value_to_json(*v);
  if (const doc::DimVarField* field = find_dimvar_sysvar(upper)) return dimension_style_value(*d, *field);
  return std::nullopt;
}

json sysvar_snapshot(const Session& session) {
  json out = json::object();
  const auto enter = [&](std::string_view name) {
    if (std::optional<json> v = get_sysvar(session, name)) out[std::string(name)] = std::move(*v);
  };
  if (const doc::Drawing* d = active_drawing(session)) {
    for (const auto& [name, value] : d->header) {
      if (is_payload_variable(name)) continue;
      if (name == "ANGBASE" || name == "CECOLOR" || name == "SNAPUNIT" || name == "GRIDUNIT") {
        enter(name);
      } else {
        out[name] = forms::header_value_to_json(value);
      }
    }
  }
  for (std::string_view name : sysvar_listing_order()) enter(name);
  const auto enter_new = [&](std::string_view name) {
    if (!out.contains(name)) enter(name);
  };
  for (const ProfileFlagAccessor& flag : profile_flag_accessors()) enter_new(flag.name);
  for (const SysVarSpec& spec : sysvar_catalogue()) enter_new(spec.name);
  for (const doc::DimVarField& field : doc::dimvar_fields()) enter_new(field.variable);
  return out;
}

json vec3_json_array(double x, double y, double z) {
  return json::array({forms::json_real(x), forms::json_real(y), forms::json_real(z)});
}

std::string current_space_name(const DocumentSlot& slot) { return slot.layout ? *slot.layout : std::string("Model"); }

std::string dwg_prefix(const std::filesystem::path& path) {
  if (path.empty()) return {};
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  const std::filesystem::path folder = absolute.parent_path();
  if (folder.empty()) return {};
  std::string text = base::utf8_lossy(folder.native());
  constexpr char kSeparator = std::filesystem::path::preferred_separator;
  if (!text.ends_with(kSeparator)) text += kSeparator;
  return text;
}

std::string polar_angles_text(std::span<const double> radians) {
  std::string out;
  for (const double a : radians) {
    if (!out.empty()) out += ';';
    out += shortest_real_text(std::round(a * 180.0 / std::numbers::pi * 1000000.0) / 1000000.0);
  }
  return out;
}

}  // namespace ovik::engine
