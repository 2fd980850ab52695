#pragma once
// Spline fitting: non-rational B-splines through (or, with a tolerance, near) a list of fit
// points. A point given twice in a row marks a corner, where the curve is fitted run by run and
// joined with only positional continuity. Nothing here fails: degenerate input gives a
// degenerate spline.

#include <optional>
#include <string_view>
#include <vector>

#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// ---- knot parameterisation words and option cleaning --------------------------------------

// "0"/"c"/"chord", "1"/"s"/"sqrt"/"squareroot"/"square root"/"centripetal", "2"/"u"/"uniform",
// after trimming white space and ASCII lower-casing; anything else gives none.
std::optional<KnotParam> parse_knot_param(std::string_view text);

// Keeps a tangent (unchanged) only when finite and longer than 1e-12; a tolerance that is not
// finite and positive becomes 0.
FitOptions clean_fit_options(const FitOptions& options);

// Like clean_fit_options, but kept tangents become unit vectors (one of length at most 1e-9 is
// dropped).
FitOptions normalize_fit_data(const FitOptions& options);

// ---- entry points --------------------------------------------------------------------------

// Fits an open or closed cubic (lower degrees for two or three points) through the points.
// Open results store the points as given and `options` as their fit options; closed results
// store the distinct points (corners doubled) and the tolerance and parameterisation.
Spline fit_spline(const std::vector<Vec2>& points, bool closed, const FitOptions& options);
// Open fit with the default options (normalised).
Spline fit_spline_points(const std::vector<Vec2>& points);
Spline fit_spline_default(const std::vector<Vec2>& points, bool closed);
// fit_spline with the options lightly cleaned (tangent lengths kept).
Spline fit_spline_with_options(const std::vector<Vec2>& points, bool closed, const FitOptions& options);
// Refits with the fit options an existing spline carries.
Spline fit_spline_with_tangents(const Spline& existing, const std::vector<Vec2>& points, bool closed);
// Closed fits drop the tangents first; then fit_spline with the options normalised.
Spline fit_spline_normalized(const std::vector<Vec2>& points, bool closed, const FitOptions& options);

// Degree p (0 taken as 1, at most count - 1) with knots clamped at 0 and 1 and evenly spaced
// between. Fewer than two points give degree 1 and knots 0, 0, 1, 1.
Spline clamped_uniform_spline(std::vector<Vec2> control, std::size_t degree);

// The parameterisation that reproduces the spline's knots from its fit points (Chord when none
// does); with fewer than three fit points, the one its fit options name.
KnotParam infer_knot_param(const Spline& s);

// ---- fitting one open run ------------------------------------------------------------------

// One parameter per point (one more, for the step back to the first point, when closed),
// ascending from 0 to 1.
std::vector<double> fit_parameters(const std::vector<Vec2>& points, KnotParam kind, bool closed);

struct InterpolationKnots {
  std::size_t degree = 1;
  std::vector<double> knots;
};
// Clamped knots averaging the parameters (extended by a repeat at each end with a tangent);
// degree 3, or less for fewer than four conditions.
InterpolationKnots interpolation_knots(const std::vector<double>& params, bool start_tangent, bool end_tangent);
// Clamped knots for a least-squares fit with `control_count` control points of `degree`.
std::vector<double> approximation_knots(const std::vector<double>& params, std::size_t control_count,
                                        std::size_t degree);

// Fits a run without corners or repeated points: least-squares approximation within the
// tolerance, chord-length cubic interpolation, general interpolation or the control polygon.
Spline fit_open_run(const std::vector<Vec2>& points, const FitOptions& options);
// Cubic interpolation whose parameter is the chord length itself; the tangents are derivatives
// with respect to it. Absent for fewer than two points, coincident points or a singular system.
std::optional<Spline> fit_chord_cubic(const std::vector<Vec2>& points, const std::optional<Vec2>& start_tangent,
                                      const std::optional<Vec2>& end_tangent);
// The points themselves as control points (degree up to 3, clamped uniform knots).
Spline control_polygon_spline(const std::vector<Vec2>& points);

// ---- closed fits ---------------------------------------------------------------------------

struct ClosedFit {
  Spline spline;
  // Set when the chord closing produced the spline: the tangent it starts and ends with.
  std::optional<Vec2> closing_tangent;
};
// Fits distinct points as a closed curve: periodic approximation, chord closing (Chord only),
// periodic interpolation, else the fallback.
ClosedFit fit_closed(const std::vector<Vec2>& points, KnotParam kind, double tolerance,
                     const std::optional<Vec2>& start_tangent);
// The open run of the points and the first point again, marked closed.
Spline fit_closed_fallback(const std::vector<Vec2>& points, KnotParam kind);

}  // namespace ovik::geom
