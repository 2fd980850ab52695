#pragma once
// Lengths of curves without a closed form (spline pieces, elliptical arcs): integrals of the
// speed |C'(t)| by adaptive five-point Gauss-Legendre quadrature, and the inverse walks that
// find the parameter reached after a given length.

#include <cmath>
#include <optional>

#include "base/numeric.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The five-point Gauss-Legendre estimate of the integral of f over [a, b].
template <class F>
double gauss_legendre5(double a, double b, F&& f) {
  const double c = base::midpoint(a, b);
  const double h = (b - a) / 2;
  constexpr double x1 = 0.5384693101056831, x2 = 0.906179845938664;
  constexpr double w0 = 0.5688888888888889, w1 = 0.4786286704993665, w2 = 0.2369268850561891;
  const double sum = w0 * f(c) + w1 * (f(c - x1 * h) + f(c + x1 * h)) + w2 * (f(c - x2 * h) + f(c + x2 * h));
  return h * sum;
}

// Refines `whole` (the estimate for [a, b]) by halving until the halves agree with it to a
// relative 1e-10, the sum stops being finite, or `depth` halvings were made.
template <class F>
double integrate_adaptive(double a, double b, double whole, F&& f, int depth) {
  const double m = base::midpoint(a, b);
  const double left = gauss_legendre5(a, m, f);
  const double right = gauss_legendre5(m, b, f);
  const double sum = left + right;
  if (depth <= 0 || !std::isfinite(sum) || std::fabs(sum) * 1e-10 >= std::fabs(sum - whole)) return sum;
  return integrate_adaptive(a, m, left, f, depth - 1) + integrate_adaptive(m, b, right, f, depth - 1);
}

// The depth every length integral uses.
inline constexpr int kLengthDepth = 10;

// The integral of f over [a, b] in one piece: the estimate for the whole, refined to depth 10.
template <class F>
double integrate_piece(double a, double b, F&& f) {
  return integrate_adaptive(a, b, gauss_legendre5(a, b, f), f, kLengthDepth);
}

// The length of a curve over [a, b] (in one piece, no knot split) from its derivative.
template <class Derivative>
double curve_length(double a, double b, Derivative&& derivative) {
  return integrate_piece(a, b, [&](double t) {
    const Vec2 d = derivative(t);
    return std::hypot(d.x, d.y);
  });
}

// Arc length between two parameters (in either order, clamped to the domain); 0 for an invalid
// spline or a non-finite parameter. Integrated per quarter of every knot span.
double spline_length_between(const Spline& s, double a, double b);
// spline_length_between, with 0 in place of a non-finite result.
double spline_length_or_zero(const Spline& s, double a, double b);
// The length of the whole domain; absent when it is not finite.
std::optional<double> spline_length_opt(const Spline& s);
// The length of the whole domain, 0 when it is not finite.
double spline_domain_length(const Spline& s);
// The parameter reached by walking `distance` along the curve from `start` (backwards for a
// negative distance); the domain end reached first stops the walk.
double spline_param_at_distance(const Spline& s, double start, double distance);

// The length of an elliptical arc over its sweep (2π for a sweep of at most 1e-9).
double ellipse_arc_length(const EllipticArc& e);
// The length of the ellipse between the parameters `from` and `from + span` (span > 0).
double ellipse_length_between(const EllipticArc& e, double from, double span);

struct EllipseParam {
  bool found = false;
  double param = 0.0;
};
// The parameter reached by walking the length |length| from `start`, forwards for a
// non-negative length, backwards otherwise; not found (start returned) when the length is not
// below the perimeter or an argument is not finite. The parameter is not reduced to [0, 2π).
EllipseParam ellipse_param_at_length(const EllipticArc& e, double start, double length);

}  // namespace ovik::geom
