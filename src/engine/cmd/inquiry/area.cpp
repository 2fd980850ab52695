#include "engine/cmd/inquiry/area.hpp"

namespace ovik::engine {

std::vector<TransientItem> area_preview(const MeasuredPath& outline, bool selecting, bool other_mode,
                                        geom::Vec2 cursor) {
  if (outline.points.empty() || selecting || other_mode) return {};
  return polyline_rubber_preview(outline.input_state(), outline.points, outline.bulges, cursor, true);
}

}  // namespace ovik::engine
