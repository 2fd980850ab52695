#include "base/json_errors.hpp"

#include <fmt/core.h>

#include <charconv>
#include <nlohmann/json.hpp>

namespace ovik::base::json_errors {
namespace {

std::string format_float(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, end);
  // Integral values keep a decimal point so they read as floating point ("1.0").
  if (s.find_first_of(".eEni") == std::string::npos) s += ".0";
  return s;
}

std::string join_ticked(std::span<const std::string_view> names) {
  std::string out;
  bool first = true;
  for (auto n : names) {
    if (!first) out += ", ";
    first = false;
    out += '`';
    out += n;
    out += '`';
  }
  return out;
}

}  // namespace

std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case nlohmann::json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float: return fmt::format("floating point `{}`", format_float(v.get<double>()));
    case nlohmann::json::value_t::string: return fmt::format("string {}", v.dump());
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string invalid_value(const nlohmann::json& value, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(value), expected);
}

std::string missing_field(std::string_view field) { return fmt::format("missing field `{}`", field); }

std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  return fmt::format("unknown variant `{}`, expected one of {}", name, join_ticked(variants));
}

std::string unknown_variant(std::string_view name, std::initializer_list<std::string_view> variants) {
  return unknown_variant(name, std::span<const std::string_view>(variants.begin(), variants.size()));
}

std::string unknown_field(std::string_view name, std::span<const std::string_view> fields) {
  return fmt::format("unknown field `{}`, expected one of {}", name, join_ticked(fields));
}

std::string unknown_field(std::string_view name, std::initializer_list<std::string_view> fields) {
  return unknown_field(name, std::span<const std::string_view>(fields.begin(), fields.size()));
}

}  // namespace ovik::base::json_errors
