#pragma once
// Number grammar shared by the readers and the value conversions. No locale, no strtod.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ovik::dxf {

// An optional single "+" or "-" followed by one or more ASCII digits and nothing else, within the
// signed 64-bit range (overflow detected exactly).
std::optional<std::int64_t> parse_dxf_i64(std::string_view s) noexcept;

// The same grammar within the signed 32-bit range (group codes).
std::optional<std::int32_t> parse_dxf_i32(std::string_view s) noexcept;

// Strict decimal: optional sign, digits with an optional point (at least one digit), an optional
// exponent ("e" or "E", optional sign, digits). No white space, hexadecimal or separators. Values
// too large give nothing (they are infinite); values too small give a zero of their sign.
std::optional<double> parse_dxf_f64(std::string_view s) noexcept;

// A double truncated toward zero and saturated to 64 bits; non-finite gives 0.
std::int64_t truncate_dxf_real(double v) noexcept;

}  // namespace ovik::dxf
