#include "engine/sysvars/convert.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "engine/document/units.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

constexpr double kWholeLimit = 1e15;
constexpr auto kMaxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

bool is_digits(std::string_view s) noexcept {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The integer kinds of a JSON number within the signed range; none for reals and larger values.
std::optional<std::int64_t> convert_signed_integer(const json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > kMaxSigned) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// Any JSON number as a real.
std::optional<double> convert_number(const json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

std::optional<std::int64_t> convert_whole(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= kWholeLimit || d != std::trunc(d)) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

}  // namespace

std::optional<std::int64_t> parse_integer_text(std::string_view text) {
  // parse_int_text takes exactly an optional sign and digits, range-checked.
  return base::parse_int_text(base::trim(text));
}

std::optional<std::int64_t> json_as_int(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return parse_integer_text(value.get_ref<const std::string&>());
  return convert_signed_integer(value);
}

std::optional<std::int64_t> json_as_int_lenient(const json& value) {
  if (const auto i = json_as_int(value)) return i;
  if (value.is_number_float() || value.is_number_unsigned()) return convert_whole(value.get<double>());
  return std::nullopt;
}

std::optional<std::uint8_t> json_as_small_int(const json& value, std::uint8_t max) {
  const auto i = json_as_int(value);
  if (!i || *i < 0 || *i > max) return std::nullopt;
  return static_cast<std::uint8_t>(*i);
}

std::optional<std::uint64_t> json_as_uint(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // A number made in code rather than read from text may hold a non-negative value in the
  // signed kind; it is the same unsigned number.
  if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    return i >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(i)) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view s = base::trim(value.get_ref<const std::string&>());
  if (s.starts_with('+')) s.remove_prefix(1);
  if (!is_digits(s)) return std::nullopt;
  std::uint64_t out = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return out;
}

std::optional<std::int64_t> json_as_whole_real(const json& value) {
  if (const auto d = convert_number(value)) return convert_whole(*d);
  if (value.is_string()) {
    if (const auto d = parse_distance(value.get_ref<const std::string&>())) return convert_whole(*d);
  }
  return std::nullopt;
}

std::optional<bool> json_as_flag(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) {
    if (const auto i = parse_integer_text(value.get_ref<const std::string&>())) return *i != 0;
    return std::nullopt;
  }
  if (const auto i = convert_signed_integer(value)) return *i != 0;
  return std::nullopt;
}

std::optional<double> json_as_real(const json& value) {
  std::optional<double> d = convert_number(value);
  if (!d && value.is_string()) d = parse_distance(value.get_ref<const std::string&>());
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

std::optional<geom::Vec2> json_as_point(const json& value, const PointTextReader& read_text) {
  if (const auto p = json_point(value, read_text)) return p;
  if (const auto d = json_as_real(value)) return geom::Vec2{*d, *d};
  return std::nullopt;
}

std::optional<std::string> json_number_text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  const auto d = convert_number(value);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return shortest_real_text(*d);
}

std::optional<double> json_object_real(const json& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  const auto it = value.find(key);
  if (it == value.end() || !it->is_number_float()) return std::nullopt;
  return it->get<double>();
}

std::string shortest_real_text(double value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::optional<std::vector<double>> parse_polar_angles(std::string_view text) {
  std::vector<double> out;
  for (std::string_view piece : base::split(text, ';')) {
    piece = base::trim(piece);
    if (piece.empty()) continue;
    const auto degrees = base::parse_real_text(piece);
    if (!degrees || !std::isfinite(*degrees)) return std::nullopt;
    if (out.size() == 10) return std::nullopt;
    out.push_back(*degrees * kRadiansPerDegree);
  }
  return out;
}

bool check_snap_grid_unit(geom::Vec2 unit, std::string_view name) {
  if (!std::isfinite(unit.x) || !std::isfinite(unit.y)) return false;
  if (name == "GRIDUNIT") return unit.x >= 0.0 && unit.y >= 0.0;
  return unit.x > 0.0 && unit.y > 0.0;
}

CommandError invalid_sysvar_value(std::string_view name) {
  return invalid_params_string("setvar", fmt::format("invalid value for {}", name));
}

CommandError invalid_sysvar_value_expected(std::string_view name, std::string_view expected) {
  return invalid_params_string("setvar", fmt::format("invalid value for {} ({})", name, expected));
}

}  // namespace ovik::engine
