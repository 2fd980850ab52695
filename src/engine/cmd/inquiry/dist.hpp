#pragma once
// DIST: the distance between two points, or the length of a chain of points.

#include <optional>
#include <vector>

#include "engine/cmd/inquiry/measured_path.hpp"
#include "engine/command/command.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The rubber band for the cursor: with Multiple points (a path) the path with its next segment
// to the cursor, open; else with a first point one line from it to the cursor; else nothing.
std::vector<TransientItem> dist_preview(const std::optional<geom::Vec2>& first_point,
                                        const std::optional<MeasuredPath>& path, geom::Vec2 cursor);

}  // namespace ovik::engine
