#pragma once
// User coordinate systems: an origin and two orthonormal axes in world coordinates. Model space
// keeps its UCS in the header variables UCSORG, UCSXDIR and UCSYDIR; a layout keeps its own on
// the layout record.

#include <optional>

#include "doc/placement.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Ucs {
  geom::Vec3 origin{0.0, 0.0, 0.0};
  geom::Vec3 x_axis{1.0, 0.0, 0.0};
  geom::Vec3 y_axis{0.0, 1.0, 0.0};
  friend bool operator==(const Ucs&, const Ucs&) = default;
};

inline Ucs world_ucs() { return {}; }

// An orthonormal UCS from an origin and two directions; none when they are not finite, too
// short or parallel.
std::optional<Ucs> ucs_from_axes(geom::Vec3 origin, geom::Vec3 x_dir, geom::Vec3 y_dir);
// Both axes in the XY plane (z within 1e-9) and the Z axis pointing up.
bool is_planar_ucs(const Ucs& ucs) noexcept;
bool is_world_ucs(const Ucs& ucs) noexcept;
// The X axis's angle in the XY plane, in [0, 2pi); 0 when not finite.
double ucs_x_angle(const Ucs& ucs) noexcept;
// The UCS a space stores; none means the world UCS.
std::optional<Ucs> ucs_of_space(const doc::Drawing& drawing, const doc::SpaceRef& space);

}  // namespace ovik::engine
