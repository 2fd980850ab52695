#pragma once
// The spline curve: a non-uniform rational B-spline in the plane with the fit data it may have
// been made from.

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

}  // namespace ovik::geom
