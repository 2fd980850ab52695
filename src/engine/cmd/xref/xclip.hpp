#pragma once
// XCLIP: the clipping boundary of a block reference.

#include <nlohmann/json_fwd.hpp>

#include <vector>

#include "engine/command/error.hpp"
#include "engine/json_args.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The boundary points of the tool's `points` argument, in list order, each read as json_point
// reads it. The first element that is no point stops the reading: InvalidParams for "xclip"
// "every boundary point must be a finite [x, y]". The number of points is the clipping step's
// to check.
CommandResult<std::vector<geom::Vec2>> xclip_boundary_points(const nlohmann::json& points,
                                                             const PointTextReader& read_text);

}  // namespace ovik::engine
