#pragma once
// Small filters of candidate points that object-snap line constructions and the extension of
// elliptical arcs share. Angular ranges follow one rule: a sweep of at most 1e-9 is the full
// turn, and an angle within 1e-12 past either end still lies in the range.

#include <span>
#include <utility>
#include <vector>

#include "geom/ellipse.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// For each point, the two segments from it to the circle along the line through the centre:
// to centre + r·u, then to centre − r·u (u the unit vector towards the point, zero when the
// point lies within 1e-9 of the centre). Appended in that order.
void circle_normal_segments(std::span<const geom::Vec2> points, geom::Vec2 centre, double radius,
                            std::vector<std::pair<geom::Vec2, geom::Vec2>>& out);

// Each candidate direction's angle taken as the ellipse parameter; the points of those within
// the arc's parameter range, in order. Directions without a finite angle are skipped.
std::vector<geom::Vec2> ellipse_points_in_range(std::span<const geom::Vec2> directions,
                                                const geom::EllipticArc& arc);

// Whether some point's ellipse parameter lies outside the range; points without a parameter
// (not finite, or a degenerate ellipse) are passed over.
bool any_point_outside_ellipse_range(std::span<const geom::Vec2> points, const geom::EllipticArc& ellipse,
                                     double start_param, double end_param);

}  // namespace ovik::engine
