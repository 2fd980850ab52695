#pragma once
// Grip points: the points at which a user picks an entity up to edit it. Grip display and
// editing, array editing, the modify commands and the inquiry commands tell grips apart by
// their index in `entity_grip_points`, so the order of the list per kind is fixed.

#include <cstddef>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

// The grips of the kind data, x and y only, in the kind's fixed order. Never fails; non-finite
// coordinates pass through (a hatch skips them).
std::vector<Vec2> entity_grip_points(const EntityKind& kind);

// Moves vertex `index` of a point list to (x, y). A list whose last point repeats its first is
// closed: its logical count leaves out that repeat, and moving vertex 0 moves the repeat too. An
// open list that the move closes gets the first point appended, so its logical count stays.
// False, with the list unchanged, when the index is not below the logical count or x or y is
// not finite.
bool set_point_list_vertex(std::vector<Vec2>& points, std::size_t index, double x, double y);

// The result of `close_point_list`: the caller's own list when it needed nothing, else a new
// list. A borrowed list must outlive this value.
class ClosedPointList {
 public:
  const std::vector<Vec2>& points() const noexcept { return borrowed_ ? *borrowed_ : owned_; }
  // Whether the first point was appended.
  bool appended() const noexcept { return appended_; }
  // The points as a list of one's own; copies only a borrowed list.
  std::vector<Vec2> take() &&;

 private:
  friend ClosedPointList close_point_list(const std::vector<Vec2>& points);
  friend ClosedPointList close_point_list(std::vector<Vec2>&& points);
  const std::vector<Vec2>* borrowed_ = nullptr;
  std::vector<Vec2> owned_;
  bool appended_ = false;
};

// The list closed by its first point: handed back as it is, without a copy, when it has fewer
// than 2 points or its last point equals its first exactly; else a copy with the first point
// appended. The second form takes the list over and never copies.
ClosedPointList close_point_list(const std::vector<Vec2>& points);
ClosedPointList close_point_list(std::vector<Vec2>&& points);

}  // namespace ovik::doc
