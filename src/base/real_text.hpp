#pragma once
// Reading numbers written as text in drawing settings (header variables, dimension-style
// overrides). The grammar is the plain decimal one: an optional sign, digits with an optional
// decimal point (at least one digit on either side), an optional exponent ("e" or "E", optional
// sign, digits), or one of the words inf, infinity and nan in any ASCII case. Nothing else is
// accepted: no surrounding white space, no hexadecimal, no "nan(...)". Values too large for a
// double read as infinity, values too small as zero (with their sign).

#include <cstdint>
#include <optional>
#include <string_view>

namespace ovik::base {

std::optional<double> parse_real_text(std::string_view s) noexcept;

// An optional single "+" or "-" followed by one or more decimal digits and nothing else, in
// the range of a signed 64-bit integer.
std::optional<std::int64_t> parse_int_text(std::string_view s) noexcept;

}  // namespace ovik::base
