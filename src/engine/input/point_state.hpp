#pragma once
// The point-entry state of a session: the point modifiers waiting for the next point, the last
// point and rubber band, the cursor, object snap tracking and what point entry leaves for the
// next step of a drawing command.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "engine/snap/tracking.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// A point modifier waiting for the next point (object snap override, point filter, from,
// mid-between-points, tracking, angle override). Point entry owns the stack.
struct PointModifier {
  enum class Kind : std::uint8_t { From, MidBetween, Filter, AngleOverride, Osnap, TempTracking, Tracking };
  Kind kind = Kind::From;
  // The point the modifier holds so far: base point, first point, filter point or tracking point.
  std::optional<geom::Vec2> held;
  // Point filter: which coordinates come from the filter point.
  bool filter_x = false, filter_y = false, filter_z = false;
  // Angle override: base point and direction.
  geom::Vec2 base;
  double cos = 1.0, sin = 0.0;
  // Object snap override: OSMODE bits (empty for "none").
  std::uint32_t snap_modes = 0;
};

// Where a snap hit found through a floating viewport lies in model space.
struct ThroughViewport {
  geom::Vec2 model_point;
  doc::Handle viewport;
  double scale = 0.0;
};

// The last relative polar entry that point entry leaves for the next step of a drawing command.
struct PolarHint {
  double distance = 0.0;
  double angle = 0.0;
};

struct PointEntryState {
  std::vector<PointModifier> point_modifiers;
  std::optional<PolarHint> point_entry_hint;
  std::optional<std::pair<doc::Handle, geom::Vec2>> picked_object;
  std::optional<std::pair<geom::Vec2, geom::Vec2>> last_rubber_band;
  geom::Vec2 last_point;
  geom::Vec2 cursor;
  std::uint64_t input_counter = 0;  // +1 for every input dispatched at a prompt
  // Points acquired for tracking, and the other tracking items (at most 7, oldest first).
  std::vector<TrackingItem> tracking;
  // While a point snapped through a floating viewport is handled: the point in model space, the
  // viewport and its scale.
  std::optional<ThroughViewport> last_snap;
};

}  // namespace ovik::engine
