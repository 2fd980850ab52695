#include "dxf/number.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/numeric.hpp"

namespace ovik::dxf {

namespace {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> parse_dxf_i64(std::string_view s) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  // Accumulate as a negative number so that the minimum is representable.
  std::int64_t acc = 0;
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (!is_digit(c)) return std::nullopt;
    const int d = c - '0';
    if (acc < min / 10 || (acc == min / 10 && d > -(min % 10))) return std::nullopt;
    acc = acc * 10 - d;
  }
  if (negative) return acc;
  if (acc == min) return std::nullopt;
  return -acc;
}

std::optional<std::int32_t> parse_dxf_i32(std::string_view s) noexcept {
  // Codes are short; anything over 11 characters cannot be a 32-bit number but may still be
  // digits, so the 64-bit parse decides (it rejects over 19 digits itself).
  const auto v = parse_dxf_i64(s);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return std::int32_t(*v);
}

namespace {

// Powers of ten a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of drawing coordinates, "-1234.567891": at most 15 digits and no exponent. The
// digits form an integer below 2^53 and the scale is an exact power of ten, so one multiplication
// or division rounds correctly. Anything else goes to the general parse.
inline std::optional<double> parse_simple_decimal(std::string_view s) noexcept {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) i = 1;
  std::uint64_t m = 0;
  int digits = 0, frac = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const unsigned d = unsigned(s[i]) - '0';
    if (d <= 9) {
      m = m * 10 + d;
      ++digits;
      frac += point;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || digits > 15) return std::nullopt;
  const double v = double(m) / kExactPow10[frac];
  return negative ? -v : v;
}

}  // namespace

std::optional<double> parse_dxf_f64(std::string_view s) noexcept {
  if (const auto v = parse_simple_decimal(s)) return v;
  std::size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  const std::size_t body = i;
  // Decimal magnitude of the first significant digit, to tell overflow from underflow.
  std::int64_t first_sig = 0;
  bool seen_sig = false;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    if (!seen_sig && s[i] != '0') { seen_sig = true; first_sig = std::int64_t(int_digits); }
    ++int_digits;
    ++i;
  }
  std::int64_t int_len = std::int64_t(int_digits);
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) {
      if (!seen_sig && s[i] != '0') { seen_sig = true; first_sig = int_len + std::int64_t(frac_digits); }
      ++frac_digits;
      ++i;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    if (i == s.size()) return std::nullopt;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return std::nullopt;
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  // from_chars takes no "+"; a "-" it handles itself.
  const char* first = s.data() + (negative ? body - 1 : body);
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (!seen_sig) return negative ? -0.0 : 0.0;
    // The value is d.ddd x 10^(int_len - 1 - first_sig + exponent).
    const std::int64_t magnitude = int_len - 1 - first_sig + exponent;
    if (magnitude < 0) return negative ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::int64_t truncate_dxf_real(double v) noexcept {
  if (!std::isfinite(v)) return 0;
  return base::saturating_cast<std::int64_t>(v);
}

}  // namespace ovik::dxf
