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

struct AttribMultiline;
struct DimMarks;

// Applies the map to the kind data in place. Never fails; kinds with nothing to map stay.
void transform_entity_2d(EntityKind& kind, const geom::Affine2& m);

// Replaces each height z of the kind's points (and polyline or hatch elevation) by
// (z − base) · factor + base. Splines, regions, wipeouts and kept records have none.
void scale_entity_elevation(EntityKind& kind, double base, double factor);

// Maps every entry as a vector (the linear part only).
void transform_point_list_linear(std::span<Vec2> points, const geom::Affine2& m);

// The multiline part of an attribute moved as a multiline text is; `readAs` is kept.
AttribMultiline transform_attrib_multiline(const AttribMultiline& multiline, const geom::Affine2& m);
// Replaces the attribute's multiline part, when it has one, by its transform; the single-line
// text is left to the caller.
void transform_attrib_multiline_in_place(Attrib& a, const geom::Affine2& m);

// A dimension's marks under a map whose x axis turns by theta and whose sizes scale by s: the
// oblique angle becomes theta + v (theta - v when mirrored) in [0, 2π), points are mapped (their
// z kept) and break sizes scaled.
void transform_dim_marks(DimMarks& marks, const geom::Affine2& m, double theta, double s, bool mirror);

}  // namespace ovik::doc
