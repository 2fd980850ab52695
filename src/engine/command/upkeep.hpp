#pragma once
// The upkeep steps that follow every command and editing action, and the finite-coordinates
// test of an edit. Each command family that keeps derived state (groups, constraints,
// associative hatches, in-place reference edits) answers for its own step; steps whose family
// keeps nothing yet do nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doc/handle.hpp"

namespace ovik::doc {
struct Drawing;
class EntityStore;
}

namespace ovik::engine {

struct Session;

// Drops from every group of the active drawing the members whose objects no longer exist.
void prune_group_members(Session& session, const std::shared_ptr<const doc::Drawing>& drawing_before);

// Re-solves the active drawing's geometric constraints after a change to constrained geometry.
void resolve_constraints_after_command(Session& session, const std::shared_ptr<const doc::Drawing>& drawing_before,
                                       bool solve);

// Recomputes the associative hatches whose boundary objects changed.
void update_associative_hatches(Session& session, const std::shared_ptr<const doc::Drawing>& drawing_before,
                                bool by_document, std::uint64_t document_id);

// While a reference is edited in place: a message when the command's changes are not allowed.
std::optional<std::string> refedit_command_allowed(const Session& session,
                                                   const std::shared_ptr<const doc::Drawing>& drawing_before,
                                                   std::string_view command);

// The first object, in a chunk of `after` not shared with `before`, that the edit changed or
// added and whose geometry has a coordinate that is not finite; none when the chunk lists are
// identical or there is none. Objects the edit left as they were are not tested.
std::optional<doc::Handle> find_non_finite_change(const doc::EntityStore& after, const doc::EntityStore& before);

}  // namespace ovik::engine
