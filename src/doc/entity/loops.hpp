#pragma once
// Operations on the boundary loops of hatches, multi-polygons and regions: total area and
// length, extents, line and arc pieces, flattening, the outer/hole classification by nesting
// and the mass properties of the enclosed area. Every loop is treated as closed; the loop
// order is kept throughout. Nothing fails on geometry: empty lists, loops without vertices and
// non-finite coordinates give empty boxes, zero sums or skipped loops.

#include <span>
#include <vector>

#include "doc/kinds/hatch.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

struct MassProperties {
  geom::Box2 extents;
  Vec2 centroid;
  double area = 0.0;       // from the exact arcs, as loops_area
  double perimeter = 0.0;  // as loops_length
  // About the drawing's origin and axes: ∫y², ∫x², ∫xy over the area.
  double moment_x = 0.0;
  double moment_y = 0.0;
  double product = 0.0;
  // About parallel axes through the centroid.
  double centroid_moment_x = 0.0;
  double centroid_moment_y = 0.0;
  double centroid_product = 0.0;
  friend bool operator==(const MassProperties&, const MassProperties&) = default;
};

// One closed polyline per loop (a copy of its vertices).
std::vector<geom::BulgePolyline> loops_as_polylines(std::span<const BoundaryLoop> loops);
// Outer loops add their unsigned area, holes subtract theirs; −0.0 for no loops.
double loops_area(std::span<const BoundaryLoop> loops);
// The summed length of the closed loops; −0.0 for no loops.
double loops_length(std::span<const BoundaryLoop> loops);
// The union of the loops' boxes; the empty box when there is no vertex.
geom::Box2 loops_extents(std::span<const BoundaryLoop> loops);
// The line and arc pieces of every closed loop, loop after loop.
std::vector<geom::PolylineSegment> loops_segments(std::span<const BoundaryLoop> loops);
// One point list per loop, each loop flattened with its own budget of 4,000,000 points.
std::vector<std::vector<Vec2>> loops_flatten(std::span<const BoundaryLoop> loops, double tolerance);
// A chord tolerance proportional to the size of the loops' extents (1e-6 without extents).
double loop_tolerance(std::span<const BoundaryLoop> loops, double factor);
// Sets every loop's `outer` flag by its nesting depth (even: outer). False, with no flag
// changed, when the work limit of 50,000,000 tested points is reached.
bool classify_loop_nesting(std::vector<BoundaryLoop>& loops);
MassProperties loops_mass_properties(std::span<const BoundaryLoop> loops);

}  // namespace ovik::doc
