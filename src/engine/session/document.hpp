#pragma once
// One open document of a session: its drawing (and the value last saved), where the user works
// in it, its selections, its undo history, the Block Editor state and the last view of each
// space.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "engine/session/undo.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
struct Entity;
}  // namespace ovik::doc

namespace ovik::engine {

struct DocumentSlot;

// A view: centre, height (drawing units from bottom to top) and twist (radians).
struct View {
  geom::Vec2 center{6.0, 4.5};
  double height = 10.0;
  double twist = 0.0;
  friend bool operator==(const View&, const View&) = default;
};

// The Block Editor state of a document: the block being edited and the document's own state
// saved on entering it.
struct BlockEditorState {
  std::string block_name;
  std::shared_ptr<const DocumentSlot> saved;
};

// One object the last erase removed, with what stood around it in its space's store order
// then, so that OOPS can put it back at its place.
struct EraseRecord {
  std::optional<doc::Handle> previous;
  std::optional<doc::Handle> next;
  // The layout that held it; none for model space.
  std::optional<std::string> layout;
  // The removed object, shared with the drawings that still hold it.
  std::shared_ptr<const doc::Entity> entity;
};

// One open document.
struct DocumentSlot {
  // The undo history; it moves together with `drawing`.
  UndoStack undo;
  // The drawing, shared copy-on-write with undo records and command snapshots.
  std::shared_ptr<const doc::Drawing> drawing;
  // The value when opened or last saved; the document is modified when `drawing` is another
  // value (identity, not content).
  std::shared_ptr<const doc::Drawing> saved_drawing;
  std::uint64_t change_counter = 1;
  // Unique in the process, never reused.
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::filesystem::path> path;
  // The current layout; none means model space.
  std::optional<std::string> layout;
  // Working in model space through this floating viewport of the current layout.
  bool in_viewport = false;
  doc::Handle viewport;
  // The current (pick-first) selection and the last completed one.
  std::vector<doc::Handle> selection;
  std::vector<doc::Handle> previous_selection;
  bool ucs_notice_shown = false;
  std::optional<BlockEditorState> block_editing;
  // The last view shown in each space: none for model space, else the layout's name.
  std::vector<std::pair<std::optional<std::string>, View>> views;
  // What the last erase that removed something removed, in the order the handles were given.
  std::vector<EraseRecord> oops_buffer;
};

// Whether the document has changes since it was opened or last saved (DBMOD): its drawing is
// another value than the one remembered (identity, not content). In the Block Editor: the
// drawing kept aside is not the one remembered, or the editor's drawing is not the one the
// editor started from.
bool document_modified(const DocumentSlot& slot);

}  // namespace ovik::engine
