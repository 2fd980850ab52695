#pragma once
// Elliptical arcs, and the closed-form operations on circles and ellipses.

#include <cmath>
#include <utility>
#include <vector>

#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// E(θ) = center + cos θ·major_axis + sin θ·m with m = ratio·(−major_axis.y, major_axis.x).
// Runs counter-clockwise in the parameter from start_param to end_param.
struct EllipticArc {
  Vec2 center;
  Vec2 major_axis{1.0, 0.0};
  double ratio = 1.0;
  double start_param = 0.0;
  double end_param = kTwoPi;
  friend bool operator==(const EllipticArc&, const EllipticArc&) = default;
};

// The minor-axis vector m: a quarter turn counter-clockwise from the major axis, scaled by ratio.
inline Vec2 ellipse_minor_axis(const EllipticArc& e) noexcept { return e.major_axis.perp() * e.ratio; }
// The point E(θ) at a parameter.
inline Vec2 ellipse_point(const EllipticArc& e, double param) noexcept {
  return e.center + e.major_axis * std::cos(param) + ellipse_minor_axis(e) * std::sin(param);
}
// The derivative dP/dt of P(t) = C + M cos t + N sin t, from the minor-axis vector N and the
// major-axis vector M: N cos t - M sin t.
inline Vec2 ellipse_tangent_vector(Vec2 minor, Vec2 major, double t) noexcept {
  // The compiler evaluates the two together.
  const double s = std::sin(t);
  const double c = std::cos(t);
  return {c * minor.x - s * major.x, c * minor.y - s * major.y};
}
// The derivative E′(θ) at a parameter.
inline Vec2 ellipse_derivative(const EllipticArc& e, double param) noexcept {
  return ellipse_tangent_vector(ellipse_minor_axis(e), e.major_axis, param);
}

// Appends the n + 1 points of the full circle from angle 0 (the first and last coincide).
void flatten_circle(const Circle2& circle, double tolerance, std::vector<Vec2>& out);
Circle2 circle_from_diameter(Vec2 p0, Vec2 p1) noexcept;
// The two points where lines through `p` touch the circle (left of the direction from the
// centre first); empty when the point is inside, on or within 1e-9 of the circle.
std::vector<Vec2> tangent_points_from_point(const Circle2& circle, Vec2 p);
// Up to four (point on circle 1, point on circle 2) pairs: the outer tangents, then the inner.
std::vector<std::pair<Vec2, Vec2>> circle_common_tangents(const Circle2& c1, const Circle2& c2);
// The circle point in the direction of `p` (towards +X when `p` is at the centre).
Vec2 circle_point_toward(const Circle2& circle, Vec2 p) noexcept;

// Appends the points of the arc in parameter order: 8 to 4096 chords.
void flatten_ellipse(const EllipticArc& ellipse, double tolerance, std::vector<Vec2>& out);
// The image under the transform, with the major axis recomputed and the arc still running
// counter-clockwise (a mirror swaps and reverses the parameters).
EllipticArc transform_ellipse_affine(const EllipticArc& ellipse, const Affine2& m) noexcept;
Box2 ellipse_extents(const EllipticArc& ellipse) noexcept;
// The parameter in [0, 2π) of the point's direction in the ellipse's own axes.
double ellipse_param_of_point(const EllipticArc& ellipse, Vec2 p) noexcept;

}  // namespace ovik::geom
