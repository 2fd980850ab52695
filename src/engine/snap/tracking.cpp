#include "engine/snap/tracking.hpp"

#include <algorithm>
#include <cmath>

namespace ovik::engine {

namespace {

using geom::Vec2;

bool tracking_same_point(Vec2 a, Vec2 b) {
  return (a - b).length() <= (std::max(a.length(), b.length()) + 1) * 1e-9;
}

bool tracking_same_line(Vec2 pa, Vec2 da, Vec2 pb, Vec2 db) {
  return std::fabs(db.y * da.x - db.x * da.y) < 1e-9 &&
         std::fabs(da.y * (pa.x - pb.x) - da.x * (pa.y - pb.y)) <= (pa.length() + 1) * 1e-9;
}

}  // namespace

bool same_tracking_item(const TrackingItem& a, const TrackingItem& b) {
  if (a.kind.index() != b.kind.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using K = std::decay_t<decltype(x)>;
        const K& y = std::get<K>(b.kind);
        if constexpr (std::is_same_v<K, TrackingItem::Point> || std::is_same_v<K, TrackingItem::Snapped>) {
          return tracking_same_point(x.p, y.p);
        } else if constexpr (std::is_same_v<K, TrackingItem::CurveCircle>) {
          return (x.centre - y.centre).length() <= (x.centre.length() + 1) * 1e-9 &&
                 std::fabs(x.radius - y.radius) <= (x.radius + 1) * 1e-9;
        } else {
          return tracking_same_line(x.p, x.dir, y.p, y.dir);
        }
      },
      a.kind);
}

void toggle_tracking_point(std::vector<TrackingItem>& list, Vec2 p) {
  if (!p.is_finite()) return;
  const TrackingItem item{TrackingItem::Point{p}};
  for (const TrackingItem& listed : list)
    if (same_tracking_item(listed, item)) return;
  list.push_back(item);
  if (list.size() > kTrackingItemLimit) list.erase(list.begin());
}

void clear_tracking_points(std::vector<TrackingItem>& list) {
  std::erase_if(list, [](const TrackingItem& i) { return std::holds_alternative<TrackingItem::Point>(i.kind); });
}

}  // namespace ovik::engine
