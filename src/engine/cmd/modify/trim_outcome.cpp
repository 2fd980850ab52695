#include "engine/cmd/modify/trim_outcome.hpp"

namespace ovik::engine {

std::string_view message(TrimFailure reason) noexcept {
  switch (reason) {
    case TrimFailure::SplineNeedsTwoCuts:
      return "Spline must intersect cutting edges at two or more points.";
    case TrimFailure::CannotTrimSpline:
      return "Cannot trim that spline.";
    case TrimFailure::MissesEdges:
      return "Object does not intersect a cutting edge.";
    case TrimFailure::PickOnCut:
      return "The pick is on the cut: nothing to trim.";
    case TrimFailure::CircleNeedsTwoCuts:
      return "Circle must intersect cutting edges at two or more points.";
    case TrimFailure::EllipseNeedsTwoCuts:
      return "Ellipse must intersect cutting edges at two or more points.";
    case TrimFailure::CurveNeedsTwoCuts:
      return "Curve must intersect cutting edges at least twice.";
    case TrimFailure::InvalidSpline:
      return "Invalid spline.";
    case TrimFailure::CannotTrimObject:
      return "Cannot trim that object.";
    case TrimFailure::TooManySegments:
      return "Too many segments to trim the polyline where it crosses itself.";
    case TrimFailure::TooManyCrossings:
      return "Too many crossings to trim the polyline where it crosses itself.";
  }
  return "Cannot trim that object.";
}

bool misses_all_edges(TrimFailure reason) noexcept {
  switch (reason) {
    case TrimFailure::MissesEdges:
    case TrimFailure::CircleNeedsTwoCuts:
    case TrimFailure::EllipseNeedsTwoCuts:
    case TrimFailure::SplineNeedsTwoCuts:
      return true;
    default:
      return false;
  }
}

CommandError trim_error(TrimFailure reason) { return failed(message(reason)); }

}  // namespace ovik::engine
