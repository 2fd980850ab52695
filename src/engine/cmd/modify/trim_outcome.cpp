#include "engine/cmd/modify/trim_outcome.hpp"

namespace ovik::engine {

std::string_view message(TrimFailure reason) noexcept {
  switch (reason) {
    case TrimFailure::SplineNeedsTwoCuts:
      return "Spline must intersect cutting edges at two or more points.";
    case TrimFailure::CannotTrimSpline:
      return "Cannot trim that spline.";
  }
  return "Cannot trim that spline.";
}

CommandError trim_error(TrimFailure reason) { return failed(message(reason)); }

}  // namespace ovik::engine
