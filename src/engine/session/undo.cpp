#include "engine/session/undo.hpp"

#include <algorithm>
#include <utility>

#include "doc/drawing.hpp"
#include "engine/command/lisp.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

// Keeps a step under the control modes that keep no history: None drops it and empties the
// list, One keeps it alone. False, doing nothing, under All.
bool keep_without_history(std::deque<UndoRecord>& list, UndoControl control, UndoRecord& record) {
  if (control == UndoControl::All) return false;
  list.clear();
  if (control == UndoControl::One) list.push_back(std::move(record));
  return true;
}

void drop_marks_above(UndoStack& stack, std::uint64_t top) {
  std::erase_if(stack.marks, [&](std::uint64_t m) { return m > top; });
}

// Drops the oldest records and keeps the positions pointing at the same records.
void trim_undo_list(UndoStack& stack) {
  if (stack.undo_list.size() <= kUndoRecordLimit) return;
  const std::uint64_t k = stack.undo_list.size() - kUndoRecordLimit;
  stack.undo_list.erase(stack.undo_list.begin(), stack.undo_list.begin() + static_cast<std::ptrdiff_t>(k));
  for (std::uint64_t& m : stack.marks) m = m > k ? m - k : 0;
  if (stack.group_start) *stack.group_start = *stack.group_start > k ? *stack.group_start - k : 0;
}

const doc::Layout* layout_named(const doc::Drawing& d, std::string_view name) {
  for (const doc::Layout& layout : d.layouts) {
    if (layout.name == name) return &layout;
  }
  return nullptr;
}

// The slot works in a layout the restored drawing lacks: a layout renamed between the two
// drawings (same tab order, a name the previous drawing does not have) is followed, views and
// all; otherwise the slot goes back to model space.
void follow_current_layout(DocumentSlot& slot, const doc::Drawing& previous) {
  if (!slot.layout || layout_named(*slot.drawing, *slot.layout)) return;
  const std::string old_name = *slot.layout;
  const doc::Layout* was = layout_named(previous, old_name);
  const doc::Layout* renamed = nullptr;
  if (was) {
    for (const doc::Layout& layout : slot.drawing->layouts) {
      if (layout.tabOrder == was->tabOrder && !layout_named(previous, layout.name)) {
        renamed = &layout;
        break;
      }
    }
  }
  if (!renamed) {
    slot.layout.reset();
    slot.in_viewport = false;
    slot.viewport = doc::Handle{};
    return;
  }
  for (auto& [space, view] : slot.views) {
    if (space == old_name) space = renamed->name;
  }
  slot.layout = renamed->name;
}

// Exchanges the drawings in place. The exchange itself cannot fail, so the slot and the record
// always hold one drawing each, whatever the follow-up steps do.
void exchange_with_record(DocumentSlot& slot, UndoRecord& record) {
  std::swap(slot.drawing, record.drawing);
  slot.selection.clear();
  ++slot.change_counter;
  if (!slot.drawing) return;
  if (record.drawing) follow_current_layout(slot, *record.drawing);
  for (const auto& [space, view] : slot.views) {
    if (!space) {
      sync_active_view_twist(slot, view);
      break;
    }
  }
}

// Moves the newest record of `from` to the back of `to`, swapped with the slot's drawing; its
// label. The record changes lists before the swap, so no failure can leave it in neither.
std::string step_between(DocumentSlot& slot, std::deque<UndoRecord>& from, std::deque<UndoRecord>& to) {
  to.push_back(std::move(from.back()));
  from.pop_back();
  exchange_with_record(slot, to.back());
  return to.back().label;
}

bool lisp_applies_to(const Session& session, const DocumentSlot* slot) {
  return session.lisp->running && slot && slot->id == session.lisp->document;
}

CommandResult<std::optional<std::string>> document_step(Session& session, bool forward) {
  const DocumentSlot* active = active_slot(session);
  const LispUndoHistory& lisp = session.lisp->undo_history;
  if (lisp_applies_to(session, active) && !(forward ? lisp.redo_queue : lisp.undo_queue).empty()) {
    return lisp_history_step(session, forward);
  }
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  UndoStack& stack = slot->undo;
  std::deque<UndoRecord>& from = forward ? stack.redo_list : stack.undo_list;
  if (from.empty()) return std::optional<std::string>{};
  std::string label = step_between(*slot, from, forward ? stack.undo_list : stack.redo_list);
  after_document_step(session);
  return std::optional<std::string>{std::move(label)};
}

}  // namespace

void push_undo_record(UndoStack& stack, UndoRecord record) {
  stack.redo_list.clear();
  // A record without a drawing could never be undone to anything.
  if (!record.drawing) return;
  if (keep_without_history(stack.undo_list, stack.control, record)) return;
  const std::uint64_t n = stack.undo_list.size();
  drop_marks_above(stack, n);
  if (stack.group_start && *stack.group_start > n) stack.group_start = n;
  stack.undo_list.push_back(std::move(record));
  trim_undo_list(stack);
}

bool end_group(UndoStack& stack) {
  const std::optional<std::uint64_t> start = std::exchange(stack.group_start, std::nullopt);
  if (!start) return false;
  const std::uint64_t a = *start;
  if (a < stack.undo_list.size()) {
    // The record at the group's start holds the drawing from before the group's first step.
    stack.undo_list.erase(stack.undo_list.begin() + static_cast<std::ptrdiff_t>(a) + 1, stack.undo_list.end());
    stack.undo_list[a].label = "Group";
  }
  drop_marks_above(stack, a);
  return true;
}

