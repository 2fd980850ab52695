#pragma once
// Grip editing as automation actions ("grip.move", "grip.stretch", "grip.rotate", "grip.scale",
// "grip.mirror", "grip.option" and "grip") and the stretch steps the interactive GRIP command
// shares: dragging grips of several objects at once, coincident grips of other objects going
// along.

#include <nlohmann/json_fwd.hpp>

#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

std::vector<ActionDescriptor> register_grip_actions();

// An object's grip, by its number in the object's grip list.
struct GripPair {
  doc::Handle handle;
  std::size_t index = 0;
  friend bool operator==(const GripPair&, const GripPair&) = default;
};

// An object's new kind data.
struct GripEdit {
  doc::Handle handle;
  doc::EntityKind kind;
};

// At most this many grips are hot or stretched at once, and this many other objects are
// searched for coincident grips per grip.
inline constexpr std::size_t kGripPairLimit = 1000;

// The edits of dragging the grips by `drag`: every grip of `others` that lies on a dragged
// grip goes along. Locked and missing objects, and edits that would be degenerate, are left
// out. Empty without an active document.
std::vector<GripEdit> plan_grip_stretch(const Session& session, std::span<const GripPair> grips,
                                        std::span<const doc::Handle> others, geom::Vec2 drag);
// Plans and writes: the objects changed, or with copy the new objects made beside them.
CommandResult<std::vector<doc::Handle>> apply_grip_stretch(Session& session, std::span<const GripPair> grips,
                                                           std::span<const doc::Handle> others, geom::Vec2 drag,
                                                           bool copy);
// The active document's selection less objects on layers frozen in its floating viewport.
std::vector<doc::Handle> visible_selection(const Session& session);
// The grip list of an object found in the active drawing (model space, then the layouts).
CommandResult<std::vector<geom::Vec2>> object_grip_points(const Session& session, doc::Handle handle);

}  // namespace ovik::engine
