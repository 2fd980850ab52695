#include "engine/sysvars/write.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/dimstyle.hpp"
#include "doc/drawing.hpp"
#include "doc/hatch_patterns.hpp"
#include "doc/header.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/catalogue.hpp"
#include "engine/sysvars/convert.hpp"
#include "engine/sysvars/fixed.hpp"
#include "forms/dimstyle.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

constexpr double kHeaderWholeLimit = 1e15;

std::unexpected<CommandError> read_only(std::string_view name) {
  return std::unexpected(invalid_params_string("setvar", fmt::format("{} is read-only", name)));
}

std::unexpected<CommandError> refuse_value(std::string_view name) { return std::unexpected(invalid_sysvar_value(name)); }

std::unexpected<CommandError> refuse_expecting(std::string_view name, std::string_view expected) {
  return std::unexpected(invalid_sysvar_value_expected(name, expected));
}

std::size_t scalar_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Stores an accepted value in the active drawing's header; the drawing is taken for change only
// now, so that a refused value leaves the document as it was.
CommandResult<void> store_header(Session& session, std::string_view name, doc::HeaderValue value) {
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_var((*d)->header, name, std::move(value));
  return {};
}

// The value a catalogue variable takes, or its refusal.
CommandResult<doc::HeaderValue> catalogue_header_value(const Session& session, const SysVarSpec& spec,
                                                       const json& value) {
  const std::string_view name = spec.name;
  struct V {
    const Session& session;
    std::string_view name;
    const json& value;

    CommandResult<doc::HeaderValue> operator()(const AllowedInts& c) const {
      const auto i = json_as_int_lenient(value);
      if (i && std::find(c.values.begin(), c.values.end(), *i) != c.values.end()) return doc::HeaderValue{*i};
      std::string expected;
      for (const std::int64_t v : c.values) expected += (expected.empty() ? "" : ", ") + std::to_string(v);
      return refuse_expecting(name, expected);
    }
    CommandResult<doc::HeaderValue> operator()(const IntRange& c) const {
      const auto i = json_as_int_lenient(value);
      if (i && *i >= c.min && *i <= c.max) return doc::HeaderValue{*i};
      return refuse_expecting(name, fmt::format("{} to {}", c.min, c.max));
    }
    CommandResult<doc::HeaderValue> operator()(const RealBound& c) const {
      const auto r = json_as_real(value);
      if (r && (c.exclusive ? *r > c.bound : *r >= c.bound)) return doc::HeaderValue{*r};
      return refuse_expecting(
          name, fmt::format("a number {} {}", c.exclusive ? "above" : "of at least", shortest_real_text(c.bound)));
    }
    CommandResult<doc::HeaderValue> operator()(const AnyReal&) const {
      if (const auto r = json_as_real(value)) return doc::HeaderValue{*r};
      return refuse_expecting(name, "a number");
    }
    CommandResult<doc::HeaderValue> operator()(const AngleCheck&) const {
      if (const auto r = sysvar_angle_radians(session, value)) return doc::HeaderValue{*r};
      return refuse_expecting(name, "an angle");
    }
    CommandResult<doc::HeaderValue> operator()(const HatchPatternName&) const {
      if (value.is_string()) {
        // The library's names are ASCII, so a name it knows is upper-cased by its ASCII letters.
        std::string pattern = base::to_ascii_upper(base::trim(value.get_ref<const std::string&>()));
        if (doc::builtin_hatch_pattern(pattern)) return doc::HeaderValue{std::move(pattern)};
      }
      return refuse_expecting(name, "a hatch pattern name");
    }
    CommandResult<doc::HeaderValue> operator()(const NameOrNone&) const {
      if (value.is_string()) {
        const std::string_view text = base::trim(value.get_ref<const std::string&>());
        if (scalar_count(text) < 256) return doc::HeaderValue{text == "." ? std::string() : std::string(text)};
      }
      return refuse_expecting(name, "a name, or . for none");
    }
    CommandResult<doc::HeaderValue> operator()(const ReadOnlyCheck&) const { return read_only(name); }
  };
  return std::visit(V{session, name, value}, spec.check);
}

// A value for a header variable that no table names: an integer, a real, text or a point.
CommandResult<doc::HeaderValue> converted_header_value(const Session& session, const json& value, std::string_view name) {
  if (value.is_boolean()) return doc::HeaderValue{std::int64_t{value.get<bool>() ? 1 : 0}};
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return doc::HeaderValue{static_cast<std::int64_t>(u)};
    }
    return doc::HeaderValue{static_cast<double>(u)};
  }
  if (value.is_number_integer()) return doc::HeaderValue{value.get<std::int64_t>()};
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return refuse_value(name);
    return doc::HeaderValue{d};
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (const auto i = parse_integer_text(text)) return doc::HeaderValue{*i};
    if (const auto d = base::parse_real_text(base::trim(text)); d && std::isfinite(*d)) return doc::HeaderValue{*d};
    return doc::HeaderValue{text};
  }
  if (value.is_array() || value.is_object()) {
    if (const auto p = json_as_point(value, typed_point_reader(session))) return doc::HeaderValue{geom::Vec3{p->x, p->y, 0.0}};
  }
  return refuse_value(name);
}

