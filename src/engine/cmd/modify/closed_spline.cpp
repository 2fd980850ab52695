#include "engine/cmd/modify/closed_spline.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "geom/spline_edit.hpp"

namespace ovik::engine {

namespace {

TrimOutcome trim_failure(TrimFailure reason) { return {TrimOutcome::Failure{reason}}; }

// The part that remains, or none.
std::optional<geom::Spline> remaining_part(const geom::Spline& s, std::span<const double> cuts, double pick) {
  const geom::SplineDomain dom = geom::spline_domain(s);
  if (pick > cuts.front() && pick < cuts.back()) {
    // The first cut above the pick and the last one below it.
    const double hi = *std::upper_bound(cuts.begin(), cuts.end(), pick);
    const double lo = *(std::lower_bound(cuts.begin(), cuts.end(), pick) - 1);
    const auto after = geom::spline_sub_range(s, hi, dom.hi);
    const auto before = geom::spline_sub_range(s, dom.lo, lo);
    if (!after || !before) return std::nullopt;
    return geom::join_splines(*after, *before);
  }
  return geom::spline_sub_range(s, cuts.front(), cuts.back());
}

}  // namespace

TrimOutcome trim_closed_spline(const geom::Spline& spline, std::span<const double> cuts, double pick) {
  if (cuts.size() < 2) return trim_failure(TrimFailure::SplineNeedsTwoCuts);
  // A pick or cut that is not a number says nothing about which part goes.
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!finite(pick) || !std::all_of(cuts.begin(), cuts.end(), finite))
    return trim_failure(TrimFailure::CannotTrimSpline);
  std::vector<double> sorted(cuts.begin(), cuts.end());
  std::sort(sorted.begin(), sorted.end());
  auto part = remaining_part(spline, sorted, pick);
  if (!part) return trim_failure(TrimFailure::CannotTrimSpline);
  part->closed = false;
  TrimOutcome::Pieces pieces;
  pieces.kinds.push_back(doc::make_kind(std::move(*part)));
  return {std::move(pieces)};
}

}  // namespace ovik::engine
