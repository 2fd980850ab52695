#pragma once
// The geometry every dimension kind shares, and the measurement of an ordinate dimension, which
// the codec always computes afresh rather than trust the stored one.

#include <cstdint>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

// Bit of `flags` (DXF 70) that marks an ordinate dimension as measuring along X.
inline constexpr std::int16_t kOrdinateXType = 64;

struct DimensionGeometry {
  std::int16_t flags = 0;    // DXF 70: the dimension type in the low bits, and its marks
  Vector3 definition_point;  // 10; the origin of an ordinate dimension
  Vector3 text_mid_point;    // 11
  // 13 and 14: the extension line origins; of an ordinate dimension the feature location and the
  // leader end; of a radius or diameter dimension the two points of the record in its order.
  Vector3 first_point;
  Vector3 second_point;
  double measurement = 0.0;           // 42
  double leader_length = 0.0;         // 40, radius and diameter
  double rotation = 0.0;              // 50, linear
  double horizontal_direction = 0.0;  // 51, radians
  Vector3 normal = kWorldZ;
  friend bool operator==(const DimensionGeometry&, const DimensionGeometry&) = default;
};

// |X| or |Y| of the feature location from the origin, in the dimension's plane turned by its
// horizontal direction; never negative.
double ordinate_measurement(const DimensionGeometry& g) noexcept;
// Computes it and stores it as the measurement.
double update_ordinate_measurement(DimensionGeometry& g) noexcept;

}  // namespace dravelin
