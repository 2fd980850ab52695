#pragma once
// Access to the active document for commands: the slot, the drawing for editing (copied only
// when someone else still holds it), the change counter and the current selection.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "doc/handle.hpp"
#include "engine/error.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;
struct DocumentSlot;

// The active document, or null when none is active.
const DocumentSlot* active_slot(const Session& session) noexcept;
DocumentSlot* active_slot(Session& session) noexcept;
// The active document's drawing, or null.
const doc::Drawing* active_drawing(const Session& session) noexcept;
// The document with this id, or null.
DocumentSlot* find_document(Session& session, std::uint64_t id) noexcept;

// The drawing for editing: edited in place when this reference is its only holder, otherwise
// copied first (entity chunks and blocks stay shared until written) and the reference switched
// to the copy. A reference read earlier must not be kept across the call. The drawings a slot
// holds are made as non-const values (std::make_shared<doc::Drawing>).
doc::Drawing& drawing_make_mut(std::shared_ptr<const doc::Drawing>& drawing);
doc::Drawing& drawing_make_mut(DocumentSlot& slot);
// The active document's drawing for editing, or NoActiveDocument.
CommandResult<doc::Drawing*> active_drawing_mut(Session& session);

// +1 on the active document's change counter; nothing without a document.
void bump_change_counter(Session& session);

// Replaces the active document's selection, duplicates removed in input order; nothing without
// a document.
void set_selection(Session& session, std::vector<doc::Handle> handles);
// A copy of the active document's selection; empty without a document.
std::vector<doc::Handle> current_selection(const Session& session);

}  // namespace ovik::engine
