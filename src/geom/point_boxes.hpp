#pragma once
// Boxes of point sets for hit tests: of the points as they are, as a transform places them, or
// as seen in a frame turned by an angle (the points turned by minus the angle). Points with a
// coordinate that is not finite, before or after mapping, are skipped, so a stray infinite or
// NaN value cannot spoil a box; no usable point gives the empty box.

#include <span>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::geom {

Box2 finite_points_box(std::span<const Vec2> points) noexcept;
// Each point mapped by the transform.
Box2 affine_points_box(std::span<const Vec2> points, const Affine2& m) noexcept;
// The points of a first list, a list of lists and a last list, each seen in the frame turned by
// theta: (x cos θ + y sin θ, y cos θ − x sin θ).
Box2 rotated_points_box(std::span<const Vec2> first, std::span<const std::vector<Vec2>> middle,
                        std::span<const Vec2> last, double theta) noexcept;

}  // namespace ovik::geom