// The value an existing header variable takes: it keeps its type.
CommandResult<doc::HeaderValue> typed_header_value(const Session& session, const doc::HeaderValue& existing,
                                                   const json& value, std::string_view name) {
  if (std::holds_alternative<std::string>(existing)) {
    if (value.is_string()) return doc::HeaderValue{value.get<std::string>()};
    if (value.is_number()) return doc::HeaderValue{value.dump()};
    return refuse_value(name);
  }
  if (std::holds_alternative<geom::Vec3>(existing)) {
    if (const auto p = json_as_point(value, typed_point_reader(session))) return doc::HeaderValue{geom::Vec3{p->x, p->y, 0.0}};
    return refuse_value(name);
  }
  CommandResult<doc::HeaderValue> converted = converted_header_value(session, value, name);
  if (!converted) return converted;
  if (std::holds_alternative<std::int64_t>(existing)) {
    if (std::holds_alternative<std::int64_t>(*converted)) return converted;
    if (const auto* d = std::get_if<double>(&*converted); d && std::fabs(*d) < kHeaderWholeLimit && *d == std::trunc(*d)) {
      return doc::HeaderValue{static_cast<std::int64_t>(*d)};
    }
    return refuse_value(name);
  }
  const auto r = doc::header_value_as_real(*converted);
  if (!r || !std::isfinite(*r)) return refuse_value(name);
  return doc::HeaderValue{*r};
}

// DIMxxx: an override held in the header. The value must suit the current style's field; a real
// field keeps the value as the style reads it, any other field goes on as a header variable.
// The style itself never changes.
CommandResult<std::optional<doc::HeaderValue>> dimension_override(const doc::Drawing& d, const doc::DimVarField& field,
                                                                  const json& value, std::string_view name) {
  const std::string style_name = doc::header_text(d.header, "DIMSTYLE", "Standard");
  const doc::DimStyle* found = doc::find_dim_style(d.dim_styles, style_name);
  doc::DimStyle style = found ? *found : doc::standard_dim_style();
  json change = json::object();
  change[std::string(field.field)] = value;
  if (!forms::apply_dim_style_json(style, change).empty()) return refuse_value(name);
  if (const auto r = json_object_real(forms::dimstyle_to_json(style), field.field)) {
    return std::optional<doc::HeaderValue>{doc::HeaderValue{*r}};
  }
  return std::optional<doc::HeaderValue>{};
}

}  // namespace

CommandResult<void> set_sysvar(Session& session, std::string_view given, const json& value) {
  const std::string name = normalize_sysvar_name(given);
  if (sysvar_is_read_only(name)) return read_only(name);

  if (const FixedSysVar* row = find_fixed_sysvar(name); row && row->write) return row->write(session, value, name);
  if (const ProfileFlagAccessor* flag = find_profile_flag_accessor(name)) {
    const auto i = json_as_int_lenient(value);
    if (!i || (*i != 0 && *i != 1)) return refuse_expecting(name, "0 or 1");
    flag->set(session.settings->profile, *i == 1);
    return {};
  }
  if (const SysVarSpec* spec = find_sysvar_spec(name)) {
    CommandResult<doc::HeaderValue> accepted = catalogue_header_value(session, *spec, value);
    if (!accepted) return std::unexpected(std::move(accepted.error()));
    return store_header(session, name, std::move(*accepted));
  }

  // A header variable is named without its leading "$"; nothing may be left of the name.
  if (doc::normalize_header_name(name).empty()) return std::unexpected(invalid_params("setvar", "`name` is required"));
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  if (const doc::DimVarField* field = find_dimvar_sysvar(name)) {
    CommandResult<std::optional<doc::HeaderValue>> over = dimension_override(*d, *field, value, name);
    if (!over) return std::unexpected(std::move(over.error()));
    if (*over) return store_header(session, name, std::move(**over));
  }
  const doc::HeaderValue* existing = doc::header_var(d->header, name);
  CommandResult<doc::HeaderValue> accepted =
      existing ? typed_header_value(session, *existing, value, name) : converted_header_value(session, value, name);
  if (!accepted) return std::unexpected(std::move(accepted.error()));
  return store_header(session, name, std::move(*accepted));
}

}  // namespace ovik::engine
