#pragma once
// Object snap: a point given near drawing objects replaced by an exact point on them (an end, a
// middle, a centre, an intersection, the foot of a perpendicular, a tangent point, ...). The
// search looks at the objects within the aperture of the cursor through the spatial index of
// the space (stores of 256 objects or more) and ranks what it finds: ordinary snaps first, then
// deferred tangent and perpendicular picks, then the nearest point; within a class by distance,
// with ends and intersections favoured by 15 % of the aperture. In a layout, the model space
// seen through the floating viewports under the cursor is searched too.
//
// The search keeps no state; non-finite points are dropped one by one and never returned.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/handle.hpp"
#include "doc/placement.hpp"
#include "engine/snap/deferred_curve.hpp"
#include "engine/snap/geometry.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// What a deferred pick hands to the command: the curve, the picked point and the mode
// (Tangent or Perpendicular).
struct DeferredPick {
  DeferredCurve curve;
  geom::Vec2 pick;
  std::uint32_t mode = 0;
  friend bool operator==(const DeferredPick&, const DeferredPick&) = default;
};

struct SnapHit {
  // 0: found in the requested space; 1: found in model space through a floating viewport.
  std::uint64_t kind = 0;
  // Through a viewport: the point in model space, the viewport and its scale (paper units per
  // model unit).
  geom::Vec2 model_point;
  doc::Handle viewport;
  double viewport_scale = 0.0;
  std::optional<DeferredPick> deferred;
  std::string label;
  geom::Vec2 point;
  std::uint32_t mode = 0;
};

// The label of a hit of one mode: its display name, or "Snap" for anything but one mode bit.
std::string_view snap_hit_label(std::uint32_t mode) noexcept;

// A rectangle (min and max corners) that hits must lie in.
using SnapClip = geom::Box2;

// The best hit, or none: nothing within the aperture, a mode word of 0 or holding the suspend
// bit, a cursor that is not finite, an aperture that is not positive and finite, or a space
// that names no layout.
std::optional<SnapHit> object_snap(const doc::Drawing& d, const doc::SpaceRef& space, geom::Vec2 cursor,
                                   double aperture, std::uint32_t modes, std::optional<geom::Vec2> base,
                                   bool allow_deferred);

// Every hit, best first (`object_snap` answers the first).
std::vector<SnapHit> snap_search(const doc::Drawing& d, const doc::SpaceRef& space, const SpatialIndex* index,
                                 geom::Vec2 cursor, double aperture, std::uint32_t modes,
                                 std::optional<geom::Vec2> base, bool allow_deferred);

// One space: none when the space cannot be resolved, else its ranked hits.
std::optional<std::vector<SnapHit>> snap_in_space(const doc::Drawing& d, const doc::SpaceRef& space,
                                                  const SpatialIndex* index, geom::Vec2 cursor, double aperture,
                                                  std::uint32_t modes, std::optional<geom::Vec2> base,
                                                  bool allow_deferred, std::span<const std::string> skip_layers,
                                                  const std::optional<SnapClip>& clip);

// Candidates within the aperture (and the clip) as hits, in order.
std::vector<SnapHit> collect_snap_hits(std::span<const SnapCandidate> candidates, geom::Vec2 cursor,
                                       double aperture, const std::optional<SnapClip>& clip);
// Sorted by class and adjusted distance, repeats removed.
std::vector<SnapHit> rank_snap_hits(std::vector<SnapHit> hits, geom::Vec2 cursor, double aperture);
// Same mode, both or neither deferred, same space (or the same viewport), and points within
// 1e-9 × (|kept| + 1).
bool same_snap(const SnapHit& kept, const SnapHit& other) noexcept;

// ---- the stages of one space -----------------------------------------------------------------

// The line and arc pieces of a curve as the intersection and nearest stages see it.
std::vector<geom::PolylineSegment> curve_segments(const SnapCurve& curve);
// Appends the Intersection and Apparent Intersection candidates of the first 200 curves.
void append_intersection_candidates(std::span<const SnapCurve> curves, geom::Vec2 cursor, double aperture,
                                    std::uint32_t modes, std::vector<SnapCandidate>& out);
// The exact crossings of two curves when one is an ellipse or a spline and the other a segment,
// circle, ellipse, spline or infinite line; none (keep the flattened result) otherwise.
std::optional<std::vector<geom::Vec2>> intersect_snap_curves(const SnapCurve& a, const SnapCurve& b);
// Appends the Perpendicular and Tangent candidates from the base point, curve by curve.
void append_perpendicular_tangent_candidates(std::span<const SnapCurve> curves, geom::Vec2 base, std::uint32_t modes,
                                             std::vector<SnapCandidate>& out);
// Appends the deferred tangent and perpendicular hits of the curves under the cursor.
void append_deferred_hits(std::span<const SnapCurve> curves, geom::Vec2 cursor, double aperture, std::uint32_t modes,
                          const std::optional<SnapClip>& clip, std::vector<SnapHit>& out);
// The point of all curves nearest to the cursor within the aperture.
std::optional<geom::Vec2> nearest_snap_point(std::span<const SnapCurve> curves, geom::Vec2 cursor, double aperture,
                                             const std::optional<SnapClip>& clip);

// ---- deferred picks ---------------------------------------------------------------------------

// Whether the point lies on the curve's sweep (always, for anything but an arc).
bool point_on_arc_sweep(const DeferredCurve& curve, geom::Vec2 p);
// The feet of the perpendiculars from b onto the curve; q chooses the direction when b is at
// the centre of a circle or an arc.
std::vector<geom::Vec2> perpendicular_feet(const DeferredCurve& curve, geom::Vec2 b, geom::Vec2 q);
// The tangent points of the curve from b (none for a line).
std::vector<geom::Vec2> deferred_tangent_points(const DeferredCurve& curve, geom::Vec2 b);
// The candidate segments satisfying two deferred picks at once (first end on a's curve);
// none when the combination is not solved in this order. `lines_between_deferred_picks` tries
// both orders.
std::optional<std::vector<std::pair<geom::Vec2, geom::Vec2>>> lines_from_deferred_picks(const DeferredPick& a,
                                                                                       const DeferredPick& b);
std::optional<std::vector<std::pair<geom::Vec2, geom::Vec2>>> lines_between_deferred_picks(const DeferredPick& a,
                                                                                          const DeferredPick& b);

// The nearest point on any object within `radius` of the cursor, with the object's unit
// direction there; the layers and the object given are left out.
struct PointDirection {
  geom::Vec2 point;
  geom::Vec2 direction;
};
std::optional<PointDirection> nearest_object_direction(const doc::Drawing& d, const doc::SpaceRef& space,
                                                       geom::Vec2 cursor, double radius,
                                                       std::span<const std::string> skip_layers,
                                                       std::optional<doc::Handle> skip);

}  // namespace ovik::engine
