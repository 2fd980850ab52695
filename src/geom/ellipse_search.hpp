#pragma once
// The numerical operations of elliptical arcs: the nearest parameter to a point, the signed
// distance of a point of one ellipse from another, and intersections with segments and with
// other elliptical arcs. Sampled scans for sign changes refined by safeguarded root searches;
// every loop is bounded (192 and 384 scan steps, 80 refinement steps).
//
// An arc is usable when its seven numbers are finite, its ratio is positive and its major axis
// longer than 1e-9; an unusable arc gives none or an empty list. Parameters are not reduced
// (one may exceed 2π).

#include <optional>
#include <vector>

#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The parameter of the arc's point nearest to p; none for an unusable arc or a non-finite p.
std::optional<double> ellipse_nearest_param(const EllipticArc& e, Vec2 p);
// The point at ellipse_nearest_param, when finite.
std::optional<Vec2> ellipse_nearest_point(const EllipticArc& e, Vec2 p);

// The distance of a's point at θ from b, positive to the left of b's direction of increasing
// parameter (inside a counter-clockwise ellipse).
std::optional<double> ellipse_signed_distance_at(const EllipticArc& a, const EllipticArc& b, double theta);

// The points where the segment p0 p1 meets the arc, by ascending segment fraction.
std::vector<LineHit> intersect_segment_ellipse(Vec2 p0, Vec2 p1, const EllipticArc& e);

// The points where two arcs meet, in the order found along the first, a point where they only
// touch last. Coincident arcs give none.
std::vector<Vec2> intersect_ellipses(const EllipticArc& a, const EllipticArc& b);

}  // namespace ovik::geom
