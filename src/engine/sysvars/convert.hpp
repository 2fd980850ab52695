#pragma once
// Turning the JSON value a system variable is given into the integer, flag, real, point or text
// the variable needs. Every way of setting a variable passes its value as JSON: Lisp passes
// integers, reals and strings, the command line and SETVAR the typed text as a string, the
// automation tools whatever the caller sent. The readers differ in what they take (the strict
// integer reader refuses the real 2.0, the lenient one takes it); each answers the value or
// nothing, and the setter turns nothing into its refusal.
//
// Integer text: trimmed; an optional "+" or "-" and then only ASCII digits, at least one, within
// a signed 64-bit integer (leading zeros allowed; no inner blanks, point, exponent or "0x").

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command/error.hpp"
#include "engine/json_args.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// Integer text (see above); none otherwise.
std::optional<std::int64_t> parse_integer_text(std::string_view text);

// A boolean (0, 1), an integer within the signed 64-bit range, or integer text. Every real is
// refused, a whole one too.
std::optional<std::int64_t> json_as_int(const nlohmann::json& value);
// json_as_int, and a whole real (or an unsigned integer too large for json_as_int) below 1e15 in
// magnitude.
std::optional<std::int64_t> json_as_int_lenient(const nlohmann::json& value);
// json_as_int when 0 <= value <= max (max at most 255).
std::optional<std::uint8_t> json_as_small_int(const nlohmann::json& value, std::uint8_t max);
// An unsigned integer, or text of an optional "+" and digits within 64 bits; booleans, negative
// numbers and reals are refused.
std::optional<std::uint64_t> json_as_uint(const nlohmann::json& value);
// Any number, or a distance text, whose value is finite, whole and below 1e15 in magnitude.
std::optional<std::int64_t> json_as_whole_real(const nlohmann::json& value);
// A boolean, an integer or integer text: on when not 0. Reals and words (on, off) are refused.
std::optional<bool> json_as_flag(const nlohmann::json& value);
// Any number, or a distance text (feet and inches included), when finite.
std::optional<double> json_as_real(const nlohmann::json& value);
// A point as json_point reads it (coordinate text through `read_text`), else one finite number
// or distance text used for both coordinates.
std::optional<geom::Vec2> json_as_point(const nlohmann::json& value, const PointTextReader& read_text);
// A string as given; a finite number in its shortest decimal form (45, 22.5).
std::optional<std::string> json_number_text(const nlohmann::json& value);
// The member `key` of an object when it is a JSON real (an integer member does not count).
std::optional<double> json_object_real(const nlohmann::json& value, std::string_view key);

// The shortest decimal text that reads back as the same real (45, 0.5, 1e+20).
std::string shortest_real_text(double value);

// Angles in degrees separated by ";" (blank pieces skipped, each a plain decimal number), at
// most 10, in radians; none for a piece that does not read, is not finite, or an 11th angle.
std::optional<std::vector<double>> parse_polar_angles(std::string_view text);

// Both coordinates finite, and at least 0 for GRIDUNIT, above 0 for any other name (SNAPUNIT).
bool check_snap_grid_unit(geom::Vec2 unit, std::string_view name);

// "invalid parameters for `setvar`: invalid value for NAME"
CommandError invalid_sysvar_value(std::string_view name);
// The same followed by " (", what is expected and ")".
CommandError invalid_sysvar_value_expected(std::string_view name, std::string_view expected);

}  // namespace ovik::engine
