#pragma once
// Hiding and isolating objects for the working session: HIDEOBJECTS hides the chosen objects,
// ISOLATEOBJECTS hides every other object of the current space, UNISOLATEOBJECTS shows them all
// again. Hidden objects keep all their data; they are not drawn and cannot be selected. The
// hidden set is part of the drawing (so undo brings an earlier one back) and is never saved.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/registry.hpp"

namespace ovik::doc {
class EntityStore;
struct Drawing;
}  // namespace ovik::doc

namespace ovik::engine {

struct Session;

// The handles that name an object of model space or a layout and are not hidden yet, in order.
std::vector<doc::Handle> hideable_handles(const doc::Drawing& drawing, std::span<const doc::Handle> handles);
// The store's objects not in the set, in store order, at most the first 2,000,000 looked at.
std::vector<doc::Handle> other_space_handles(const doc::EntityStore& store,
                                             const std::unordered_set<doc::Handle>& keep);
// Hides the objects (the drawing is taken for editing only when one is newly hidden) and clears
// the selection; the number newly hidden. NoActiveDocument.
CommandResult<std::uint64_t> hide_objects(Session& session, std::span<const doc::Handle> handles);
// "1 object hidden", else "{n} objects hidden".
std::string objects_hidden_message(std::uint64_t count);

// {hidden, message}.
CommandResult<nlohmann::json> run_hideobjects(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> run_isolateobjects(Session& session, const nlohmann::json& args);
// {shown, message}.
CommandResult<nlohmann::json> run_unisolateobjects(Session& session, const nlohmann::json& args);

MachinePtr new_hideobjects_command();
MachinePtr new_isolateobjects_command();

// "isolateobjects", "hideobjects", "unisolateobjects".
std::vector<ActionDescriptor> register_isolation_actions();

}  // namespace ovik::engine
