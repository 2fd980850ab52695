#include "engine/cmd/calc/number.hpp"

#include <fmt/core.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace ovik::engine {

std::string format_calc_number(double x) {
  const double m = std::fabs(x);
  if (x != 0.0 && std::isfinite(x) && (m >= 1e15 || m < 1e-6)) {
    // The shortest digits that read back, in scientific form ("1.5e-07"); then the exponent
    // without "+" and leading zeros.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const std::string_view s(buf, ec == std::errc{} ? static_cast<std::size_t>(end - buf) : 0);
    const std::size_t e = s.find('e');
    if (e == std::string_view::npos) return std::string(s);
    std::string out(s.substr(0, e + 1));
    std::string_view exponent = s.substr(e + 1);
    if (exponent.starts_with('-')) {
      out.push_back('-');
      exponent.remove_prefix(1);
    } else if (exponent.starts_with('+')) {
      exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out.append(exponent);
    return out;
  }
  std::string out = fmt::format("{:.10f}", x);
  if (out.find('.') != std::string::npos) {
    while (out.ends_with('0')) out.pop_back();
    if (out.ends_with('.')) out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

}  // namespace ovik::engine
