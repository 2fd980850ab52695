#pragma once
// New splines from existing ones: knot insertion, cutting and sub-ranges, clamping, Bézier
// decomposition and degree elevation (the same curve in another form), joining two splines end
// to end, lengthening along an end tangent, reversal, and straight segments as splines.
//
// Nothing here changes its argument. An operation that cannot be carried out gives none; the
// callers word their own messages. Work is bounded: at most 64 insertions per cut, 26 per
// breakpoint when decomposing, fewer than 10,000 for pieces × degree, at most 49,999 control
// points for an insertion and 20,000 for a join.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// A control point in homogeneous form (x·w, y·w, w).
struct HomogeneousPoint {
  double x = 0.0;
  double y = 0.0;
  double w = 1.0;
  friend bool operator==(const HomogeneousPoint&, const HomogeneousPoint&) = default;
};

// The homogeneous control points of a spline (a missing weight counts as 1).
std::vector<HomogeneousPoint> spline_homogeneous_points(const Spline& s);

// An open spline with default fit data: control point i is (X/W, Y/W) (or (X, Y) when
// |W| <= 1e-300); weights are kept only when `rational`.
Spline spline_from_homogeneous(std::size_t degree, std::vector<double> knots, std::span<const HomogeneousPoint> points,
                               bool rational);

// Each breakpoint `degree` times, the first and the last degree + 1 times.
std::vector<double> knots_from_breakpoints(std::span<const double> breakpoints, std::size_t degree);

// One knot inserted at x clamped into the domain: the same curve with one more control point,
// no fit data, open. None for an invalid spline, more than 49,999 control points or a
// non-finite x.
std::optional<Spline> spline_insert_knot_at(const Spline& s, double x);

// The curve cut at x into the part before and the part after (each open, default fit data),
// x raised to multiplicity `degree` first; x itself becomes their end knots. None when that
// takes more than 64 insertions or a knot of higher multiplicity sits at x.
std::optional<std::pair<Spline, Spline>> spline_cut_at(const Spline& s, double x);
// spline_cut_at for an x more than 1e-12 inside the domain, when both parts are valid.
std::optional<std::pair<Spline, Spline>> spline_split_at(const Spline& s, double x);
// The part between a and b (a < b), cut at each end that lies more than 1e-12 inside the
// domain. Fit points are dropped and the result is open; fit options stay unless a cut was
// made. None for a NaN parameter or an impossible cut (a not inside what is left, for one).
std::optional<Spline> spline_sub_range(const Spline& s, double a, double b);

// The same curve with a clamped knot vector (degree + 1 equal knots at each end of the
// domain), no fit data, the closed flag kept.
std::optional<Spline> spline_clamp(const Spline& s);
// The same curve as a chain of Bézier pieces: clamped, every interior knot at full
// multiplicity (degree); no fit data, the closed flag kept.
std::optional<Spline> spline_bezier_decompose(const Spline& s);
// The same curve at a degree from the spline's own up to 25 (the closed flag kept); at its own
// degree this is spline_clamp.
std::optional<Spline> spline_elevate_degree(const Spline& s, std::size_t degree);

// `a` followed by `b`, both raised to the higher degree; b's knots continue a's at a's
// parameter speed and the joint control point is the midpoint of a's end and b's start (the
// curves need not touch). Open, default fit data. None for more than 20,000 control points,
// a weight ratio at the joint that is not positive and finite, or an invalid result.
std::optional<Spline> join_splines(const Spline& a, const Spline& b);

// The same curve run backwards: knots mirrored, control points, weights and fit points
// reversed (a closed spline's fit points keep their start point in front), end tangents
// swapped and negated.
Spline reverse_spline(const Spline& s);
// Reverses a closed point list keeping its start: the leading and trailing runs of points
// within 1e-12 of the first stay where they are, the points between are reversed.
std::vector<Vec2> reverse_closed_points(std::span<const Vec2> points);

// The segment as a clamped spline of the degree (0 taken as 1, at most 25) with evenly spaced
// control points; its parameter runs from 0 to the length (to 1 when the length is not above
// 1e-12).
Spline line_to_spline(Vec2 start, Vec2 end, std::size_t degree);

enum class SplineEnd { Start, End };
// The spline lengthened at one end of its domain by a straight piece along its end tangent.
// None for a closed spline, a length that is not positive and finite, no direction at that end
// or a spline that cannot be clamped or joined.
std::optional<Spline> extend_spline_end(const Spline& s, SplineEnd end, double length);

}  // namespace ovik::geom
