#include "engine/session/undo.hpp"

#include "doc/drawing.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

void push_undo_record(DocumentSlot& slot, UndoRecord record) {
  slot.redo_stack.clear();
  switch (static_cast<UndoControl>(slot.undo_flags[3])) {
    case UndoControl::None:
      return;
    case UndoControl::One:
      slot.undo_stack.clear();
      slot.undo_stack.push_back(std::move(record));
      return;
    case UndoControl::All:
    default:
      slot.undo_stack.push_back(std::move(record));
      while (slot.undo_stack.size() > kUndoRecordLimit) slot.undo_stack.pop_front();
      return;
  }
}

std::int64_t undoctl_value(const DocumentSlot& slot) {
  // The flags are, in order: automatic grouping, combined zooms and pans, combined layer
  // changes, and the undo-control mode. No undo group can be open yet.
  const auto control = static_cast<UndoControl>(slot.undo_flags[3]);
  std::int64_t value = 0;
  if (control == UndoControl::All || control == UndoControl::One) value |= 1;
  if (control == UndoControl::One) value |= 2;
  if (slot.undo_flags[0] != 0) value |= 4;
  if (slot.undo_flags[1] != 0) value |= 16;
  if (slot.undo_flags[2] != 0) value |= 32;
  return value;
}

}  // namespace ovik::engine
