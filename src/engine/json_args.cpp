#include "engine/json_args.hpp"

#include <fmt/core.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "forms/values.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

std::optional<double> finite_number(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::string json_text(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string not_a_handle(std::string_view key, const json& v) {
  return fmt::format("`{}`: {} is not an object handle (a hex string such as \"1A2\")", key, json_text(v));
}

}  // namespace

const json* arg_value(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::optional<std::string_view> string_arg(const json& args, std::string_view key) {
  const json* v = arg_value(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_ref<const std::string&>());
}

bool bool_arg(const json& args, std::string_view key, bool fallback) {
  const json* v = arg_value(args, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::optional<bool> lenient_bool_arg(const json& args, std::string_view key) {
  const json* v = arg_value(args, key);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_unsigned()) {
    const auto n = v->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return n != 0;
  }
  if (v->is_number_integer()) return v->get<std::int64_t>() != 0;
  if (!v->is_string()) return std::nullopt;
  const std::string word = base::to_ascii_lower(base::trim(v->get_ref<const std::string&>()));
  for (std::string_view yes : {"y", "1", "yes", "on", "true"}) {
    if (word == yes) return true;
  }
  for (std::string_view no : {"n", "0", "no", "off", "false"}) {
    if (word == no) return false;
  }
  return std::nullopt;
}

double number_arg_or(const json& args, std::string_view key, double fallback) {
  const json* v = arg_value(args, key);
  if (!v) return fallback;
  return finite_number(*v).value_or(fallback);
}

CommandResult<double> number_arg(std::string_view command, const json& args, std::string_view key) {
  const json* v = arg_value(args, key);
  if (v) {
    if (const auto d = finite_number(*v)) return *d;
  }
  return std::unexpected(invalid_params_string(command, fmt::format("`{}` (number) is required", key)));
}

CommandResult<std::optional<double>> positive_number_arg(std::string_view command, const json& args,
                                                         std::string_view key, bool zero_allowed) {
  const json* v = arg_value(args, key);
  if (!v || v->is_null()) return std::optional<double>{};
  if (const auto d = finite_number(*v)) {
    if (*d > 0.0 || (zero_allowed && *d == 0.0)) return std::optional<double>{*d};
  }
  return std::unexpected(
      invalid_params_string(command, fmt::format("`{}` must be {}", key, zero_allowed ? "zero or positive" : "positive")));
}

std::optional<geom::Vec2> json_point(const json& value, const PointTextReader& read_text) {
  if (value.is_string()) {
    if (!read_text) return std::nullopt;
    return read_text(value.get_ref<const std::string&>());
  }
  if (value.is_array()) {
    if (value.size() < 2) return std::nullopt;
    const auto x = finite_number(value[0]);
    const auto y = finite_number(value[1]);
    if (!x || !y) return std::nullopt;
    return geom::Vec2{*x, *y};
  }
  if (value.is_object()) {
    // The point form of the JSON forms, with finite coordinates.
    const auto p = forms::vec2_from_json(value);
    if (!p || !std::isfinite(p->x) || !std::isfinite(p->y)) return std::nullopt;
    return *p;
  }
  return std::nullopt;
}

std::optional<geom::Vec2> opt_point_arg(const json& args, std::string_view key, const PointTextReader& read_text) {
  const json* v = arg_value(args, key);
  if (!v) return std::nullopt;
  return json_point(*v, read_text);
}

CommandResult<geom::Vec2> point_arg(std::string_view command, const json& args, std::string_view key,
                                    const PointTextReader& read_text) {
  if (const auto p = opt_point_arg(args, key, read_text)) return *p;
  return std::unexpected(invalid_params_string(command, fmt::format("`{}` ([x, y]) is required", key)));
}

std::optional<std::vector<geom::Vec2>> points_arg(const json& args, std::string_view key,
                                                  const PointTextReader& read_text) {
  const json* v = arg_value(args, key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<geom::Vec2> points;
  points.reserve(v->size());
  for (const auto& element : *v) {
    const auto p = json_point(element, read_text);
    if (!p) return std::nullopt;
    points.push_back(*p);
  }
  return points;
}


std::optional<doc::Handle> json_handle(const json& value) {
  if (value.is_string()) return doc::parse_handle_hex(value.get_ref<const std::string&>());
  if (value.is_number_unsigned()) return doc::Handle(value.get<std::uint64_t>());
  if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    if (i >= 0) return doc::Handle(static_cast<std::uint64_t>(i));
  }
  return std::nullopt;
}

std::optional<doc::Handle> handle_from_json(const json& value) {
  if (!value.is_string()) return std::nullopt;
  return doc::parse_handle_hex(value.get_ref<const std::string&>());
}

CommandResult<std::vector<doc::Handle>> handles_arg(const json& args, std::span<const doc::Handle> current_selection) {
  if (const json* many = arg_value(args, "handles"); many && !many->is_null()) {
    if (!many->is_array()) {
      return std::unexpected(
          failed(fmt::format("`handles` must be an array of object handles, got {}", json_text(*many))));
    }
    std::vector<doc::Handle> out;
    out.reserve(many->size());
    for (const auto& element : *many) {
      const auto h = json_handle(element);
      if (!h) return std::unexpected(failed(not_a_handle("handles", element)));
      out.push_back(*h);
    }
    return out;
  }
  if (const json* one = arg_value(args, "handle"); one && !one->is_null()) {
    const auto h = json_handle(*one);
    if (!h) return std::unexpected(failed(not_a_handle("handle", *one)));
    return std::vector<doc::Handle>{*h};
  }
  return std::vector<doc::Handle>(current_selection.begin(), current_selection.end());
}

json handle_result(doc::Handle handle) { return json{{"handle", doc::handle_hex(handle)}}; }

std::vector<geom::Vec2> dedupe_consecutive_points(std::span<const geom::Vec2> points) {
  std::vector<geom::Vec2> out;
  out.reserve(points.size());
  for (const auto& p : points) {
    if (out.empty() || p.distance(out.back()) > 1e-12) out.push_back(p);
  }
  return out;
}

}  // namespace ovik::engine
