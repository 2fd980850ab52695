#pragma once
// AREA (and MEASUREGEOM's area and volume): the area and perimeter of an outline of corner
// points or of closed objects.

#include <vector>

#include "engine/cmd/inquiry/measured_path.hpp"
#include "engine/command/command.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The outline with its next segment to the cursor, closed back to its first corner, while
// corners are being given: nothing before the first corner, and nothing while objects are being
// selected (`selecting`) or another sub-mode that takes no corner is under way (`other_mode`).
std::vector<TransientItem> area_preview(const MeasuredPath& outline, bool selecting, bool other_mode,
                                        geom::Vec2 cursor);

}  // namespace ovik::engine
