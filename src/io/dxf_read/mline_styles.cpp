#include "io/dxf_read/mline_styles.hpp"

#include <algorithm>
#include <cmath>

#include "base/strings.hpp"
#include "doc/entity/mline.hpp"
#include "doc/mline_style.hpp"
#include "dxf/sections.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kStyleLimit = 10'000;
constexpr std::size_t kElementLimit = 16;
constexpr double kDegrees = 0.017453292519943295;

double style_finite_real(const dxf::DxfValue& v) noexcept {
  const double r = value_real(v);
  return std::isfinite(r) ? r : 0.0;
}

doc::Color style_color(std::int64_t v) {
  if (v == 0) return colour::ByBlock{};
  if (v >= 1 && v <= 255) return colour::Index{static_cast<std::uint8_t>(v)};
  return colour::ByLayer{};
}

}  // namespace

void read_mline_style(std::vector<doc::MLineStyle>& styles, std::string_view type, Groups tags) {
  if (type != "MLINESTYLE" || styles.size() >= kStyleLimit) return;
  std::size_t start = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && group_text_is(tags[i], "AcDbMlineStyle")) {
      start = i;
      break;
    }
  }
  const doc::MLineStyle standard = doc::standard_mline_style();
  doc::MLineStyle s;
  s.name = standard.name;
  s.description = standard.description;
  s.startCaps.angle = standard.startCaps.angle;
  s.endCaps.angle = standard.endCaps.angle;
  doc::Color fill = colour::ByLayer{};
  std::uint16_t flags = 0;
  for (const auto& t : tags.subspan(start)) {
    switch (t.code) {
      case 2: s.name = value_text(t.value); break;
      case 3: s.description = value_text(t.value); break;
      case 49:
        if (s.elements.size() < kElementLimit) s.elements.push_back(doc::MLineElement{style_finite_real(t.value), colour::ByLayer{}, "ByLayer"});
        break;
      case 62:
        if (s.elements.empty()) fill = style_color(value_int(t.value));
        else s.elements.back().color = style_color(value_int(t.value));
        break;
      case 6:
        if (!s.elements.empty()) s.elements.back().linetype = value_text(t.value);
        break;
      case 51: s.startCaps.angle = style_finite_real(t.value) * kDegrees; break;
      case 52: s.endCaps.angle = style_finite_real(t.value) * kDegrees; break;
      case 70: flags = static_cast<std::uint16_t>(value_int(t.value) & 0xFFFF); break;
      default: break;
    }
  }
  if (base::trim(s.name).empty()) return;
  for (auto& el : s.elements) {
    if (base::iequals_ascii(el.linetype, "BYLAYER") || el.linetype.empty()) el.linetype = "ByLayer";
    else if (base::iequals_ascii(el.linetype, "BYBLOCK")) el.linetype = "ByBlock";
  }
  if (flags & 1) s.fill = fill;
  s.joints = (flags & 2) != 0;
  s.startCaps.line = (flags & 16) != 0;
  s.startCaps.innerArcs = (flags & 32) != 0;
  s.startCaps.outerArc = (flags & 64) != 0;
  s.endCaps.line = (flags & 256) != 0;
  s.endCaps.innerArcs = (flags & 512) != 0;
  s.endCaps.outerArc = (flags & 1024) != 0;
  styles.push_back(doc::sanitize_mline_style(std::move(s)));
}

void read_mline_styles(Groups section, std::vector<doc::MLineStyle>& styles) {
  for (const auto& r : dxf::split_dxf_records(section)) read_mline_style(styles, r.kind, r.tags);
}

void merge_mline_styles(doc::Drawing& d, std::vector<doc::MLineStyle> styles) {
  for (auto& style : styles) {
    auto it = std::find_if(d.mline_styles.begin(), d.mline_styles.end(),
                           [&](const doc::MLineStyle& s) { return base::iequals_ascii(s.name, style.name); });
    if (it != d.mline_styles.end()) *it = std::move(style);
    else d.mline_styles.push_back(std::move(style));
  }
}

}  // namespace ovik::io
