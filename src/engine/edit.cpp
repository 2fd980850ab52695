#include "engine/edit.hpp"

#include <unordered_set>

#include "doc/drawing.hpp"
#include "engine/session.hpp"

namespace ovik::engine {

const DocumentSlot* active_slot(const Session& session) noexcept {
  return session.active < session.documents.size() ? &session.documents[session.active] : nullptr;
}

DocumentSlot* active_slot(Session& session) noexcept {
  return session.active < session.documents.size() ? &session.documents[session.active] : nullptr;
}

const doc::Drawing* active_drawing(const Session& session) noexcept {
  const DocumentSlot* slot = active_slot(session);
  return slot ? slot->drawing.get() : nullptr;
}

DocumentSlot* find_document(Session& session, std::uint64_t id) noexcept {
  for (DocumentSlot& slot : session.documents) {
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

doc::Drawing& drawing_make_mut(std::shared_ptr<const doc::Drawing>& drawing) {
  if (!drawing) drawing = std::make_shared<doc::Drawing>();
  if (drawing.use_count() != 1) drawing = std::make_shared<doc::Drawing>(*drawing);
  // Every drawing a slot holds was made non-const (make_shared<Drawing>), so with no other
  // holder it may be changed in place.
  return const_cast<doc::Drawing&>(*drawing);
}

doc::Drawing& drawing_make_mut(DocumentSlot& slot) { return drawing_make_mut(slot.drawing); }

CommandResult<doc::Drawing*> active_drawing_mut(Session& session) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  return &drawing_make_mut(*slot);
}

void bump_change_counter(Session& session) {
  if (DocumentSlot* slot = active_slot(session)) ++slot->change_counter;
}

void set_selection(Session& session, std::vector<doc::Handle> handles) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return;
  std::unordered_set<doc::Handle> seen;
  seen.reserve(handles.size());
  std::erase_if(handles, [&](doc::Handle h) { return !seen.insert(h).second; });
  slot->selection = std::move(handles);
}

std::vector<doc::Handle> current_selection(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  return slot ? slot->selection : std::vector<doc::Handle>{};
}

}  // namespace ovik::engine
