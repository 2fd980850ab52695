#pragma once
// FILLET and CHAMFER where a 2D polyline takes part: two straight segments of one polyline that
// are adjacent or separated by one segment, or an end segment of an open polyline with a line.

#include <functional>
#include <optional>
#include <utility>

#include "doc/handle.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

using ChamferRule = std::function<CommandResult<std::pair<double, double>>(const ChamferParams&, geom::Vec2, geom::Vec2)>;

// None when neither object is a 2D polyline (the pair is someone else's); otherwise the
// polyline's handle when it was rewritten, the new arc's or line's with trimming off (none when
// there was nothing to add), or the error.
std::optional<CommandResult<std::optional<doc::Handle>>> fillet_polyline_segment(
    Session& session, doc::Handle first, geom::Vec2 first_pick, doc::Handle second, geom::Vec2 second_pick,
    double radius, const std::optional<ChamferParams>& chamfer, const ChamferRule& rule, bool trim);

}  // namespace ovik::engine
