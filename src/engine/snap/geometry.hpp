#pragma once
// Snap geometry: for a cursor in a space, the fixed snap points (ends, middles, centres, nodes,
// quadrants, insertion points, geometric centres) of the objects near it, and the curves of
// those objects, which the later stages of the snap search use for intersections and for
// perpendicular, tangent and nearest points. Block references are descended into.
//
// The work of one gather is bounded whatever the drawing holds: at most 2000 objects of the
// space, at most 20000 block cells and block objects over all block descents, 16 nested levels,
// 10000 columns and rows per multiple insert, 250,000 curves from the objects of blocks together
// and 4,000,000 points flattened for geometric centres.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity/curves.hpp"
#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "doc/placement.hpp"
#include "engine/input/osnap_words.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

class SpatialIndex;

// A curve of an object in the coordinates of the space.
using SnapCurve = doc::CurvePrimitive;

// A candidate point of one mode before the aperture test. A centre also counts when the cursor
// lies within the aperture of its curve (`reach`, the curve's point nearest the cursor): a
// drafter asks for the centre of a circle by pointing at the circle.
struct SnapCandidate {
  std::uint32_t mode = 0;
  geom::Vec2 point;
  std::optional<geom::Vec2> reach;
  friend bool operator==(const SnapCandidate&, const SnapCandidate&) = default;
};

struct SnapGeometry {
  std::vector<SnapCandidate> candidates;
  std::vector<SnapCurve> curves;
};

inline constexpr std::size_t kSnapGatherObjectLimit = 2000;
inline constexpr std::size_t kSnapBlockVisitBudget = 20000;
inline constexpr unsigned kSnapBlockDepthLimit = 16;
// The curves one gather takes from the objects of blocks together; the block descents end once
// they are used up.
inline constexpr std::size_t kSnapCurveBudget = 250'000;

// What one gather works with.
struct SnapGatherRequest {
  const doc::Drawing* drawing = nullptr;
  doc::SpaceRef space = doc::SpaceRef::model();
  const SpatialIndex* index = nullptr;  // none: the store is scanned
  geom::Vec2 cursor;
  double aperture = 0.0;
  std::uint32_t modes = 0;
  std::span<const std::string> excluded_layers;
  std::optional<doc::Handle> skip;  // an object left out
};

// The candidates and curves of the objects near the cursor; none only when the space names no
// layout.
std::optional<SnapGeometry> gather_snap_geometry(const SnapGatherRequest& request);

// The curve mapped by an affine transform: arcs and circles stay circular under a similarity
// and become ellipses otherwise.
SnapCurve map_snap_curve(const SnapCurve& curve, const geom::Affine2& t);

// Whether the curve's box, widened by `margin`, meets `box` (bounds included); an infinite line
// always does.
bool snap_curve_meets_box(const SnapCurve& curve, const geom::Box2& box, double margin);

// The sweep of a counter-clockwise run from `first` to `second` in [0, 2π).
double snap_sweep(double first, double second) noexcept;
// Whether `angle` lies on the run from `first` over `sweep` (a sweep of at most 1e-9 being a
// full turn), with 1e-12 of slack at both ends.
bool angle_on_sweep(double angle, double first, double sweep) noexcept;

// The foot of q on the line through s and e (t = 0 for a line of at most 1e-9 squared length),
// limited to the segment with `clamp`.
geom::Vec2 snap_line_foot(geom::Vec2 s, geom::Vec2 e, geom::Vec2 q, bool clamp) noexcept;
// The unit vector from `from` towards `to`; none when they are within 1e-9.
std::optional<geom::Vec2> snap_unit_towards(geom::Vec2 from, geom::Vec2 to) noexcept;
// An arc whose ends differ by less than 1e-15 as the full circle from 0 to 2π − 1e-12.
geom::CircularArc snap_full_if_closed(geom::CircularArc a) noexcept;

// ---- points sampled along curves -------------------------------------------------------------

// The point halfway along a proper elliptical arc (none for a full ellipse), and along a valid
// spline; measured over 512 equal parameter steps.
std::optional<geom::Vec2> ellipse_midpoint(const doc::prim::Ellipse& e);
std::optional<geom::Vec2> spline_midpoint(const geom::Spline& s);
// Feet of the perpendiculars from q (at most 16), found by sign changes over 512 steps.
std::vector<geom::Vec2> ellipse_perpendicular_feet(const doc::prim::Ellipse& e, geom::Vec2 q);
std::vector<geom::Vec2> spline_perpendicular_feet(const geom::Spline& s, geom::Vec2 q);
// Points where a line from q touches the curve.
std::vector<geom::Vec2> spline_tangent_points(const geom::Spline& s, geom::Vec2 q);
std::vector<geom::Vec2> ellipse_tangent_points(const doc::prim::Ellipse& e, geom::Vec2 q);

}  // namespace ovik::engine
