#pragma once
// The point of a spline nearest to a given point, and the seed parameters that this search and
// the spline intersection searches start from.
//
// The search samples the curve at seed parameters, refines every bracket where the distance
// has a minimum (Newton steps inside a shrinking bracket), and polishes the best result. All
// loops are bounded (at most 4,097 seeds while there are at most 4,096 knot spans, one per span
// beyond that; 80 steps per refinement).

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The splines the searches accept: degree 1..64 below the control count, a matching knot
// count, non-decreasing knots, a finite domain of positive length, finite control points and
// positive finite weights (how many weights there are is not checked).
bool spline_searchable(const Spline& s) noexcept;

// The non-empty knot spans (U[i], U[i+1]) for i from degree to control count − 1, with finite
// ends.
std::vector<std::pair<double, double>> spline_knot_spans(const Spline& s);

// Each span cut into m equal steps (m = min(16, 4096 / spans), 1 beyond 4096 spans): the start
// of the first span, then every step end. [domain start, domain end] when there is no span.
std::vector<double> spline_seed_params(const Spline& s);

// The nearest parameter searched from the given increasing seeds; the spline is not tested
// (the caller that made the seeds has done so).
std::optional<double> spline_nearest_param_seeded(const Spline& s, Vec2 p, std::span<const double> seeds);

// The nearest parameter from the spline's own seeds; none for a spline the searches do not
// accept or a non-finite point.
std::optional<double> spline_nearest_param(const Spline& s, Vec2 p);
// The curve point at spline_nearest_param.
std::optional<Vec2> spline_nearest_point(const Spline& s, Vec2 p);

// Many projections onto one spline: the seeds are made once, with the hull of the control
// points under each span, so that a projection skips the spans that cannot be nearer than a
// seed already seen. `nearest_param` gives exactly what spline_nearest_param_seeded gives with
// `seeds()`. The spline must outlive the projector and be searchable.
class SplineProjector {
 public:
  explicit SplineProjector(const Spline& s);

  std::span<const double> seeds() const noexcept { return seeds_; }
  std::optional<double> nearest_param(Vec2 p) const;

  // Seeds first..last (inclusive) and the box that holds the curve between them.
  struct SeedGroup {
    std::size_t first = 0;
    std::size_t last = 0;
    Box2 box;
  };

 private:
  const Spline* spline_;
  std::vector<double> seeds_;
  std::vector<SeedGroup> groups_;
};

}  // namespace ovik::geom
