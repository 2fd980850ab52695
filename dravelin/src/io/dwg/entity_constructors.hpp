#pragma once
// The starting values of the entities the DWG reader builds from a few decoded values; the reader
// then copies every other decoded field over them, so a starting value survives only where the
// file has nothing to put. (The 3DFACE starts from the model's own new_3dface.)

#include "dravelin/src/entities/entity_type.hpp"

namespace dravelin {

BlockEnd new_block_end();

// A RAY, or an XLINE when `xline`: the direction made a unit vector when it has a length, a zero
// direction kept.
EntityType new_ray_xline(bool xline, const Vector3& base_point, const Vector3& direction);

// Degree 3, no knots or points, zero tolerances and tangents, no flags.
SplineEntity new_spline();

// Size 1, relative X scale 1, no name, number 0 and no style reference.
Shape new_shape();

// A DIMENSION of the kind of a DXF group 70 base value (0 linear, 1 aligned, 2 angular by two
// lines, 3 diameter, 4 radius, 5 angular by three points, 6 ordinate), all geometry zero.
DimensionType new_dimension_entity(std::int16_t dimension_type);
// The two points in record order, measured as their straight distance.
DimensionType new_dimension_aligned(const Vector3& first, const Vector3& second);
DimensionType new_dimension_linear(const Vector3& first, const Vector3& second);
DimensionType new_dimension_radius(const Vector3& first, const Vector3& second);
DimensionType new_dimension_diameter(const Vector3& first, const Vector3& second);
// Measured by ordinate_measurement.
DimensionType new_dimension_ordinate(const Vector3& feature, const Vector3& leader_end, bool x_type);

// The geometry of any dimension kind.
const DimensionGeometry& dimension_geometry(const DimensionType& d) noexcept;
DimensionGeometry& dimension_geometry(DimensionType& d) noexcept;

}  // namespace dravelin
