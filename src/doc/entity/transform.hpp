#pragma once
// The one geometric edit of entity kind data: an affine map of the XY plane (move, rotate,
// scale, mirror, array copies, exploding, pasting, grip edits, annotative display), and the
// scaling of heights that completes it into a 3D scale about a point.
//
// The map works on x and y only; z values stay. Sizes (radii, widths, heights, spacings) are
// multiplied by one factor s = √|det|, so a non-uniform scale keeps circles circles and arcs
// arcs. Angles the transform writes are reduced to [0, 2π). A transform mirrors when its
// determinant is negative. Common properties and handles are never touched: only kind data is
// passed in.

#include <span>

#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

// Applies the map to the kind data in place. Never fails; kinds with nothing to map stay.
void transform_entity_2d(EntityKind& kind, const geom::Affine2& m);

// Replaces each height z of the kind's points (and polyline or hatch elevation) by
// (z − base) · factor + base. Splines, regions, wipeouts and kept records have none.
void scale_entity_elevation(EntityKind& kind, double base, double factor);

// Maps every entry as a vector (the linear part only).
void transform_point_list_linear(std::span<Vec2> points, const geom::Affine2& m);

}  // namespace ovik::doc
