#pragma once
// Block references: the map that carries block coordinates into the drawing, and the
// associative array a reference may stand for.

#include <optional>

#include "doc/array_params.hpp"
#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

struct Drawing;

// Moves the block's base point to the origin, scales by the reference's x and y scales, turns
// by its rotation and moves to its insertion point. The z scale, the extrusion and the array
// spacings play no part.
geom::Affine2 block_ref_transform(const Insert& reference, Vec2 base);

// The parameters of the associative array a block reference stands for, checked against the
// items its block holds and refreshed from them (the block's own copy is not changed); none for
// another kind, a missing block, a block without parameters, or items that do not match them
// (a count that differs, an item that is not a block reference, two unreplaced items of
// different blocks).
std::optional<ArrayParams> reference_array_params(const Drawing& d, const Entity& e);

}  // namespace ovik::doc
