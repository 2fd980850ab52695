#pragma once
// Point entry: typed coordinates and angles, and the point modifiers that wait on the session's
// stack until a point completes them.
//
// Coordinates are typed in the current UCS (when it lies in the world XY plane; else in world
// coordinates): "x,y" (a third value is read and ignored), "@x,y" relative to the last point,
// "d<a" polar, "@d<a" relative polar, a leading "*" for world and "#" for absolute coordinates.
// Distances may be feet and inches. Angles follow the drawing's AUNITS, ANGBASE and ANGDIR and
// are measured from the UCS X axis; "<<a" is decimal degrees and "<<<a" the current units, both
// without ANGBASE and ANGDIR.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/command/error.hpp"
#include "engine/input/point_state.hpp"
#include "engine/json_args.hpp"
#include "engine/session/profile.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct CommandInput;
struct Session;
struct SnapHit;  // engine/snap/snap.hpp

// How typed angles are read: the angular units (AUNITS), the direction of angle 0 (ANGBASE,
// radians), the angle of the current UCS's X axis (radians, [0, 2pi)) and whether angles run
// clockwise (ANGDIR 1).
struct AngleSettings {
  std::int64_t aunits = 0;
  double base = 0.0;
  double ucs_angle = 0.0;
  bool clockwise = false;
  friend bool operator==(const AngleSettings&, const AngleSettings&) = default;
};

// AUNITS (0 when missing), ANGBASE (an integer, real or numeric text; 0 when missing or not
// finite) and ANGDIR of a drawing, with a UCS angle of 0. The defaults without a drawing.
AngleSettings read_angle_settings(const doc::Drawing* drawing);
// The active drawing's settings with the current UCS's X-axis angle (0 when the UCS does not
// lie in the world XY plane).
AngleSettings angle_settings_in_ucs(const Session& session);

// A typed angle as a world angle in radians: "<<<a" is `a` in the current units plus the UCS
// angle; "<<a" is `a` in decimal degrees (compass words and bearings refused) plus the UCS angle;
// anything else is read in the current units, negated when angles run clockwise, plus ANGBASE
// and the UCS angle. None when unreadable or not finite.
std::optional<double> parse_angle_override(const AngleSettings& settings, std::string_view text);

// The frame typed coordinates are read in: an origin and two axes in world coordinates.
struct CoordinateFrame {
  geom::Vec2 origin{0.0, 0.0};
  geom::Vec2 x_axis{1.0, 0.0};
  geom::Vec2 y_axis{0.0, 1.0};
  friend bool operator==(const CoordinateFrame&, const CoordinateFrame&) = default;
};

// Typed coordinates (see the file comment) as a finite world point; none otherwise.
std::optional<geom::Vec2> parse_point_text(std::string_view text, geom::Vec2 last_point, const AngleSettings& angles,
                                           const CoordinateFrame& frame);
// parse_point_text in world coordinates with decimal degrees, ANGBASE 0, counter-clockwise.
std::optional<geom::Vec2> parse_point_text_world(std::string_view text, geom::Vec2 last_point);
// The distance and world angle of a relative polar entry ("@d<a", "@*d<a"); none otherwise.
std::optional<PolarHint> parse_relative_polar(std::string_view text, const AngleSettings& angles);

// The coordinate frame and angle settings of the current UCS: the UCS when it lies in the world
// XY plane with its axes counter-clockwise, else the world axes.
CoordinateFrame typed_point_frame(const Session& session);
// parse_point_text with the session's last point, the active drawing's angle settings and the
// current UCS.
std::optional<geom::Vec2> read_typed_point(const Session& session, std::string_view text);
// Reads coordinate text in JSON arguments as a typed point of the active document (its UCS and
// angle settings), relative entries measured from the origin.
PointTextReader typed_point_reader(const Session& session);

// The cursor constrained orthogonally about a base point along axes turned by `angle`: along
// world X or Y when the angle is zero or not finite (the larger movement wins, X on a tie).
geom::Vec2 ortho_point(geom::Vec2 base, geom::Vec2 cursor, double angle);
// The running object snaps (OSMODE, hatches with OSNAPHATCH) at a point picked with the cursor
// at the pending prompt, within the aperture; none when OSMODE is 0 or suspended or nothing is
// in reach. Typed coordinates are not snapped: they are exact by intent.
std::optional<SnapHit> running_snap_at(const Session& session, geom::Vec2 cursor);

// The object snap aperture in drawing units: the size of a pixel of the current view times
// APERTURE (at least 1).
double snap_aperture(const Session& session);

// ortho_point with the settings' snap angle, or, in isometric drafting, along the nearer axis
// of the current isometric plane.
geom::Vec2 ortho_point_profile(const DraftingSettings& settings, geom::Vec2 base, geom::Vec2 cursor);

// At most this many point modifiers wait at once.
inline constexpr std::size_t kPointModifierLimit = 32;

// Recognises a point-modifier word (angle override "<a", point filter, object snap override,
// "tt", "tk", "fro"/"from", "m2p"/"mtp", "tra" to "tracking") and pushes it on the session's
// stack. True when the token was such a word (also when the stack was full and it was refused
// with "Too many point modifiers.").
bool push_point_modifier_word(Session& session, std::string_view token, std::optional<geom::Vec2> prompt_base);

// Completes the waiting point modifiers with a world point, newest first; when they are all
// used up the resulting point goes on as `deliver_to_command` hands it on. An object snap
// override searches its modes within the aperture of the current view; when nothing is found it
// prints "No <mode> found for specified point.", drops the waiting modifiers and the prompt asks
// again.
CommandResult<void> apply_point_modifiers(Session& session, geom::Vec2 point);

// Hands an entry that no point modifier waits for to the running command: a deferred snap the
// prompt does not take becomes its pick point, the selection rules apply at a prompt that
// selects objects (so a point completed by modifiers at an area's sub-prompt reaches the area),
// and after a pick made in single-selection mode the selection is ended with Enter.
CommandResult<void> deliver_to_command(Session& session, CommandInput input);

}  // namespace ovik::engine
