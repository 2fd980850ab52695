#include "engine/command/actions.hpp"

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/gate.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/upkeep.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "engine/session/undo.hpp"

namespace ovik::engine {

namespace {

// The active document as it was before the handler ran.
struct ActionSnapshot {
  std::shared_ptr<const doc::Drawing> drawing_before;
  std::vector<doc::Handle> selection_before;
  std::uint64_t id = 0;
};

}  // namespace

CommandResult<nlohmann::json> execute_action(Session& session, std::string_view id, const nlohmann::json& args) {
  const ActionDescriptor* action = find_action(id);
  if (!action) return std::unexpected(unknown_command(id));
  const std::string action_id(action->id);
  if (base::Result<void> allowed = authorize_command(action_id, command_classification()); !allowed) {
    return std::unexpected(not_available(action_id, allowed.error().message));
  }
  if (action->availability) {
    if (base::Result<void> available = action->availability(session); !available) {
      return std::unexpected(not_available(action_id, available.error().message));
    }
  }
  if (std::optional<std::string> refused = block_editor_check(session, action_id)) {
    return std::unexpected(not_available(action_id, *refused));
  }

  if (!action->handler) return std::unexpected(handler_not_built(action_id));

  std::optional<ActionSnapshot> snapshot;
  const bool editor_before = [&] {
    const DocumentSlot* slot = active_slot(session);
    return slot && slot->block_editing.has_value();
  }();
  if (const DocumentSlot* slot = active_slot(session)) {
    snapshot = ActionSnapshot{slot->drawing, slot->selection, slot->id};
  }

  // Only an action that records undo steps is put back when it fails: any other changes
  // nothing, or (the undo commands) moves the drawing together with its history, and putting
  // back the drawing alone would part the two.
  const bool rolls_back = command_records_undo(action);
  auto roll_back = [&] {
    if (!snapshot || !rolls_back) return;
    if (DocumentSlot* slot = find_document(session, snapshot->id)) {
      slot->drawing = snapshot->drawing_before;
      slot->selection = snapshot->selection_before;
    }
  };

  CommandResult<nlohmann::json> result = std::unexpected(failed(""));
  try {
    result = action->handler(session, args);
  } catch (...) {
    // A handler that throws has not finished its edit: the document goes back to where it was,
    // and nothing is recorded.
    roll_back();
    return std::unexpected(internal_error(action_id, panic_message(std::current_exception())));
  }

  if (snapshot) {
    if (std::optional<std::string> refused =
            refedit_command_allowed(session, snapshot->drawing_before, action_id);
        refused && result) {
      result = std::unexpected(failed(*refused));
    }
  }

  // A failed action keeps nothing it did: its document goes back to the snapshot and no undo
  // step is recorded (a tool that stops half way must not leave half a result behind).
  if (!result) roll_back();

  const DocumentSlot* now = active_slot(session);
  const bool editor_unchanged = now ? now->block_editing.has_value() == editor_before : !editor_before;
  if (editor_unchanged) {
    post_command_upkeep(session, snapshot ? snapshot->drawing_before : nullptr, snapshot.has_value(),
                        snapshot ? snapshot->id : 0, result.has_value() && action->edits_drawing);
  }

  if (snapshot && result && action->edits_drawing) {
    CommandResult<void> finite = check_result_finite(session, DocumentRef::with_id(snapshot->id),
                                                     snapshot->drawing_before, snapshot->selection_before, action_id);
    if (!finite) result = std::unexpected(std::move(finite.error()));
  }

  if (snapshot && action->edits_drawing) {
    DocumentSlot* slot = find_document(session, snapshot->id);
    if (slot && slot->drawing != snapshot->drawing_before) {
      record_undo_step(session, *slot, UndoRecord{std::string(action->title), std::move(snapshot->drawing_before)});
    }
  }
  return result;
}

}  // namespace ovik::engine
