#pragma once
// The spline curve: a non-uniform rational B-spline in the plane with the fit data it may have
// been made from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::geom {

// How fit points are parameterised (the numbers are the stored codes).
enum class KnotParam : std::uint8_t { Chord = 0, SqrtChord = 1, Uniform = 2 };

struct FitOptions {
  KnotParam knots = KnotParam::Chord;
  std::optional<Vec2> start_tangent;
  std::optional<Vec2> end_tangent;
  double tolerance = 0.0;  // 0: the fit passes through the fit points
  friend bool operator==(const FitOptions&, const FitOptions&) = default;
};

// Valid when 1 <= degree <= 64, degree < control count, knot count = control + degree + 1 and
// the knots never decrease. A weight missing at an index counts as 1.0; empty weights: non-rational.
struct Spline {
  std::size_t degree = 3;
  std::vector<double> knots;
  std::vector<Vec2> control;
  std::vector<double> weights;
  std::vector<Vec2> fit;
  bool closed = false;
  FitOptions fit_opts;
  friend bool operator==(const Spline&, const Spline&) = default;
};

// The parameter range a spline is evaluated over: [U[degree], U[control count]], with 0.0 and
// 1.0 in place of knots that do not exist.
struct SplineDomain {
  double lo = 0.0;
  double hi = 1.0;
};

// Evaluation never fails and never reads outside the lists: an invalid spline is evaluated all
// the same from whatever lists exist (missing knots and weights take defaults, control indices
// out of range are skipped). Up to degree 10 nothing is allocated.

bool spline_is_valid(const Spline& s) noexcept;
SplineDomain spline_domain(const Spline& s) noexcept;

// The point at t clamped to [lo, hi] (a NaN t stays NaN and gives NaN). The range must be
// ordered and free of NaN; callers pass the domain or a part of it. No control points: origin.
Vec2 spline_point_clamped(const Spline& s, double t, double lo, double hi);
// spline_point_clamped over the spline's domain; no validity test.
Vec2 spline_point_at(const Spline& s, double t);
// The point for a valid spline, else the first control point (the origin when there is none).
Vec2 spline_point_checked(const Spline& s, double t);

// The first derivative (of the rational curve) at t clamped to the domain; a non-finite t is
// taken as the domain start. No control points: (0, 0).
Vec2 spline_derivative_at(const Spline& s, double t);
// The point and the first derivative at one parameter, evaluated in one pass: for a finite t
// the same values as spline_point_at and spline_derivative_at.
struct SplineJet {
  Vec2 point;
  Vec2 derivative;
};
SplineJet spline_point_and_derivative(const Spline& s, double t);
// spline_derivative_at, or (0, 0) when a component is not finite.
Vec2 spline_derivative_finite(const Spline& s, double t);
// The unit tangent: the derivative's direction, else the direction of a central difference,
// else (0, 0). An invalid spline gives (0, 0).
Vec2 spline_tangent_at(const Spline& s, double t);

// A closed spline whose knot vector is not clamped at its start, or a closed valid spline whose
// end points meet and whose end derivatives agree within 1e-9 of the larger one.
bool spline_is_periodic(const Spline& s);

// Maps control and fit points by m; end tangents turn with the linear part and keep their
// lengths, and become absent when the map collapses them.
void spline_transform(Spline& s, const Affine2& m) noexcept;

}  // namespace ovik::geom
