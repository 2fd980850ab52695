#pragma once
// The session: the engine's whole state for one user. It holds the open documents and the
// active one, the interactive command in progress (and the one a transparent command
// interrupted), the profile settings and the lines commands print. Every drawing sub-command of
// the command-line program and the automation server's headless back-end create one; sessions
// share nothing but a few process-wide settings. A session is used from one thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "engine/command/lisp.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/undo.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
}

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

// One open document.
struct DocumentSlot {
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
  std::deque<UndoRecord> undo_stack;
  std::deque<UndoRecord> redo_stack;
  // The fourth is the undo-control mode (UndoControl).
  std::array<std::uint8_t, 4> undo_flags{1, 1, 1, 0};
  std::optional<BlockEditorState> block_editing;
  // The last view shown in each space: none for model space, else the layout's name.
  std::vector<std::pair<std::optional<std::string>, View>> views;
};

// A command in progress.
struct ActiveCommand {
  std::string name;  // the action id it was started under
  std::vector<doc::Handle> selection_before;
  MachinePtr machine;  // always wrapped in the internal-error guard
  std::shared_ptr<const doc::Drawing> drawing_before;
};

// A point modifier waiting for the next point (object snap override, point filter, from,
// mid-between-points, tracking, angle override). Point entry owns the stack.
struct PointModifier {
  enum class Kind : std::uint8_t { From, MidBetween, Filter, AngleOverride, Osnap, TempTracking, Tracking };
  Kind kind = Kind::From;
  // The point the modifier holds so far: base point, first point, filter point or tracking point.
  std::optional<geom::Vec2> held;
  // Point filter: which coordinates come from the filter point.
  bool filter_x = false, filter_y = false, filter_z = false;
  // Angle override: base point and direction.
  geom::Vec2 base;
  double cos = 1.0, sin = 0.0;
  // Object snap override: OSMODE bits (empty for "none").
  std::uint32_t snap_modes = 0;
};

// An area selection in progress (window, crossing, fence, polygon, box, group) and its points.
// Selection entry owns it.
struct AreaSelection {
  std::uint8_t mode = 0;
  std::vector<geom::Vec2> points;
};

// Object snap and tracking: the acquired tracking points.
struct SnapTrackingState {
  struct Entry {
    geom::Vec2 point;
    bool temporary = false;
  };
  std::vector<Entry> tracking;
  void drop_temporary();
};

// The last relative polar entry that point entry leaves for the next step of a drawing command.
struct PolarHint {
  double distance = 0.0;
  double angle = 0.0;
};

// Undo records collected while a Lisp evaluation runs commands.
struct LispUndo {
  std::deque<UndoRecord> records;  // at most 2000, oldest dropped
  std::deque<UndoRecord> undone;   // emptied whenever a record is added
};

inline constexpr std::size_t kOutputLineLimit = 5000;
inline constexpr std::size_t kOutputLineDrop = 1000;

struct Session {
  Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();

  // Documents
  std::vector<DocumentSlot> documents;
  std::size_t active = 0;  // meaningful only while below documents.size()
  std::uint64_t documents_generation = 0;
  std::uint32_t drawing_counter = 0;

  // Output: oldest first, bounded (see print_line).
  std::vector<std::string> output_lines;
  std::uint64_t output_dropped = 0;  // lines dropped from the front so far

  // Command state
  std::optional<ActiveCommand> active_command;
  std::optional<ActiveCommand> suspended_command;
  std::optional<std::string> last_command;
  std::uint64_t commands_started = 0;
  std::uint64_t last_command_serial = 0;
  bool last_command_created = false;
  bool command_quiet = false;
  bool lisp_calling = false;
  bool script_running = false;
  std::vector<PointModifier> point_modifiers;
  std::optional<AreaSelection> area_selection;
  std::optional<geom::Vec2> implied_window_corner;
  bool single_selection = false;
  std::optional<PolarHint> point_entry_hint;
  std::optional<std::pair<doc::Handle, geom::Vec2>> picked_object;
  std::optional<std::pair<geom::Vec2, geom::Vec2>> last_rubber_band;
  geom::Vec2 last_point;
  geom::Vec2 cursor;
  double last_area = 0.0;
  double last_perimeter = 0.0;
  double last_distance = 0.0;
  std::uint64_t input_counter = 0;  // +1 for every input dispatched at a prompt
  // +1 for every entry a prompt refused (the message is printed and the prompt asked again) and
  // every Lisp line that failed; a batch run reports them.
  std::uint64_t rejected_inputs = 0;

  // Lisp
  std::unique_ptr<PendingLisp> pending_lisp;
  bool lisp_running = false;
  std::uint64_t lisp_document = 0;
  LispUndo lisp_undo;
  std::array<std::uint64_t, 3> lisp_limits{5000000, 2147483648ull, 500000000};

  // Settings
  ProfileSettings profile;
  std::uint8_t menu_bar_visible = 1;
  std::uint8_t tool_bar_visible = 1;
  double view_width_px = 1200.0;
  double view_height_px = 800.0;
  SnapTrackingState snap_tracking;
};

// A session with no documents.
Session new_session();

// Adds a new drawing named "Drawing<n>" (n counts up per session and is never reused), with the
// initial view of its units, cancelling any command in progress. The index of the new, active
// document.
std::size_t start_new_drawing(Session& session, bool metric);

// Adds a drawing that was read or made elsewhere, with its saved view, or one fitted to its
// model-space objects, cancelling any command in progress. The index of the new, active
// document.
std::size_t open_document(Session& session, doc::Drawing drawing, std::string name,
                          std::optional<std::filesystem::path> path);

// A slot for the drawing: drawing and saved drawing one shared value, a new process-unique id,
// model space, empty lists.
DocumentSlot load_into_slot(doc::Drawing drawing, std::string name, std::optional<std::filesystem::path> path);

// The next document id of the process (atomic).
std::uint64_t next_document_id();

// Appends a line to the output. When the list already holds 5000 lines the oldest 1000 go, and
// a line "N earlier lines dropped" (N: all dropped so far) is put first in their place.
void print_line(Session& session, std::string line);
void print_str(Session& session, std::string_view line);

// The active drawing's ANGBASE in radians; 0 when missing, unreadable, not finite or without a
// document.
double session_angbase(const Session& session);

}  // namespace ovik::engine
