#include "engine/ucs.hpp"

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/header.hpp"

namespace ovik::engine {

std::optional<Ucs> ucs_from_axes(geom::Vec3 origin, geom::Vec3 x_dir, geom::Vec3 y_dir) {
  if (!origin.is_finite() || !x_dir.is_finite() || !y_dir.is_finite()) return std::nullopt;
  const double lx = x_dir.length();
  if (!std::isfinite(lx) || lx <= 1e-9) return std::nullopt;
  const double ly = y_dir.length();
  if (!std::isfinite(ly) || ly <= 1e-9) return std::nullopt;
  const geom::Vec3 x = x_dir * (1.0 / lx);
  const geom::Vec3 y_square = y_dir - x * y_dir.dot(x);
  const double ls = y_square.length();
  if (!std::isfinite(ls) || ls <= ly * 1e-9) return std::nullopt;
  return Ucs{origin, x, y_square * (1.0 / ls)};
}

bool is_planar_ucs(const Ucs& u) noexcept {
  return std::abs(u.x_axis.z) <= 1e-9 && std::abs(u.y_axis.z) <= 1e-9 &&
         u.x_axis.x * u.y_axis.y > u.x_axis.y * u.y_axis.x;
}

bool is_world_ucs(const Ucs& u) noexcept {
  const double lo = u.origin.length();
  return lo <= (lo + 1.0) * 1e-9 && is_planar_ucs(u) && (u.x_axis - geom::Vec3{1.0, 0.0, 0.0}).length() <= 1e-9;
}

double ucs_x_angle(const Ucs& u) noexcept {
  const double a = std::atan2(u.x_axis.y, u.x_axis.x);
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  return r >= geom::kTwoPi ? 0.0 : r;
}

std::optional<Ucs> ucs_of_space(const doc::Drawing& d, const doc::SpaceRef& space) {
  if (space.is_model()) {
    auto point = [&](std::string_view name) -> std::optional<geom::Vec3> {
      const doc::HeaderValue* v = doc::header_var(d.header, name);
      if (const auto* p = v ? std::get_if<geom::Vec3>(v) : nullptr) return *p;
      return std::nullopt;
    };
    const auto origin = point("UCSORG");
    const auto x = point("UCSXDIR");
    const auto y = point("UCSYDIR");
    if (origin && x && y) return ucs_from_axes(*origin, *x, *y);
    if (origin && !x && !y && origin->is_finite()) return Ucs{*origin, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    return std::nullopt;
  }
  const auto& name = std::get<doc::SpaceRef::Paper>(space.kind).layout;
  const doc::Layout* layout = d.layouts.find(name);
  if (!layout || !layout->ucs) return std::nullopt;
  return ucs_from_axes(layout->ucs->origin, layout->ucs->xAxis, layout->ucs->yAxis);
}

}  // namespace ovik::engine
