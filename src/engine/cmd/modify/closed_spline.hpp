#pragma once
// Trimming a closed spline between the two cuts around a pick.

#include <span>

#include "engine/cmd/modify/trim_outcome.hpp"
#include "geom/spline.hpp"

namespace ovik::engine {

// The closed spline with the portion between the cuts around the pick removed, as one open
// spline: when the pick lies strictly between the first and the last cut, the part from the
// nearest cut above it to the end of the domain followed by the part from the start to the
// nearest cut below it; otherwise (the pick across the seam) the part from the first cut to the
// last. `cuts` are parameters of the spline, in any order. Fewer than two cuts: SplineNeedsTwoCuts; a parameter
// that is not finite, or a part that cannot be built or joined: CannotTrimSpline.
TrimOutcome trim_closed_spline(const geom::Spline& spline, std::span<const double> cuts, double pick);

}  // namespace ovik::engine
