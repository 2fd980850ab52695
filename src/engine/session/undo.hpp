#pragma once
// Undo records and the document's undo stack. A record keeps the drawing value from before a
// command (a shared reference: taking it costs one reference count), the selection then, and
// the title of the command.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doc/handle.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct DocumentSlot;

struct UndoRecord {
  std::string title;
  std::vector<doc::Handle> selection_before;
  std::shared_ptr<const doc::Drawing> drawing_before;
};

inline constexpr std::size_t kUndoRecordLimit = 2000;

// The undo-control modes (the fourth undo flag of a document).
enum class UndoControl : std::uint8_t { All = 0, None = 1, One = 2 };

// Pushes the record on the slot's undo stack and clears its redo stack, by the undo-control
// mode: all keeps it (at most 2000 records, the oldest dropped), none drops it, one keeps only
// this record.
void push_undo_record(DocumentSlot& slot, UndoRecord record);

// The UNDOCTL value of the slot's undo settings: 1 when every step or one step is kept, plus 2
// for one step, 4 when automatic grouping is on, 8 while a group is open, 16 when zooms and pans
// are combined, 32 when layer changes are combined (a new document: 53).
std::int64_t undoctl_value(const DocumentSlot& slot);

}  // namespace ovik::engine
