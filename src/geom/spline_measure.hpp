#pragma once
// Measures that turn a spline into simpler geometry: its bounding box, its polyline form and
// the signed area integral along it; and the periodic continuation of a parameter list used by
// closed fits.

#include <cstdint>
#include <vector>

#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The box of the curve: the control box for an invalid or non-finite spline and wherever the
// curve is known to lie inside it, else the box of at most 4001 sampled points.
Box2 spline_extents(const Spline& s);

// Points evenly spaced in parameter from the domain start to its end: between 8·degree + 1
// and 4001 of them, more for a long control polygon relative to the tolerance. An invalid
// spline gives its control points.
std::vector<Vec2> flatten_spline(const Spline& s, double tolerance);

// The integral of (P × P')/2 over the domain: the signed area of a closed spline (positive
// counter-clockwise); for an open one the area swept from the origin, which callers close
// with the chord. 0 for an invalid spline or a non-finite result.
double spline_area_integral(const Spline& s);

// For each index i in [first, last]: with a = i - offset, q and r the Euclidean quotient and
// remainder of a by `periods` (0 taken as 1), the value q + t[r] (0 in place of a missing
// t[r]). Continues parameters in [0, 1) periodically beyond both ends.
std::vector<double> periodic_parameter_extension(std::int64_t first, std::int64_t last, std::int64_t offset,
                                                 std::size_t periods, const std::vector<double>& t);

}  // namespace ovik::geom
