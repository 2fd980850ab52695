#pragma once
// Helpers shared by the open and closed fits.

#include <cstddef>
#include <optional>
#include <vector>

#include "geom/nurbs.hpp"
#include "geom/vec.hpp"

namespace ovik::geom::fit_detail {

using Matrix = std::vector<std::vector<double>>;
using SparseMatrix = std::vector<RowWindow>;

// Runs (open) or loops (closed) with this many points are approximated when a tolerance is given.
inline constexpr std::size_t kMinApproxPoints = 5;
inline constexpr std::size_t kMaxApproxPoints = 300;

// Solves A·x = bx and A·y = by (the first on a copy of A); absent when either is singular.
// The solution is not checked for finiteness.
std::optional<std::vector<Vec2>> solve_points(SparseMatrix a, std::vector<double> bx, std::vector<double> by);
std::optional<std::vector<Vec2>> solve_points(Matrix a, std::vector<double> bx, std::vector<double> by);

// The row of basis values at u for a spline of degree p with m control points, as a window:
// column span - p + k holds N_k (columns outside 0..m-1 are left out).
RowWindow basis_window(const std::vector<double>& knots, std::size_t p, std::size_t m, double u);

bool all_finite(const std::vector<Vec2>& points);

}  // namespace ovik::geom::fit_detail
