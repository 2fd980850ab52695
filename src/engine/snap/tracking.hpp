#pragma once
// Tracking points: the points acquired with the temporary-tracking-point modifier of point
// entry, kept by the session (at most 7, oldest first) until a point reaches the running
// command, beside the lines and curves object snap tracking may hold.

#include <cstddef>
#include <variant>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::engine {

inline constexpr std::size_t kTrackingItemLimit = 7;

struct TrackingItem {
  struct Point {
    geom::Vec2 p;
  };
  struct Line {
    geom::Vec2 p;
    geom::Vec2 dir;
  };
  struct CurveLine {
    geom::Vec2 p;
    geom::Vec2 dir;
  };
  struct CurveCircle {
    geom::Vec2 centre;
    double radius = 0.0;
  };
  struct Snapped {
    geom::Vec2 p;
  };
  std::variant<Point, Line, CurveLine, CurveCircle, Snapped> kind;
};

// Items of the same kind at the same place (the tolerance grows with the coordinates); lines
// when parallel and the second's point lies on the first.
bool same_tracking_item(const TrackingItem& a, const TrackingItem& b);
// Acquires the point unless it is not finite or already listed; the oldest item goes when more
// than 7 are held.
void toggle_tracking_point(std::vector<TrackingItem>& list, geom::Vec2 p);
// Removes every acquired point, keeping the other items in order.
void clear_tracking_points(std::vector<TrackingItem>& list);

}  // namespace ovik::engine
