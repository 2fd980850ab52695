// Value checks of the command-line options and the output format of a path.

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/core.h>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "cli/args.hpp"
#include "forms/parse.hpp"

namespace ovik::cli {
namespace {

// The extension of the path's file name, or none (see output_format_from_extension).
std::optional<std::string_view> path_extension(std::string_view path) {
  const auto sep = path.find_last_of("/\\");
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// A real in plain decimal notation, as short as reads back (5 -> "5", 1e-10 -> "0.0000000001").
std::string plain_decimal(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  std::array<char, 400> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  return std::string(buf.data(), r.ptr);
}

}  // namespace

Framing framing_from_args(const FramingArgs& args) {
  if (args.window) return Framing::Window;
  if (args.view) return *args.view == View::Extents ? Framing::Extents : Framing::Current;
  return Framing::Auto;
}

OutputFormat output_format_from_extension(std::string_view path) {
  const auto ext = path_extension(path);
  if (!ext || ext->empty()) return OutputFormat::Dxf;
  if (ext->size() < 3 || ext->size() > 4) return OutputFormat::Unknown;
  const std::string lower = base::to_ascii_lower(*ext);
  static constexpr std::array<std::pair<std::string_view, OutputFormat>, 9> kTable{{
      {"dxf", OutputFormat::Dxf},
      {"dwg", OutputFormat::Dwg},
      {"dwt", OutputFormat::Dwt},
      {"svg", OutputFormat::Svg},
      {"svgz", OutputFormat::Svgz},
      {"png", OutputFormat::Png},
      {"pdf", OutputFormat::Pdf},
      {"eps", OutputFormat::Eps},
      {"wmf", OutputFormat::Wmf},
  }};
  for (const auto& [name, fmt] : kTable)
    if (lower == name) return fmt;
  return OutputFormat::Unknown;
}

std::string extension_text(std::string_view path) {
  const auto ext = path_extension(path);
  return ext ? base::to_ascii_lower(*ext) : std::string();
}

bool is_image_format(OutputFormat f) noexcept {
  switch (f) {
    case OutputFormat::Svg:
    case OutputFormat::Png:
    case OutputFormat::Pdf:
    case OutputFormat::Eps:
    case OutputFormat::Wmf: return true;
    default: return false;
  }
}

base::Result<void> validate_export_window(double x0, double y0, double x1, double y1) {
  const double v[4] = {x0, y0, x1, y1};
  double largest = 0.0;
  for (const double c : v) {
    if (!std::isfinite(c)) return base::fail("export window: coordinates must be finite numbers");
    largest = std::fmax(largest, std::fabs(c));
  }
  if (largest > 1e12) return base::fail("export window: coordinates must lie within ±1000000000000");
  const double w = x1 - x0;
  const double h = y1 - y0;
  const double least = 1e-9 * std::fmax(1.0, largest);
  if (!(w >= least) || !(h >= least))
    return base::fail(fmt::format("export window: width and height must be positive (got {} x {})", plain_decimal(w),
                                  plain_decimal(h)));
  return {};
}

base::Result<WindowRect> parse_window_value(std::string_view text) {
  const auto parts = base::split(text, ',');
  if (parts.size() != 4) return base::fail("expected four numbers x0,y0,x1,y1");
  static constexpr std::array<std::string_view, 4> kNames{"x0", "y0", "x1", "y1"};
  double v[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto n = base::parse_real_text(parts[i]);
    if (!n || !std::isfinite(*n))
      return base::fail(fmt::format("{} must be a finite number, got `{}`", kNames[i], parts[i]));
    v[i] = *n;
  }
  if (!(v[0] < v[2] && v[1] < v[3])) return base::fail("need x0 < x1 and y0 < y1 (lower-left corner first)");
  if (auto ok = validate_export_window(v[0], v[1], v[2], v[3]); !ok) return std::unexpected(ok.error());
  return WindowRect{v[0], v[1], v[2], v[3]};
}

base::Result<CmdValue> parse_cmd_value(std::string_view text) {
  const auto space = text.find(' ');
  const std::string_view id = text.substr(0, space);
  const std::string_view json_text = space == std::string_view::npos ? std::string_view("{}") : text.substr(space + 1);
  if (id.empty()) return base::fail("expected a command id, then optionally its JSON parameters");
  auto parsed = forms::parse_json_text(json_text);
  if (!parsed) return std::unexpected(parsed.error());
  return CmdValue{std::string(id), std::move(*parsed)};
}

base::Result<std::string> parse_connect_value(std::string_view text) {
  static constexpr std::string_view kExpected = "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)";
  const std::string_view s = base::trim(text);
  if (s.empty() || s.front() == '-') return base::fail(std::string(kExpected));
  const auto colon = s.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == s.size()) return base::fail(std::string(kExpected));
  std::string_view host = s.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return base::fail(std::string(kExpected));
  std::string_view port = s.substr(colon + 1);
  if (port.front() == '+') port.remove_prefix(1);
  unsigned value = 0;
  const auto r = std::from_chars(port.data(), port.data() + port.size(), value);
  if (port.empty() || port.front() == '-' || r.ec != std::errc{} || r.ptr != port.data() + port.size() || value > 65535)
    return base::fail(std::string(kExpected));
  return std::string(s);
}

base::Result<double> parse_tolerance_value(std::string_view text) {
  const auto v = base::parse_real_text(text);
  if (!v || !std::isfinite(*v) || !(*v >= 0.0))
    return base::fail(fmt::format("expected a number of 0 or more, got `{}`", text));
  return *v;
}

PerfTarget perf_target_from_text(std::string_view text) {
  PerfTarget drawing{PerfTarget::Kind::Drawing, 0, std::string(text)};
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return drawing;
  for (const char c : digits)
    if (c < '0' || c > '9') return drawing;
  std::uint64_t n = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) return drawing;
  if (n == 0) n = 1;
  if (n > 20000000) n = 20000000;
  return PerfTarget{PerfTarget::Kind::Count, n, {}};
}

}  // namespace ovik::cli
