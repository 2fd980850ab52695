#pragma once
// Removing objects of the active document by handle while keeping what was removed, so that
// OOPS can put it back at its old place in the draw order, and OOPS itself.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <span>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;
struct EraseRecord;

// Removes the objects (model space or a layout; unknown handles and repeats are passed over)
// and, when something was removed, makes the removed objects what OOPS brings back, unless an
// open reference edit does not hold them all. Locks are not looked at. The number removed.
CommandResult<std::size_t> erase_objects(Session& session, std::span<const doc::Handle> handles);
// The same for the objects that may be edited (not on a locked layer, inside an open reference
// edit's working set); the current selection is emptied afterwards.
CommandResult<std::size_t> erase_unlocked(Session& session, std::span<const doc::Handle> handles);
// Puts back the records whose flag is set, each next to its old neighbours; how many.
std::size_t restore_erased(doc::Drawing& drawing, std::span<const EraseRecord> records, const std::vector<bool>& flags);

// OOPS: {"restored": n}. Reads no arguments.
CommandResult<nlohmann::json> oops_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
