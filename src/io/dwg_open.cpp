#include "io/dwg_open.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "base/real_text.hpp"
#include "doc/header.hpp"
#include "dwg/bridge.hpp"
#include "io/dwg_words.hpp"
#include "io/dxf_read/document.hpp"

namespace ovik::io {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string shortest_fixed(double v) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string fix_converted_hatch_angles(std::string dxf) {
  const std::string_view bytes(dxf);
  if (bytes.size() < 5) return dxf;
  if (bytes.size() >= 18 && bytes.starts_with("AutoCAD Binary DXF")) return dxf;
  if (bytes.find("HATCH") == std::string_view::npos) return dxf;
  std::string out;
  out.reserve(bytes.size());
  bool changed = false;
  bool in_hatch = false;
  bool in_elliptic = false;
  std::size_t at = 0;
  const auto next_line = [&]() -> std::string_view {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    const std::string_view line = bytes.substr(at, end - at);
    at = end;
    return line;
  };
  while (at < bytes.size()) {
    const std::string_view code_line = next_line();
    const std::string_view value_line = next_line();
    const std::string_view code = trim_ascii(code_line);
    const std::string_view value = trim_ascii(value_line);
    out += code_line;
    if (code == "0") {
      in_hatch = value == "HATCH";
      in_elliptic = false;
    } else if (in_hatch && (code == "92" || code == "97")) {
      in_elliptic = false;
    } else if (in_hatch && code == "72") {
      in_elliptic = value == "3";
    } else if (in_hatch && in_elliptic && (code == "50" || code == "51")) {
      const auto number = base::parse_real_text(value);
      if (number && std::isfinite(*number)) {
        std::string_view rest = value_line;
        while (!rest.empty() && is_ascii_space(rest.front())) rest.remove_prefix(1);
        const std::size_t tail_at = rest.find_last_not_of(" \t\n\f\r");
        const std::string_view tail = tail_at == std::string_view::npos ? rest : rest.substr(tail_at + 1);
        out += shortest_fixed(*number * 180.0 / 3.141592653589793);
        out += tail;
        changed = true;
        continue;
      }
    }
    out += value_line;
  }
  if (!changed) return dxf;
  return out;
}

OpenResult open_dwg_drawing(std::string_view bytes) {
  auto converted = dwg::read_dwg(bytes, dwg::kOpenInputLimit, dwg::kOpenOutputLimit);
  if (!converted) return std::unexpected(OpenError::message(reword_dwg_bridge_message(converted.error())));
  std::string dxf = fix_converted_hatch_angles(std::move(converted->dxf));
  auto read = read_dxf_document(dxf);
  if (!read) return std::unexpected(OpenError::message(read.error().text() + " (in the DXF converted from this DWG)"));
  if (!doc::header_var(read->drawing.header.get(), "DIMASSOC"))
    doc::set_header_var(read->drawing.header, "DIMASSOC", std::int64_t{2});
  read->notes.clear();
  for (const std::string& note : converted->notes) read->notes.push_back(reword_dwg_bridge_message(note));
  read->dxf_bytes = std::move(dxf);
  return read;
}

}  // namespace ovik::io
