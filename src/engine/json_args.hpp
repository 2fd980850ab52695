#pragma once
// Typed readers of automation action arguments. Every handler reads its JSON arguments through
// these so that a missing or malformed argument is reported the same way everywhere: the
// message names the argument in backticks and says what was expected. Keys are looked up by
// exact name; when the arguments are not an object every key counts as absent.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// Reads coordinate text as point entry does for the active document (UCS, units, no last
// point). The session supplies it; an empty function reads no text as a point.
using PointTextReader = std::function<std::optional<geom::Vec2>(std::string_view)>;

// args[key] as it is given; null when the key is absent or the arguments are not an object.
const nlohmann::json* arg_value(const nlohmann::json& args, std::string_view key);
// args[key] when it is a string (a view into `args`).
std::optional<std::string_view> string_arg(const nlohmann::json& args, std::string_view key);
// args[key] when it is a boolean, else `fallback`.
bool bool_arg(const nlohmann::json& args, std::string_view key, bool fallback);
// A yes-or-no argument read leniently: a boolean as it is; an integer (up to the largest signed
// 64-bit value) 0 false and any other true; a text, trimmed and in any case, "y", "1", "yes",
// "on", "true" or "n", "0", "no", "off", "false". None for anything else (a fraction, a larger
// integer, another text) and when absent.
std::optional<bool> lenient_bool_arg(const nlohmann::json& args, std::string_view key);
// args[key] when it is a number with a finite value, else `fallback`.
double number_arg_or(const nlohmann::json& args, std::string_view key, double fallback);
// A finite number, or InvalidParams "`key` (number) is required".
CommandResult<double> number_arg(std::string_view command, const nlohmann::json& args, std::string_view key);
// None when absent or null; a finite number above zero (or zero when allowed); otherwise
// InvalidParams "`key` must be positive" / "`key` must be zero or positive".
CommandResult<std::optional<double>> positive_number_arg(std::string_view command, const nlohmann::json& args,
                                                         std::string_view key, bool zero_allowed);

// A point given as coordinate text, [x, y, ...] or {"x": .., "y": ..} with finite numbers.
std::optional<geom::Vec2> json_point(const nlohmann::json& value, const PointTextReader& read_text);
// json_point of args[key] when present.
std::optional<geom::Vec2> opt_point_arg(const nlohmann::json& args, std::string_view key,
                                        const PointTextReader& read_text);
// The point, or InvalidParams "`key` ([x, y]) is required".
CommandResult<geom::Vec2> point_arg(std::string_view command, const nlohmann::json& args, std::string_view key,
                                    const PointTextReader& read_text);
// args[key] as an array of points; none when it is missing, not an array, or any element is
// not a point.
std::optional<std::vector<geom::Vec2>> points_arg(const nlohmann::json& args, std::string_view key,
                                                  const PointTextReader& read_text);

// A handle: hexadecimal digits in a string (see parse_handle_hex) or a non-negative integer.
std::optional<doc::Handle> json_handle(const nlohmann::json& value);
// A handle given only as hexadecimal text (white space trimmed, either case, at most 64 bits);
// none for any other value, numbers included.
std::optional<doc::Handle> handle_from_json(const nlohmann::json& value);
// Hexadecimal digits of either case, white space trimmed, no sign or prefix, at most 64 bits.

// The objects an action works on: `handles` (an array), else `handle`, else the current
// selection, which the session passes in already filtered for viewport-frozen layers (empty
// without an active document). Malformed handles give Failed.
CommandResult<std::vector<doc::Handle>> handles_arg(const nlohmann::json& args,
                                                    std::span<const doc::Handle> current_selection);

// {"handle": "1A2"}: the result of an action that made one object.
nlohmann::json handle_result(doc::Handle handle);

// The points without consecutive repeats (closer than 1e-12 to the last kept point).
std::vector<geom::Vec2> dedupe_consecutive_points(std::span<const geom::Vec2> points);

}  // namespace ovik::engine
