#pragma once
// Circles of one radius touching two curves: lines, whole circles, whole ellipses and splines.
// Each curve is offset by the radius to both sides, the offsets are sampled into polylines, the
// polylines are crossed segment by segment, and each crossing is refined by Newton's method on
// the exact offset curves: a centre lies on both offsets, its tangent points on the curves at
// the two parameters. With radius 0 the solutions are the curves' crossings.

#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

namespace fillet_shapes {
// The infinite line a + t·(b − a).
struct Line {
  Vec2 a;
  Vec2 b;
};
// The whole circle centre + radius·(cos t, sin t).
struct Circle {
  Circle2 circle;
};
// The whole ellipse centre + cos t·M + sin t·k·(−M.y, M.x); start and end are not used.
struct Ellipse {
  EllipticArc ellipse;
};
// The spline at t clamped to its domain.
struct SplineCurve {
  Spline spline;
};
}  // namespace fillet_shapes
using FilletCurve =
    std::variant<fillet_shapes::Line, fillet_shapes::Circle, fillet_shapes::Ellipse, fillet_shapes::SplineCurve>;

struct FilletSolution {
  Vec2 first_point;
  Vec2 second_point;
  Vec2 centre;
  double first_param = 0.0;
  double second_param = 0.0;
};

struct FilletDomain {
  double start = 0.0;
  double end = 0.0;
  bool bounded = false;  // parameters are kept inside (splines)
};

// At most this many solutions, and this much work (pairs of chunks and segments, 128 per
// refinement) in one call.
inline constexpr std::size_t kMaxFilletSolutions = 64;
inline constexpr std::uint64_t kFilletWorkBudget = 16'000'000;

Vec2 fillet_curve_point(const FilletCurve& curve, double t);
// The parameter range that covers the box (lines), the whole turn (circles, ellipses) or the
// spline's domain; none for a degenerate or invalid curve.
std::optional<FilletDomain> fillet_curve_domain(const FilletCurve& curve, const Box2& box);
// The point moved by `distance` along the left normal of the direction of increasing t; none
// where the curve has no direction.
std::optional<Vec2> fillet_curve_offset_point(const FilletCurve& curve, double t, double distance);
// Samples of the offset curve over [start, end], split where an offset point is missing.
struct OffsetSample {
  double t = 0.0;
  Vec2 point;
};
std::vector<std::vector<OffsetSample>> fillet_offset_runs(const FilletCurve& curve, double start, double end,
                                                          double distance);
// Every circle of the radius touching both curves (the crossings for radius 0), in the order
// found. The hints only enlarge the box searched.
std::vector<FilletSolution> fillet_solutions(const FilletCurve& first, const FilletCurve& second, double radius,
                                             std::span<const Vec2> hints);

}  // namespace ovik::geom
