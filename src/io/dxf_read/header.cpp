#include "io/dxf_read/header.hpp"

#include <cmath>

#include "base/strings.hpp"

namespace ovik::io {
namespace {

using Kind = dxf::DxfValue::Kind;

// A value inside a point: reals as they are (non-finite 0), numbers converted, text parsed.
double read_header_coordinate(const dxf::DxfValue& v) noexcept { return value_real(v); }

std::string read_header_name(const dxf::DxfValue& v) {
  std::string text = value_text(v);
  std::size_t i = 0;
  while (i < text.size() && text[i] == '$') ++i;
  return base::to_ascii_upper(std::string_view(text).substr(i));
}

bool is_dimdsep_char(std::int64_t c) noexcept {
  if (c < 32 || (c >= 127 && c <= 159)) return false;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  return true;
}

void store_header_value(doc::HeaderMap& header, const std::string& name, const dxf::DxfValue& v) {
  switch (v.kind()) {
    case Kind::Real: {
      const double x = v.real();
      if (name == "ANGBASE") {
        doc::set_header_var(header, name, x * 0.017453292519943295);
      } else if (name == "DIMJOGANG") {
        doc::set_header_var(header, name, std::round(x * 57.29577951308232 * 1e9) / 1e9);
      } else {
        doc::set_header_var(header, name, x);
      }
      return;
    }
    case Kind::Integer:
    case Kind::Bool: {
      const std::int64_t n = v.kind() == Kind::Integer ? v.integer() : (v.boolean() ? 1 : 0);
      if (name == "DIMDSEP") {
        if (!is_dimdsep_char(n)) return;
        std::string ch;
        base::append_utf8(ch, static_cast<char32_t>(n));
        doc::set_header_var(header, name, std::move(ch));
        return;
      }
      doc::set_header_var(header, name, n);
      return;
    }
    case Kind::Text:
    case Kind::Binary:
      doc::set_header_var(header, name, std::string(v.text()));
      return;
  }
}

// SNAPUNIT and GRIDUNIT: x from the first 10 and y from the first 20 among the value groups.
void store_header_unit(doc::HeaderMap& header, const std::string& name, Groups values) {
  const auto* x = first_group(values, 10);
  const auto* y = first_group(values, 20);
  if (!x || !y) return;
  const double vx = read_header_coordinate(x->value);
  const double vy = read_header_coordinate(y->value);
  const bool ok = name == "GRIDUNIT" ? (vx >= 0.0 && vy >= 0.0) : (vx > 0.0 && vy > 0.0);
  if (ok) doc::set_header_var(header, name, geom::Vec3{vx, vy, 0.0});
}

}  // namespace

void read_dxf_header_variables(Groups groups, doc::Drawing& drawing) {
  std::size_t i = 0;
  while (i < groups.size() && groups[i].code != 9) ++i;
  while (i < groups.size()) {
    const std::string name = read_header_name(groups[i].value);
    std::size_t end = i + 1;
    while (end < groups.size() && groups[end].code != 9) ++end;
    const Groups values = groups.subspan(i + 1, end - i - 1);
    i = end;
    if (name == "SNAPUNIT" || name == "GRIDUNIT") {
      store_header_unit(drawing.header.mut(), name, values);
      continue;
    }
    if (values.size() == 1) {
      store_header_value(drawing.header.mut(), name, values[0].value);
    } else if (values.size() == 2 && values[0].code == 10) {
      doc::set_header_var(drawing.header, name,
                          geom::Vec3{read_header_coordinate(values[0].value), read_header_coordinate(values[1].value), 0.0});
    } else if (values.size() == 3 && values[0].code == 10) {
      doc::set_header_var(drawing.header, name,
                          geom::Vec3{read_header_coordinate(values[0].value), read_header_coordinate(values[1].value),
                                     read_header_coordinate(values[2].value)});
    }
  }
}

}  // namespace ovik::io
