#include "dravelin/src/document/header.hpp"

#include <algorithm>
#include <cmath>

namespace dravelin {

HeaderVariables default_header_variables() { return {}; }

double sketch_tolerance_from_dxf(double value) noexcept {
  if (!std::isfinite(value)) return 0.5;
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace dravelin
