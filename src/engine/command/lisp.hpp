#pragma once
// The command line's side of Lisp: the routine in progress, one interpreter per document, the
// run loop, the error report with the user's *ERROR* handler, and the one undo step an
// evaluation leaves. The interpreter itself is the `lisp` library.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "engine/session/undo.hpp"
#include "lisp/eval.hpp"


namespace ovik::engine {

struct Session;

inline constexpr std::string_view kLispUnavailable = "Lisp is not available in this build";
inline constexpr std::uint64_t kLispRoutineStepLimit = 500000000;

// The Lisp evaluation in progress.
struct PendingLisp {
  enum class State : std::uint8_t { WaitingRequest, WaitingRequestWithBase, WaitingCommandLine, Running };
  State state = State::Running;
  std::uint64_t document = 0;
  std::string name;

  lisp::Machine machine;
  std::deque<lisp::Value> answers;  // prepared answers of non-interactive runs
  std::shared_ptr<const doc::Drawing> snapshot_drawing;
  std::vector<doc::Handle> snapshot_selection;
  std::uint64_t total_steps = 0;
  std::uint64_t text_produced = 0;
  std::uint64_t live_cells_at_start = 0;
  bool echo = false;
  bool non_interactive = false;
  bool in_error_handler = false;

  bool waiting_on_request() const noexcept {
    return state == State::WaitingRequest || state == State::WaitingRequestWithBase;
  }
};

// The last outcome of an evaluation: its value, or its error message.
struct LispOutcome {
  std::optional<lisp::Value> value;
  std::string error;
};

// The Lisp state of a session.
struct LispState {
  std::unique_ptr<PendingLisp> pending;
  bool running = false;    // a routine runs (its steps go to `undo_history`)
  bool calling = false;    // a Lisp (command) call is running commands
  bool in_lisp = false;    // a run of the evaluator is in progress
  std::uint64_t document = 0;  // the id of the document the routine started on
  LispUndoHistory undo_history;
  // The list cell limit, the text limit and the total steps of a routine.
  std::array<std::uint64_t, 3> limits{5000000, 2147483648ull, kLispRoutineStepLimit};
  std::map<std::uint64_t, std::unique_ptr<lisp::Interpreter>> interpreters;  // by document id
  lisp::CallbackAccounting accounting;
  std::optional<LispOutcome> last_outcome;
};

// Reads and evaluates Lisp text as one routine named "LISP". A reader error is the failure
// "\t; error: <message>" and nothing runs. The routine's value when it finished, none after
// an error (which has been reported).
CommandResult<std::optional<lisp::Value>> run_lisp_source(Session& session, std::string_view source, bool echo,
                                                          bool non_interactive);

// Reports an error of the pending routine (or runs its *ERROR* handler) and ends it.
void lisp_error(Session& session, std::string_view message);
void lisp_error(Session& session, lisp::LispError error);

// Runs the pending evaluation until it finishes.
void lisp_eval_at_command_line(Session& session);

// The session a builtin runs in, for the builtins that reach the drawing.
Session* lisp_session(lisp::LispContext& context);

// The Lisp-defined command C:<NAME> of the active document, when one exists and no evaluation
// runs. Its name in upper case.
std::optional<std::string> lisp_command_lookup(const Session& session, std::string_view name);

// The commands defined by loaded Lisp code for the active document, sorted.
std::vector<std::string> lisp_command_names(const Session& session);

// Drops the interpreters of documents that are no longer open.
void prune_lisp_interpreters(Session& session);

}  // namespace ovik::engine
