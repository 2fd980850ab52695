#include "dravelin/src/conversion/dxf_text_utils.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace dravelin {
namespace {

constexpr std::string_view kHeaderStart = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
constexpr std::string_view kEndsec = "\r\n  0\r\nENDSEC\r\n";

// One line up to LF (without it and without one CR before it); `had_lf` tells whether an LF
// ended it.
std::string_view take_line(std::string_view& rest, bool& had_lf) {
  const std::size_t lf = rest.find('\n');
  std::string_view line;
  if (lf == std::string_view::npos) {
    line = rest;
    rest = {};
    had_lf = false;
  } else {
    line = rest.substr(0, lf);
    rest.remove_prefix(lf + 1);
    had_lf = true;
  }
  if (had_lf && line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::optional<std::int32_t> parse_code(std::string_view text) {
  const auto v = ovik::base::parse_int_text(ovik::base::trim(text));
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t hit = s.find(from, at);
    if (hit == std::string::npos) break;
    out.append(s, at, hit - at);
    out += to;
    at = hit + from.size();
  }
  if (at == 0) return;
  out.append(s, at);
  s = std::move(out);
}

}  // namespace

std::string shortest_decimal(double value) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::string complete_dxf_header(std::string dxf, const HeaderVariables& header) {
  if (!std::string_view(dxf).starts_with(kHeaderStart)) return dxf;
  const std::size_t end = dxf.find(kEndsec);
  if (end == std::string::npos) return dxf;
  const std::size_t insert_at = end + 2;
  const std::string_view region = std::string_view(dxf).substr(0, insert_at);

  struct Var {
    std::string_view name;
    std::string_view code;
    std::string value;
    bool finite;
  };
  const double angbase = header.ANGBASE * 57.29577951308232;
  const Var vars[] = {
      {"$ANGBASE", " 50", shortest_decimal(angbase), std::isfinite(angbase)},
      {"$ANGDIR", " 70", std::to_string(header.ANGDIR), true},
      {"$FILLETRAD", " 40", shortest_decimal(header.FILLETRAD), std::isfinite(header.FILLETRAD)},
      {"$CHAMFERA", " 40", shortest_decimal(header.CHAMFERA), std::isfinite(header.CHAMFERA)},
      {"$CHAMFERB", " 40", shortest_decimal(header.CHAMFERB), std::isfinite(header.CHAMFERB)},
      {"$ELEVATION", " 40", shortest_decimal(header.ELEVATION), std::isfinite(header.ELEVATION)},
      {"$THICKNESS", " 40", shortest_decimal(header.THICKNESS), std::isfinite(header.THICKNESS)},
  };
  std::string added;
  for (const Var& v : vars) {
    if (!v.finite) continue;
    const std::string present = std::string(v.name) + "\r\n";
    if (region.find(present) != std::string_view::npos) continue;
    added += "  9\r\n";
    added += v.name;
    added += "\r\n";
    added += v.code;
    added += "\r\n";
    added += v.value;
    added += "\r\n";
  }
  if (!added.empty()) dxf.insert(insert_at, added);
  return dxf;
}

std::optional<HeaderValue> find_header_value(std::string_view dxf, std::string_view name) {
  std::size_t at = 0;
  // One line from `at`, trimmed, with the offset of its first kept byte.
  const auto next_line = [&](std::string_view& line, std::size_t& line_offset) -> bool {
    if (at >= dxf.size()) return false;
    const std::size_t lf = dxf.find('\n', at);
    const std::size_t stop = lf == std::string_view::npos ? dxf.size() : lf;
    std::string_view raw = dxf.substr(at, stop - at);
    const std::string_view trimmed = ovik::base::trim(raw);
    line_offset = at + static_cast<std::size_t>(trimmed.data() - raw.data());
    line = trimmed;
    at = lf == std::string_view::npos ? dxf.size() : lf + 1;
    return true;
  };
  std::string_view code;
  std::string_view value;
  std::size_t code_at = 0;
  std::size_t value_at = 0;
  while (next_line(code, code_at)) {
    if (!next_line(value, value_at)) value = {};
    if (code == "0" && value == "ENDSEC") return std::nullopt;
    if (code == "9" && value == name) {
      std::string_view c2;
      std::string_view v2;
      std::size_t c2_at = 0;
      std::size_t v2_at = 0;
      if (!next_line(c2, c2_at)) return std::nullopt;
      if (!next_line(v2, v2_at)) return std::nullopt;
      if (c2 == "9" || c2 == "0") return std::nullopt;
      return HeaderValue{v2_at, std::string(v2)};
    }
  }
  return std::nullopt;
}

std::string latin1_to_string(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) ovik::base::append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

DxfPairStep next_dxf_pair(DxfPairCursor& cursor) {
  if (cursor.ended) return DxfPairsEnd{};
  bool had_lf = false;
  const std::string_view code_line = take_line(cursor.rest, had_lf);
  if (!had_lf) {
    cursor.ended = true;
    if (ovik::base::trim(code_line).empty()) return DxfPairsEnd{};
    return DxfPairMalformed{};
  }
  std::string_view value_line;
  if (cursor.rest.empty()) {
    cursor.ended = true;
  } else {
    value_line = take_line(cursor.rest, had_lf);
    if (!had_lf) cursor.ended = true;
  }
  if (!ovik::base::is_valid_utf8(code_line)) return DxfPairMalformed{};
  const auto code = parse_code(code_line);
  if (!code) return DxfPairMalformed{};
  std::string value;
  if (cursor.encoding)
    value = decode_with_code_page(*cursor.encoding, value_line).text;
  else if (cursor.utf8 || ovik::base::is_valid_utf8(value_line))
    value = ovik::base::utf8_lossy(value_line);
  else
    value = latin1_to_string(value_line);
  value = decode_text_escapes(value);
  replace_all(value, "^J", "\n");
  replace_all(value, "^M", "\r");
  replace_all(value, "^I", "\t");
  replace_all(value, "^ ", "^");
  return DxfPair{*code, std::move(value)};
}

std::string trimmed_or_default(std::string_view text, std::string_view fallback) {
  const std::string_view t = ovik::base::trim(text);
  return std::string(t.empty() ? fallback : t);
}

}  // namespace dravelin
