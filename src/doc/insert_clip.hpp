#pragma once
// The clip boundary of a block reference as every user reads it (extents, drawing, DXF
// writing, checks): one rule for which stored points make a polygon.

#include <cstddef>
#include <vector>

#include "doc/handle.hpp"
#include "doc/kinds/reference.hpp"

namespace ovik::doc {

class EntityStore;

// A boundary never holds more points than this; a longer one is treated as unusable.
inline constexpr std::size_t kInsertClipPointLimit = 4096;

// The polygon the clip stands for: empty when there are more than 4096 points, any point is not
// finite, or fewer than two points are stored; two points give the four corners of the rectangle
// they span, from the lower left corner counter-clockwise; three or more are copied in order.
std::vector<Vec2> clip_boundary_points(const InsertClip& clip);

// True when the clip is enabled and its polygon has at least three points.
bool clip_is_active(const InsertClip& clip);

// Replaces the clip of the block reference with this handle by a copy of the given one, making
// the chunk and the entity private first. True when the store holds the handle, also when the
// entity there is of another kind (which is left unchanged).
bool set_insert_clip(EntityStore& store, Handle handle, const InsertClip& clip);

}  // namespace ovik::doc
