#include "engine/cmd/inquiry/dist.hpp"

#include "doc/kinds/curves.hpp"

namespace ovik::engine {

std::vector<TransientItem> dist_preview(const std::optional<geom::Vec2>& first_point,
                                        const std::optional<MeasuredPath>& path, geom::Vec2 cursor) {
  if (path) return polyline_rubber_preview(path->input_state(), path->points, path->bulges, cursor, false);
  if (!first_point) return {};
  return {doc::make_kind(doc::Line{{first_point->x, first_point->y, 0.0}, {cursor.x, cursor.y, 0.0}})};
}

}  // namespace ovik::engine
