#pragma once
// The session: the engine's whole state for one user. It holds the open documents and the
// active one, the interactive command in progress (and the one a transparent command
// interrupted), the profile settings and the lines commands print. Every drawing sub-command of
// the command-line program and the automation server's headless back-end create one; sessions
// share nothing but a few process-wide settings. A session is used from one thread only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

// The state records of the modules, each defined in its module's header, so that a change to
// one module's state rebuilds only the code that reads it.
struct DocumentSlot;         // engine/session/document.hpp
struct OutputState;          // engine/session/output.hpp
struct SessionSettings;      // engine/session/profile.hpp
struct CommandState;         // engine/command/state.hpp
struct LispState;            // engine/command/lisp.hpp
struct PointEntryState;      // engine/input/point_state.hpp
struct SelectionEntryState;  // engine/input/selection_state.hpp

// A session's state record: always present, on the heap so that session.hpp needs only its
// name. A moved-from record holds a fresh value.
template <class T>
class StateRecord {
 public:
  StateRecord() : value_(std::make_unique<T>()) {}
  StateRecord(StateRecord&& other) : value_(std::exchange(other.value_, std::make_unique<T>())) {}
  StateRecord& operator=(StateRecord&& other) {
    if (this != &other) value_ = std::exchange(other.value_, std::make_unique<T>());
    return *this;
  }
  StateRecord(const StateRecord&) = delete;
  StateRecord& operator=(const StateRecord&) = delete;
  ~StateRecord() = default;

  T* operator->() noexcept { return value_.get(); }
  const T* operator->() const noexcept { return value_.get(); }
  T& operator*() noexcept { return *value_; }
  const T& operator*() const noexcept { return *value_; }

 private:
  std::unique_ptr<T> value_;
};

struct Session {
  Session();
  Session(Session&&);
  Session& operator=(Session&&);
  ~Session();

  // Documents
  std::vector<DocumentSlot> documents;
  std::size_t active = 0;  // meaningful only while below documents.size()
  std::uint64_t documents_generation = 0;
  std::uint32_t drawing_counter = 0;

  StateRecord<OutputState> output;
  StateRecord<CommandState> command;
  StateRecord<PointEntryState> point_entry;
  StateRecord<SelectionEntryState> selection_entry;
  StateRecord<LispState> lisp;
  StateRecord<SessionSettings> settings;

  // Set by another thread (the automation server, when its client cancels the call in progress)
  // to stop a long evaluation; the session only reads it. None: nothing can stop it.
  std::shared_ptr<const std::atomic<bool>> interrupt;
};

// Whether the work in progress has been asked to stop.
bool interrupt_requested(const Session& session) noexcept;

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
