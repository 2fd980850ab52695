#pragma once
// The wording of errors from the typed JSON readers. Every reader of a serialized form
// (colours, points, splines, settings files) reports shape errors in one style, e.g.
//   invalid type: string "x", expected f64
//   invalid length 1, expected struct Vec2 with 2 elements
//   missing field `kind`
//   unknown variant `pink`, expected one of `byLayer`, `byBlock`, `index`, `true`
// Only the forward declaration of the JSON type is included here; keep the full JSON header
// out of widely included headers.

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace ovik::base::json_errors {

// How a JSON value is named in an "invalid type" error: `null`, `boolean `true``,
// `integer `5``, `floating point `1.5``, `string "x"`, `sequence`, `map`.
std::string describe(const nlohmann::json& value);

std::string invalid_type(const nlohmann::json& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
// `value` is shown as a JSON integer, e.g. invalid value: integer `300`, expected u8
std::string invalid_value(const nlohmann::json& value, std::string_view expected);
std::string missing_field(std::string_view field);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants);
std::string unknown_variant(std::string_view name, std::initializer_list<std::string_view> variants);
std::string unknown_field(std::string_view name, std::span<const std::string_view> fields);
std::string unknown_field(std::string_view name, std::initializer_list<std::string_view> fields);

}  // namespace ovik::base::json_errors