bool begin_group(UndoStack& stack) {
  const bool was_open = end_group(stack);
  stack.group_start = stack.undo_list.size();
  return was_open;
}

void push_mark(UndoStack& stack) {
  const std::uint64_t n = stack.undo_list.size();
  drop_marks_above(stack, n);
  stack.marks.push_back(n);
  if (stack.marks.size() > kUndoMarkLimit) stack.marks.erase(stack.marks.begin());
}

void set_undo_control(UndoStack& stack, UndoControl mode) {
  stack.control = mode;
  if (mode == UndoControl::All) return;
  stack.group_start.reset();
  stack.marks.clear();
  stack.redo_list.clear();
  const std::size_t keep = mode == UndoControl::One ? 1 : 0;
  while (stack.undo_list.size() > keep) stack.undo_list.pop_front();
}

std::int64_t undoctl_value(const UndoStack& stack) {
  std::int64_t v = 0;
  if (stack.control != UndoControl::None) v |= 1;
  if (stack.control == UndoControl::One) v |= 2;
  if (stack.auto_group) v |= 4;
  if (stack.group_start) v |= 8;
  if (stack.combine) v |= 16;
  if (stack.layer) v |= 32;
  return v;
}

std::size_t mark_count(const UndoStack& stack) {
  const std::uint64_t top = stack.undo_list.size();
  return static_cast<std::size_t>(std::count_if(stack.marks.begin(), stack.marks.end(),
                                                [&](std::uint64_t m) { return m <= top; }));
}

bool has_back_mark(const UndoStack& stack) {
  std::uint64_t limit = stack.undo_list.size();
  if (stack.group_start) limit = std::min(limit, *stack.group_start);
  return std::any_of(stack.marks.begin(), stack.marks.end(), [&](std::uint64_t m) { return m <= limit; });
}

std::optional<std::uint64_t> take_back_mark(UndoStack& stack) {
  end_group(stack);
  drop_marks_above(stack, stack.undo_list.size());
  if (stack.marks.empty()) return std::nullopt;
  const std::uint64_t mark = stack.marks.back();
  stack.marks.pop_back();
  return mark;
}

UndoRecord swap_with_record(DocumentSlot& slot, UndoRecord record) {
  exchange_with_record(slot, record);
  return record;
}

CommandResult<std::optional<std::string>> undo_one_step(Session& session) { return document_step(session, false); }

CommandResult<std::optional<std::string>> redo_one_step(Session& session) { return document_step(session, true); }

void record_undo_step(Session& session, DocumentSlot& slot, UndoRecord record) {
  ++slot.change_counter;
  if (session.lisp->running) {
    record_undo_in_lisp_history(session, std::move(record));
  } else {
    push_undo_record(slot.undo, std::move(record));
  }
}

void record_undo_in_lisp_history(Session& session, UndoRecord record) {
  DocumentSlot* slot = active_slot(session);
  if (!lisp_applies_to(session, slot)) return;
  LispUndoHistory& lisp = session.lisp->undo_history;
  slot->undo.redo_list.clear();
  lisp.redo_queue.clear();
  if (!record.drawing) return;
  if (keep_without_history(lisp.undo_queue, slot->undo.control, record)) return;
  lisp.undo_queue.push_back(std::move(record));
  if (lisp.undo_queue.size() > kUndoRecordLimit) lisp.undo_queue.pop_front();
}

std::optional<std::string> lisp_history_step(Session& session, bool forward) {
  LispUndoHistory& lisp = session.lisp->undo_history;
  std::deque<UndoRecord>& from = forward ? lisp.redo_queue : lisp.undo_queue;
  DocumentSlot* slot = find_document(session, session.lisp->document);
  if (!slot || from.empty()) return std::nullopt;
  return step_between(*slot, from, forward ? lisp.undo_queue : lisp.redo_queue);
}

void after_document_step(Session& session) {
  DocumentSlot* slot = active_slot(session);
  if (!lisp_applies_to(session, slot)) return;
  session.lisp->undo_history.baseline = slot->drawing;
  session.lisp->undo_history.redo_queue.clear();
}

void begin_lisp_undo_history(Session& session) {
  LispState& lisp = *session.lisp;
  const DocumentSlot* slot = active_slot(session);
  lisp.running = true;
  lisp.document = slot ? slot->id : 0;
  lisp.undo_history.undo_queue.clear();
  lisp.undo_history.redo_queue.clear();
  lisp.undo_history.baseline = slot ? slot->drawing : nullptr;
}

void end_lisp_undo_history(Session& session, std::string_view label) {
  LispState& lisp = *session.lisp;
  lisp.running = false;
  lisp.undo_history.undo_queue.clear();
  lisp.undo_history.redo_queue.clear();
  std::shared_ptr<const doc::Drawing> baseline = std::move(lisp.undo_history.baseline);
  lisp.undo_history.baseline.reset();
  DocumentSlot* slot = find_document(session, lisp.document);
  if (!slot || !baseline || slot->drawing == baseline) return;
  push_undo_record(slot->undo, UndoRecord{std::string(label), std::move(baseline)});
  ++slot->change_counter;
}

}  // namespace ovik::engine
