#pragma once
// User coordinate systems: the UCS record, its checks and conversions, where each space of a
// drawing keeps its current UCS, and how the current UCS is replaced (remembering the ten
// previous ones per space) and brought back.
//
// Model space keeps its UCS in the header variables UCSORG, UCSXDIR, UCSYDIR and UCSNAME and
// its previous UCSs on the drawing; a paper-space layout keeps both on its `Layout` record.
// Stored values are kept as they came (a file may bring unusable axes); every read passes them
// through `ucs_from_axes`, and an unusable UCS reads as the world UCS.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

using doc::NamedUcs;

// An origin and two orthonormal axes in world coordinates; Z is always X × Y. Every `Ucs` the
// engine holds came from `ucs_from_axes`, so its nine numbers are finite.
struct Ucs {
  geom::Vec3 origin;
  geom::Vec3 x_axis{1.0, 0.0, 0.0};
  geom::Vec3 y_axis{0.0, 1.0, 0.0};

  geom::Vec3 z_axis() const noexcept { return x_axis.cross(y_axis); }
  friend bool operator==(const Ucs&, const Ucs&) = default;
};

// A space keeps at most this many previous UCSs.
inline constexpr std::size_t kUcsHistoryLimit = 10;

// Origin (0, 0, 0), X (1, 0, 0), Y (0, 1, 0).
constexpr Ucs world_ucs() noexcept { return Ucs{}; }

// The orthonormal UCS of an origin, an X direction and a Y direction: X normalised, Y made
// square to X on the side the given Y lies. None when a component is not finite, a direction
// is no longer than 1e-9, or Y is parallel to X.
std::optional<Ucs> ucs_from_axes(geom::Vec3 origin, geom::Vec3 x_dir, geom::Vec3 y_dir);
// `ucs_from_axes` of a stored record's vectors.
std::optional<Ucs> ucs_of_record(const NamedUcs& record);

// The origin within 1e-9 (relative) of (0, 0, 0), the axes in the XY plane with Z up, and X
// within 1e-9 of (1, 0, 0).
bool is_world_ucs(const Ucs& u) noexcept;
// Both axes within 1e-9 of the XY plane and Z pointing up; a UCS turned over is not planar.
bool is_planar_ucs(const Ucs& u) noexcept;
// The angle of the X axis in the world XY plane, in [0, 2π); 0 when it is not finite.
double ucs_x_angle(const Ucs& u) noexcept;

// UCS coordinates to world and back; the direction forms leave the origin out.
geom::Vec3 ucs_to_world(const Ucs& u, geom::Vec3 p) noexcept;
geom::Vec3 world_to_ucs(const Ucs& u, geom::Vec3 p) noexcept;
geom::Vec3 ucs_direction_to_world(const Ucs& u, geom::Vec3 v) noexcept;
geom::Vec3 world_direction_to_ucs(const Ucs& u, geom::Vec3 v) noexcept;
// A typed 2D point in the XY plane of a planar UCS: origin.xy + a·X.xy + b·Y.xy.
geom::Vec2 ucs_point_to_world_2d(const Ucs& planar, geom::Vec2 p) noexcept;

// The stored UCS of a space; none means the world UCS. Model space: UCSORG, UCSXDIR and UCSYDIR
// (point values only); UCSORG alone gives that origin with the world axes. A layout (name
// compared ignoring ASCII case): its stored record, none when it has none or does not exist.
std::optional<Ucs> ucs_of_space(const doc::Drawing& d, const doc::SpaceRef& space);
Ucs ucs_of_space_or_world(const doc::Drawing& d, const doc::SpaceRef& space);
// The space's UCS (the world UCS when none is usable) with its stored name, trimmed of white
// space; an empty name when none is stored.
NamedUcs named_ucs_of_space(const doc::Drawing& d, const doc::SpaceRef& space);

// Writes a space's UCS; no previous-UCS list changes. Model space: the four header variables,
// always written in full. A layout: the world UCS without a name removes its record, anything
// else is stored; nothing happens when the layout does not exist.
void store_ucs_of_space(doc::Drawing& d, const doc::SpaceRef& space, const Ucs& u, std::string_view name);
// The space's previous-UCS list, oldest first, for changing; null when the layout does not exist.
std::vector<NamedUcs>* ucs_history_of_space(doc::Drawing& d, const doc::SpaceRef& space);
// Whether the space exists: model space always, a layout when one has the name (ignoring ASCII case).
bool ucs_space_exists(const doc::Drawing& d, const doc::SpaceRef& space);

// The document whose current UCS changes. The session passes its active document: the drawing
// (null when no document is open), the space the document works in, and edit access to the
// drawing, which copies it first when an undo snapshot or another holder shares it. Edit access
// is taken only when something is written.
struct UcsDocument {
  const doc::Drawing* drawing = nullptr;
  doc::SpaceRef space = doc::SpaceRef::model();
  std::function<doc::Drawing&()> edit;
};

// Makes `u` named `name` the current UCS of the document's space and appends the UCS it
// replaces to the space's previous-UCS list (keeping the newest 10). Asking for the UCS and
// name already current (the name ignoring ASCII case) changes nothing and succeeds. Fails with
// "no active document" when none is open (unless the world UCS without a name is asked for),
// and with "no such space …" when the document's layout no longer exists; nothing changes then.
CommandResult<void> set_current_ucs(const UcsDocument& doc, const Ucs& u, std::string_view name);

// Brings back the newest usable entry of the space's previous-UCS list under its own name,
// dropping unusable entries on the way; the UCS left is not recorded. False when no document is
// open, the list is empty or runs out, or the layout does not exist.
bool restore_previous_ucs(const UcsDocument& doc);

// The same for the session's active document and the space it works in.
UcsDocument active_ucs_document(Session& session);
CommandResult<void> set_current_ucs(Session& session, const Ucs& u, std::string_view name);
bool restore_previous_ucs(Session& session);

}  // namespace ovik::engine
