#pragma once
// The fillet of two objects that are not both lines: lines, arcs and circles with one another.

#include <optional>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// Joins the two objects with an arc of the radius (or, with a radius of 0, trims or extends
// them to the crossing nearest the picks), in the space of the first object. The arc's handle.
CommandResult<std::optional<doc::Handle>> fillet_simple_objects(Session& session, doc::Handle first,
                                                                geom::Vec2 first_pick, doc::Handle second,
                                                                geom::Vec2 second_pick, double radius);

}  // namespace ovik::engine
