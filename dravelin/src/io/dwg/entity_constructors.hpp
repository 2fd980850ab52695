#pragma once
// The starting values of the entities the DWG reader builds from a few decoded values; the reader
// then copies every other decoded field over them, so a starting value survives only where the
// file has nothing to put. (The 3DFACE, the spline kinds and the dimensions start from the
// model's own constructors.)

#include "dravelin/src/entities/entity_type.hpp"

namespace dravelin {

BlockEnd new_block_end();

// A RAY, or an XLINE when `xline`: the direction made a unit vector when it has a length, a zero
// direction kept.
EntityType new_ray_xline(bool xline, const Vector3& base_point, const Vector3& direction);

// Size 1, relative X scale 1, no name, number 0 and no style reference.
Shape new_shape();

}  // namespace dravelin
