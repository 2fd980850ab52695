#pragma once
// Picks at a cursor position for commands that ask for one object and for tools that act at a
// point: the object picked at a point of a space (honouring an object handed over for the
// point), the pick radius of the current view, the line or arc piece of an object nearest a
// point, and a point on an object at which it can be picked.

#include <optional>

#include "doc/drawing.hpp"
#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "doc/placement.hpp"
#include "engine/command/error.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// The object picked at the point within `radius` drawing units: the object handed over for
// exactly this point when one is (and it lies in the space), else the hit test of the space
// (model space without the layers frozen in the active viewport). NoActiveDocument.
CommandResult<std::optional<doc::Handle>> pick_object_at(const Session& session, const doc::SpaceRef& space,
                                                         geom::Vec2 point, double radius);
// The pick radius at the cursor: max(PICKBOX, 1) pixels of the current view, times 1.5.
double cursor_pick_radius(const Session& session);
// The object under the point in the space the document works in; none without a document.
std::optional<doc::Handle> pick_at_cursor(const Session& session, geom::Vec2 point);
// The piece of a line, an arc or a 2D polyline nearest to the point (the first on ties); none
// for other kinds, unknown handles and without a document.
std::optional<geom::PolylineSegment> segment_at(const Session& session, doc::Handle handle, geom::Vec2 point);
// A point on the object: its first grip, or for a kept record the first point of its DXF
// groups (10 and 20; unreadable values count as 0); none when it has neither.
std::optional<geom::Vec2> entity_anchor_point(const doc::Entity& entity);

}  // namespace ovik::engine
