#pragma once
// The ways a new current UCS is made, shared by the UCS command and the `ucs` actions: from an
// origin and up to two points, lined up with an object, square to the view, turned about its Z
// axis. Each ends in set_current_ucs with an empty name; what would leave the world XY plane is
// refused with a message that says so.

#include <optional>
#include <string>
#include <string_view>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "engine/document/ucs.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// Without an X point: the origin moved, the axes kept (an XY point alone is ignored). With both
// points: X towards the X point, Y on the XY point's side. With the X point only: the current XY
// plane turned about its Z axis. None when the points define no UCS.
std::optional<Ucs> ucs_from_three_points(const Ucs& current, geom::Vec3 origin, std::optional<geom::Vec3> x_point,
                                         std::optional<geom::Vec3> xy_point);
// Failed "Those points don't define a UCS: they lie on one line." or, with an X point, "That UCS
// is tilted out of the XY plane (or turned over), which is not available yet."
CommandResult<void> set_ucs_from_points(Session& session, geom::Vec3 origin, std::optional<geom::Vec3> x_point,
                                        std::optional<geom::Vec3> xy_point);
// The UCS lined up with an object (lines, arcs, circles, polylines, points, texts, block
// references, 2D solids and traces, 3D faces, dimensions), `pick` choosing among its ends.
CommandResult<void> set_ucs_from_object(Session& session, doc::Handle handle, std::optional<geom::Vec2> pick);
// The current origin with X and Y along the screen's axes of the current view (its twist).
Ucs view_ucs(const Session& session);
// The current UCS turned counter-clockwise about its Z axis by `radians`.
CommandResult<void> rotate_ucs_about_z(Session& session, double radians);
// UCSAXISANG read as an integer, in degrees; 90 without one.
double ucs_axis_angle_default(const Session& session);
// "UCS X tilts the UCS out of the XY plane, which is not available yet." (UCS Y, UCS ZAxis,
// UCS Face).
std::string tilt_unavailable_message(std::string_view option);

}  // namespace ovik::engine
