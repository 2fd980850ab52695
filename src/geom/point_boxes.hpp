#pragma once
// Boxes of point sets, one rule for them all: a point counts only when both its coordinates are
// finite (after mapping, for a mapped point), so a stray infinite or NaN value cannot spoil a
// box; no usable point gives the empty box. Extents, hit tests and clip checks reduce their
// point sets through these.

#include <array>
#include <span>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::geom {

Box2 box_of_point(Vec2 p) noexcept;
Box2 box_of_points4(const std::array<Vec2, 4>& points) noexcept;
Box2 box_of_points5(const std::array<Vec2, 5>& points) noexcept;
// A list of points, borrowed or owned alike.
Box2 box_of_points(std::span<const Vec2> points) noexcept;
// Each point mapped by the transform; a point whose image overflows is skipped.
Box2 box_of_transformed_points(std::span<const Vec2> points, const Affine2& m) noexcept;

// The four points mapped: x' = a·x + c·y + e, y' = b·x + d·y + f.
std::array<Vec2, 4> transform_points4(const std::array<Vec2, 4>& points, const Affine2& m) noexcept;

// The points of a first list, a list of lists and a last list, each seen in the frame turned by
// theta: (x cos θ + y sin θ, y cos θ − x sin θ).
Box2 rotated_points_box(std::span<const Vec2> first, std::span<const std::vector<Vec2>> middle,
                        std::span<const Vec2> last, double theta) noexcept;

}  // namespace ovik::geom
