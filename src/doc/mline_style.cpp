#include "doc/mline_style.hpp"

#include <variant>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/names.hpp"

namespace ovik::doc {

MLineStyle standard_mline_style() {
  MLineStyle s;
  s.name = "STANDARD";
  s.elements = {MLineElement{0.5, colour::ByLayer{}, "ByLayer"}, MLineElement{-0.5, colour::ByLayer{}, "ByLayer"}};
  const MLineCap caps{false, false, false, 1.5707963267948966};
  s.startCaps = caps;
  s.endCaps = caps;
  s.joints = false;
  s.fill = std::nullopt;
  return s;
}

const MLineStyle* find_mline_style(const Drawing& d, std::string_view name) {
  const std::string_view wanted = base::trim(name);
  for (const MLineStyle& s : d.mline_styles)
    if (names_equal_ignore_case(s.name, wanted)) return &s;
  return nullptr;
}

MLineStyle current_mline_style(const Drawing& d) {
  std::string_view name = "STANDARD";
  const HeaderValue* v = header_var(d.header, "CMLSTYLE");
  if (const auto* text = v ? std::get_if<std::string>(v) : nullptr) name = *text;
  if (const MLineStyle* s = find_mline_style(d, name)) return *s;
  for (const MLineStyle& s : d.mline_styles)
    if (names_equal_ignore_case(s.name, "STANDARD")) return s;
  return standard_mline_style();
}

}  // namespace ovik::doc
