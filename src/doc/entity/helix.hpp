#pragma once
// Helix geometry: the planar spline that approximates a helix with one elevation per control
// point, the clean-up of helix values before a helix is stored, and its end points.

#include <cstddef>
#include <span>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "geom/spline.hpp"

namespace ovik::doc {

struct HelixSpline {
  geom::Spline spline;        // in the XY plane
  std::vector<double> elevations;  // one z per control point
  friend bool operator==(const HelixSpline&, const HelixSpline&) = default;
};

// The spline through samples of the helix (8 per turn, at most 4000, at least 5 samples), with
// the elevation of each control point taken from its place along the knot vector.
HelixSpline helix_spline(const Helix& h);
// `helix_spline` without the elevations.
geom::Spline helix_to_spline(const Helix& h);
// A copy with every value finite and in range: radii 0..1e12, height ±1e12, turns 0.001..500.
Helix sanitize_helix(const Helix& h);
Vec3 helix_start_point(const Helix& h);
Vec3 helix_end_point(const Helix& h);

// For the control points first .. last − 1 of a spline of degree p with the given knots: the
// mean g of the p knots after the control point (`fallback` for a knot past the end), placed
// at a + clamp((g − k0) / range, 0, 1) · w. A NaN stays NaN.
std::vector<double> helix_control_parameters(std::span<const double> knots, std::size_t p, double k0, double range,
                                             double a, double w, std::size_t first, std::size_t last,
                                             double fallback);

}  // namespace ovik::doc
