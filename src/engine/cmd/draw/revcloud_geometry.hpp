#pragma once
// Revision clouds: a closed polyline of equal bulging arcs laid along an outline, the outline of
// an existing closed object, and the cloud added to the drawing with its "RevcloudProps"
// extended data.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// At most this many cloud vertices from the uniform spacing, and per outline edge in the
// per-edge spacing; the arc length is never taken below the perimeter over this.
inline constexpr std::size_t kMaxCloudArcs = 20000;

// The cloud's vertices for the outline (a closed loop) with the given arc length, each bulge
// 0.5 (-0.5 reversed) with the outline run counter-clockwise, so the arcs bulge outwards (inwards
// reversed). Per-edge spacing keeps every corner and cuts each edge into equal chords; uniform
// spacing lays equal chords along the whole loop from its start. None when the outline encloses
// no area or the arc length is not positive and finite.
std::optional<std::vector<geom::BulgeVertex>> revcloud_arcs(std::span<const geom::Vec2> outline, double arc_length,
                                                            bool per_edge, bool reverse);

// The outline of a circle, an ellipse, a closed 2D polyline or a closed spline, flattened;
// Failed "Select a closed polyline, circle, ellipse or closed spline." for anything else.
CommandResult<std::vector<geom::Vec2>> revcloud_boundary_of(const Session& session, doc::Handle handle);

// The arc length as the extended data keeps it: plain decimal notation, the shortest text that
// reads back as the same number ("0.5", "15").
std::string revcloud_length_text(double arc_length);

// Adds the cloud (calligraphy widens each arc from 0 to 0.15 × the arc length) to the current
// space and marks it with RevcloudProps. With a source object the cloud takes over all of its
// common properties and replaces it. The cloud's handle.
CommandResult<doc::Handle> add_revision_cloud(Session& session, std::vector<geom::BulgeVertex> vertices,
                                              bool calligraphy, double arc_length,
                                              std::optional<doc::Handle> source);

}  // namespace ovik::engine
