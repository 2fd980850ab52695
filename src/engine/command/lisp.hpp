#pragma once
// The command line's side of Lisp. This build has no Lisp interpreter: Lisp entered at the
// command line is answered with "Lisp is not available in this build", no Lisp-defined command
// exists, and no evaluation is ever pending. The session keeps the fields the interpreter will
// use (LispState).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command/error.hpp"
#include "engine/session/undo.hpp"

namespace ovik::engine {

struct Session;

inline constexpr std::string_view kLispUnavailable = "Lisp is not available in this build";

// A suspended Lisp evaluation: waiting on a get request (with or without a base point), waiting
// on the command line, or running.
struct PendingLisp {
  enum class State : std::uint8_t { WaitingRequest, WaitingRequestWithBase, WaitingCommandLine, Running };
  State state = State::Running;
  std::uint64_t document = 0;
  std::string name;

  bool waiting_on_request() const noexcept {
    return state == State::WaitingRequest || state == State::WaitingRequestWithBase;
  }
};

// The Lisp state of a session: the fields the interpreter will use.
struct LispState {
  std::unique_ptr<PendingLisp> pending;
  bool running = false;    // a routine runs (its steps go to `undo_history`)
  bool calling = false;    // a Lisp (command) call is running commands
  std::uint64_t document = 0;  // the id of the document the routine started on
  LispUndoHistory undo_history;
  std::array<std::uint64_t, 3> limits{5000000, 2147483648ull, 500000000};
};

// Reports "; error: " and the message as a line and unwinds the pending evaluation.
void lisp_error(Session& session, std::string_view message);

// Runs the pending evaluation until it finishes or waits again.
void lisp_eval_at_command_line(Session& session);

// The Lisp-defined command C:<NAME> of the active document, when one exists and no evaluation
// runs. Its name in upper case.
std::optional<std::string> lisp_command_lookup(const Session& session, std::string_view name);

// The commands defined by loaded Lisp code for the active document, sorted.
std::vector<std::string> lisp_command_names(const Session& session);

}  // namespace ovik::engine
