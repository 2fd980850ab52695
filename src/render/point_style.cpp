#include "render/point_style.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovik::render {

PointSymbol point_style_symbol(int mode, double size, double x, double y, double rotation, double tolerance) {
  PointSymbol out;
  const int figure = mode & 0x1F;
  const double a = size / 2.0;
  if (!std::isnormal(a) || a < 0.0) {
    out.dot = figure != 1;
    return out;
  }
  const double angle = std::isfinite(rotation) ? rotation : 0.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const geom::Vec2 p{x, y};
  const auto at = [&](double u, double v) { return geom::Vec2{p.x + u * cs - v * sn, p.y + u * sn + v * cs}; };
  switch (figure) {
    case 1: break;
    case 2:
      out.polylines.push_back({at(-a, 0), at(a, 0)});
      out.polylines.push_back({at(0, -a), at(0, a)});
      break;
    case 3:
      out.polylines.push_back({at(-a, -a), at(a, a)});
      out.polylines.push_back({at(-a, a), at(a, -a)});
      break;
    case 4: out.polylines.push_back({p, at(0, a)}); break;
    default: out.dot = true;
  }
  if (mode & 0x20) {
    std::size_t m = 1;
    if (a > 1e-9) {
      const double t = std::max(tolerance, 1e-4 * a);
      const double w = std::max(1.0 - std::min(a, t) / a, -1.0);
      const double h = std::acos(std::min(w, 1.0));
      m = 2.0 * h > 1e-6 ? static_cast<std::size_t>(std::clamp(std::ceil(2.0 * std::numbers::pi / (2.0 * h)), 1.0, 4096.0))
                         : 4096;
    }
    std::vector<geom::Vec2>& circle = out.polylines.emplace_back();
    circle.reserve(m + 1);
    for (std::size_t i = 0; i <= m; ++i) {
      const double t = 2.0 * std::numbers::pi * double(i) / double(m);
      circle.push_back({p.x + a * std::cos(t), p.y + a * std::sin(t)});
    }
  }
  if (mode & 0x40) out.polylines.push_back({at(-a, -a), at(a, -a), at(a, a), at(-a, a), at(-a, -a)});
  return out;
}

}  // namespace ovik::render
