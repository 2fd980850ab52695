#include "doc/insert_clip.hpp"

#include <algorithm>
#include <cmath>

#include "doc/store.hpp"

namespace ovik::doc {

std::vector<Vec2> clip_boundary_points(const InsertClip& clip) {
  const auto& pts = clip.points;
  if (pts.size() > kInsertClipPointLimit) return {};
  if (!std::ranges::all_of(pts, [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); })) return {};
  if (pts.size() < 2) return {};
  if (pts.size() == 2) {
    const double x0 = std::min(pts[0].x, pts[1].x), x1 = std::max(pts[0].x, pts[1].x);
    const double y0 = std::min(pts[0].y, pts[1].y), y1 = std::max(pts[0].y, pts[1].y);
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
  return pts;
}

bool clip_is_active(const InsertClip& clip) { return clip.enabled && clip_boundary_points(clip).size() >= 3; }

bool set_insert_clip(EntityStore& store, Handle handle, const InsertClip& clip) {
  const Entity* found = store_find(store, handle);
  if (!found) return false;
  if (!kind_if<Insert>(found->kind)) return true;
  Entity* e = store_get_mut(store, handle);
  if (auto* ins = e ? kind_if<Insert>(e->kind) : nullptr) ins->clip = clip;
  return true;
}

}  // namespace ovik::doc
