#pragma once
// Pick distance: how close a picked point is to an object. It is the distance to the object's
// outline, or 0 when the point lies on an area that counts as the object itself (the box of a
// text, the frame of blank text, the text of a dimension, a solid fill, a 2D solid).

#include <span>

#include "doc/drawing.hpp"
#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The distance from (x, y) to the object, ≥ 0; +∞ when the object offers nothing to measure.
// `tolerance` is the chord tolerance of the outline and of hatch boundaries.
double pick_distance(const doc::Drawing& d, const doc::Entity& e, double x, double y, double tolerance);

// The distance from p to the segment a→b (to a when the segment is shorter than 1e-9).
double point_segment_distance(geom::Vec2 p, geom::Vec2 a, geom::Vec2 b) noexcept;

// Even-odd test against a closed polygon (the last point joins the first): counts the edges
// that a ray from p to the right crosses, an edge counting when exactly one of its ends lies
// strictly above p and the crossing lies strictly right of p.
std::size_t ray_crossings(std::span<const geom::Vec2> polygon, geom::Vec2 p) noexcept;
inline bool inside_even_odd(std::span<const geom::Vec2> polygon, geom::Vec2 p) noexcept {
  return ray_crossings(polygon, p) % 2 == 1;
}

}  // namespace ovik::engine
