#pragma once
// The undo history of a document and the operations that record and walk it.
//
// A record keeps the drawing as it was before a step: a second shared reference to the drawing
// value, so recording costs one reference count and never a copy. The edit that follows copies
// only what it writes (the drawing is copy-on-write down to entity chunks), and undoing swaps
// the kept value with the live one; the value swapped out becomes the redo record.
//
// Every document has one `UndoStack`. The command framework records into it after each action
// or interactive command that changed the drawing; the undo commands walk it and never record.
// While a Lisp routine runs, the steps go to the session's temporary Lisp history instead, so
// that undo inside the routine goes step by step and the whole routine becomes one step at its
// end.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command/error.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;
struct DocumentSlot;

// One step: what it did ("Line", "Command", "Group", ...) and the document's drawing before it
// (in the redo list: before the undo).
struct UndoRecord {
  std::string label;
  std::shared_ptr<const doc::Drawing> drawing;
};

inline constexpr std::size_t kUndoRecordLimit = 2000;
inline constexpr std::size_t kUndoMarkLimit = 1000;

// Which steps are kept: every step, none (undo is off), or only the newest.
enum class UndoControl : std::uint8_t { All = 0, None = 1, One = 2 };

// One document's history. Auto, combine and layer are settings that are kept and reported;
// recording and undoing do not consult them. Only `control` changes what is kept.
struct UndoStack {
  // The length of the undo list when the open group began; none when no group is open.
  std::optional<std::uint64_t> group_start;
  // Undo-list lengths at which marks were set, in the order set; at most 1000.
  std::vector<std::uint64_t> marks;
  bool auto_group = true;
  bool combine = true;
  bool layer = true;
  UndoControl control = UndoControl::All;
  std::deque<UndoRecord> undo_list;  // oldest first; at most 2000
  std::deque<UndoRecord> redo_list;  // the next redo last
};

// Records one step: empties the redo list, then by the control mode drops it (None, which also
// empties the undo list), keeps it alone (One) or appends it (All: marks above the old top go,
// an open group starting above it starts there, and past 2000 records the oldest go, with the
// marks and the group start moving down with them).
void push_undo_record(UndoStack& stack, UndoRecord record);
// Closes the open group: the steps recorded since it began become one step labelled "Group",
// and the marks above its start go. False when no group was open.
bool end_group(UndoStack& stack);
// Closes any open group and opens one at the top; whether a group was open.
bool begin_group(UndoStack& stack);
// A mark at the top (marks above it go; past 1000 the oldest goes).
void push_mark(UndoStack& stack);
// None and One also forget the open group, the marks and the redo list, and trim the undo list
// to 0 or 1 records (the newest kept).
void set_undo_control(UndoStack& stack, UndoControl mode);

// The UNDOCTL value: 1 undo on (All or One), 2 One, 4 auto, 8 a group open, 16 combine,
// 32 layer. A new document reports 53.
std::int64_t undoctl_value(const UndoStack& stack);
// The UNDOMARKS value: the marks at or below the top of the undo list.
std::size_t mark_count(const UndoStack& stack);
// Whether a mark would still stand after the open group is closed and the marks above the top
// are dropped: whether UNDO Back has a mark to go back to. Changes nothing.
bool has_back_mark(const UndoStack& stack);
// What UNDO Back goes back to: closes the open group, drops the marks above the top and takes
// the newest remaining mark off the list; its position, or none without one.
std::optional<std::uint64_t> take_back_mark(UndoStack& stack);

// The steps a Lisp routine records while it runs; the session keeps one.
struct LispUndoHistory {
  std::deque<UndoRecord> undo_queue;  // newest at the back; at most 2000
  std::deque<UndoRecord> redo_queue;  // newest at the back
  // The routine's document's drawing when the routine started, or after the last
  // document-level undo or redo during it.
  std::shared_ptr<const doc::Drawing> baseline;
};

// Exchanges the record's drawing with the slot's: the slot shows the drawing the record kept,
// the selection is emptied, a paper-space layout renamed between the two drawings is followed
// (without it the slot returns to model space), the restored drawing takes the slot's model
// view twist, and the change counter goes up. The record returned holds the drawing that was
// live, under the same label.
UndoRecord swap_with_record(DocumentSlot& slot, UndoRecord record);

// One step back on the active document: the running Lisp routine's own step first, else the
// newest record of the document. Its label; none when there is nothing to undo.
// NoActiveDocument without a document (when the Lisp history does not apply).
CommandResult<std::optional<std::string>> undo_one_step(Session& session);
// The same forwards.
CommandResult<std::optional<std::string>> redo_one_step(Session& session);

// What a recorder does once an operation changed a document (the drawing is no longer the one
// kept before it): one more change, and the record goes to the running Lisp routine's history
// or the document's undo list.
void record_undo_step(Session& session, DocumentSlot& slot, UndoRecord record);

// A step recorded while a Lisp routine runs on the active document: the document's redo list
// and the Lisp redo queue are emptied, then the record is kept by the document's control mode.
// Dropped when no routine runs or the active document is another.
void record_undo_in_lisp_history(Session& session, UndoRecord record);
// Undoes (forward = false) or redoes one step of the Lisp history on the routine's document;
// none when that queue is empty or the document is gone.
std::optional<std::string> lisp_history_step(Session& session, bool forward);
// After a document-level undo or redo during a routine on the active document: the baseline
// becomes the current drawing and the Lisp redo queue is emptied.
void after_document_step(Session& session);

// The start of a Lisp routine on the active document: the routine runs, the history is empty
// and the baseline is the drawing now. The caller refuses a second routine while one runs.
void begin_lisp_undo_history(Session& session);
// The end of the routine: it no longer runs, the queues are emptied and, when the routine's
// document now holds another drawing than the baseline, the routine is one step under `label`.
void end_lisp_undo_history(Session& session, std::string_view label);

}  // namespace ovik::engine
