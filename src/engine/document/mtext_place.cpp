#include "engine/document/mtext_place.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ovik::engine {

std::uint8_t normalized_attachment(std::uint8_t attach) noexcept {
  return static_cast<std::uint8_t>(std::clamp<int>(attach, 1, 9));
}

doc::MText build_mtext(const MTextSettings& settings, geom::Vec2 first, std::optional<geom::Vec2> opposite,
                       std::string style) {
  const std::uint8_t attach = normalized_attachment(settings.attach);
  const double t = settings.rotation;
  doc::MText m;
  m.attach = attach;
  m.height = settings.height;
  m.lineSpacing = settings.line_spacing;
  m.lineSpacingExact = settings.exact_spacing;
  m.rotation = t;
  m.contents = settings.text;
  m.style = std::move(style);
  if (!opposite) {
    m.insert = geom::Vec3{first.x, first.y, 0.0};
    m.width = settings.width.value_or(0.0);
  } else {
    const double c = std::cos(t);
    const double s = std::sin(t);
    const geom::Vec2 d = *opposite - first;
    // The far corner in the text's frame: along the text, and across it.
    const double a = d.x * c + d.y * s;
    const double b = d.y * c - d.x * s;
    const int column = (attach - 1) % 3;  // 0 left, 1 centre, 2 right
    const int row = (attach - 1) / 3;     // 0 top, 1 middle, 2 bottom
    const double lo_a = std::min(a, 0.0), hi_a = std::max(a, 0.0);
    const double lo_b = std::min(b, 0.0), hi_b = std::max(b, 0.0);
    const double h = column == 0 ? lo_a : column == 1 ? (lo_a + hi_a) / 2.0 : hi_a;
    const double v = row == 0 ? hi_b : row == 1 ? (lo_b + hi_b) / 2.0 : lo_b;
    m.insert = geom::Vec3{first.x + h * c - v * s, first.y + h * s + v * c, 0.0};
    m.width = std::fabs(a);
  }
  if (m.width > 0.0) m.columns = settings.columns;
  return m;
}

}  // namespace ovik::engine
