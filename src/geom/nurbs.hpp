#pragma once
// B-spline kernels shared by evaluation and fitting: the knot span of a parameter, the
// non-zero basis functions at it, and the square solver of the fitting systems. They take the
// knot vector, degree and control count directly, so fitting can use them on knot vectors of
// splines still being built.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ovik::geom {

// The span of u for a spline of degree p with m control points: m - 1 when u < U[m] is false
// (U[m] read as 1.0 when missing; a NaN u lands here too), otherwise a bisection between p
// and m of at most 200 steps (a missing U[mid] reads as 0, a missing U[mid + 1] as 1.0).
std::size_t find_span(std::span<const double> knots, std::size_t p, std::size_t m, double u) noexcept;

// The p + 1 basis functions N(s-p) .. N(s) at u (triangular recurrence; a knot index below 0
// reads knot 0, one past the end reads 0.0; a denominator of magnitude at most 1e-300 gives 0).
std::vector<double> basis_functions(std::size_t s, double u, std::size_t p, std::span<const double> knots);

// One row of a sparse square matrix: the entries of the columns first, first + 1, ...;
// every entry outside the window is zero.
struct RowWindow {
  std::size_t first = 0;
  std::vector<double> values;
};

// Solves the square system A·x = b (n = the length of b) by Gaussian elimination with partial
// pivoting confined to the band found from the entries (the full width when an entry is NaN or
// beyond 1e100). Absent when a pivot is smaller than 1e-14. The solution is not checked for
// finiteness. Missing rows and entries are zero.
std::optional<std::vector<double>> solve_banded(std::vector<std::vector<double>> a, std::vector<double> b);
// The same system with rows stored as windows: memory and time follow the band, not n².
std::optional<std::vector<double>> solve_banded_rows(std::vector<RowWindow> a, std::vector<double> b);

namespace nurbs_detail {

// U[i], or `fallback` past the end of the list.
inline double knot_or(std::span<const double> knots, std::size_t i, double fallback) noexcept {
  return i < knots.size() ? knots[i] : fallback;
}

// The span search of evaluation: `last` when t >= U[last + 1] (1.0 when missing) with
// last = max(n - 1, 0), else the bisection of `find_span`. Differs from `find_span` only for a
// NaN t, which ends the bisection at its first midpoint.
std::size_t span_of(std::span<const double> knots, std::size_t p, std::size_t n, double t) noexcept;

// The basis recurrence into caller storage: `n`, `left` and `right` hold p + 1 entries.
// When `lower` is given it receives the p values of degree p - 1 (the state after step p - 1).
void basis_into(double* n, double* left, double* right, double* lower, std::size_t s, double t,
                std::size_t p, std::span<const double> knots) noexcept;

}  // namespace nurbs_detail

}  // namespace ovik::geom
