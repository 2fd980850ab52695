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

}  // namespace ovik::engine
