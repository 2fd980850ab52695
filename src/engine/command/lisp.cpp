#include "engine/command/lisp.hpp"

#include <fmt/core.h>

#include <exception>

#include "base/numeric.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"
#include "lisp/print.hpp"
#include "lisp/read.hpp"

namespace ovik::engine {

namespace {

// Lisp output goes to the session's lines.
class SessionHost final : public lisp::LispHost {
 public:
  explicit SessionHost(Session& session) : session_(session) {}
  void print_line(std::string line) override { engine::print_line(session_, std::move(line)); }
  std::uint64_t output_line_count() const override {
    return session_.output->lines.size() + session_.output->dropped;
  }
  Session& session() { return session_; }

 private:
  Session& session_;
};

lisp::Interpreter& interpreter_for(Session& session, std::uint64_t document) {
  std::unique_ptr<lisp::Interpreter>& slot = session.lisp->interpreters[document];
  if (!slot) slot = std::make_unique<lisp::Interpreter>();
  return *slot;
}

// Moves complete lines of pending output into the session's lines; with `all`, the unfinished
// rest too.
void flush_lisp_output(Session& session, lisp::LispOutputState& out, bool all) {
  SessionHost host(session);
  std::string_view text = out.pending;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) break;
    std::string_view line = text.substr(start, nl - start);
    while (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) {
      host.print_line(std::string(line));
    } else if (out.printed && host.output_line_count() == out.mark) {
      host.print_line(std::string());
    }
    out.printed = true;
    out.mark = host.output_line_count();
    start = nl + 1;
  }
  std::string rest(text.substr(start));
  if (all && !rest.empty()) {
    host.print_line(std::move(rest));
    out.printed = true;
    out.mark = host.output_line_count();
    rest.clear();
  }
  out.pending = std::move(rest);
}

bool document_open(Session& session, std::uint64_t id) { return id == 0 || find_document(session, id) != nullptr; }

void finish_lisp_routine(Session& session, LispOutcome outcome) {
  std::unique_ptr<PendingLisp> routine = std::move(session.lisp->pending);
  if (!routine) return;
  if (document_open(session, routine->document)) {
    flush_lisp_output(session, interpreter_for(session, routine->document).output, true);
  }
  if (outcome.value && routine->echo) {
    const lisp::Value& v = *outcome.value;
    if (!(v.tag() == lisp::Tag::Sym && v.text().empty())) print_line(session, lisp::print_lisp_value_capped(v, true));
  }
  // One undo step under the routine's name when the drawing changed, also after an error.
  end_lisp_undo_history(session, routine->name);
  session.lisp->last_outcome = std::move(outcome);
}

// Puts the drawing and selection back as they were when the routine started.
void restore_snapshot(Session& session, const PendingLisp& routine) {
  DocumentSlot* slot = find_document(session, routine.document);
  if (!slot || !routine.snapshot_drawing) return;
  slot->drawing = routine.snapshot_drawing;
  slot->selection = routine.snapshot_selection;
  ++slot->change_counter;
}

}  // namespace

Session* lisp_session(lisp::LispContext& context) {
  auto* host = dynamic_cast<SessionHost*>(context.host);
  return host ? &host->session() : nullptr;
}

void lisp_eval_at_command_line(Session& session) {
  for (;;) {
    PendingLisp* routine = session.lisp->pending.get();
    if (!routine) return;
    const DocumentSlot* slot = active_slot(session);
    if (!slot || slot->id != routine->document) {
      lisp_error(session, lisp::LispError{"Function cancelled", 1});
      return;
    }
    lisp::Interpreter& interp = interpreter_for(session, routine->document);
    lisp::set_text_budget(routine->text_produced, session.lisp->limits[1]);
    lisp::set_list_cell_limit(std::max(session.lisp->limits[0], routine->live_cells_at_start));

    SessionHost host(session);
    lisp::LispContext ctx{interp, &host, session.lisp->accounting, 0};
    lisp::EvalOutcome out;
    std::uint64_t steps = 0;
    session.lisp->in_lisp = true;
    try {
      out = lisp::lisp_eval_line(routine->machine, ctx, lisp::kRunSteps, steps);
    } catch (const std::exception& e) {
      out = lisp::EvalOutcome{.kind = lisp::EvalOutcome::Kind::Failed,
                              .error = lisp::LispError{fmt::format("internal error: {}", e.what()), 1}};
    } catch (...) {
      out = lisp::EvalOutcome{.kind = lisp::EvalOutcome::Kind::Failed,
                              .error = lisp::LispError{"internal error: unknown exception", 1}};
    }
    session.lisp->in_lisp = false;
    routine = session.lisp->pending.get();
    if (!routine) return;
    if (out.kind == lisp::EvalOutcome::Kind::Failed && out.error.message.starts_with("internal error: ")) {
      // The machine may be half-way through a step: drop it and put the drawing back.
      try {
        lisp::unwind_all(routine->machine, interp);
      } catch (...) {
        routine->machine = lisp::Machine();
      }
      restore_snapshot(session, *routine);
      routine->in_error_handler = true;
    }
    routine->text_produced = lisp::text_produced();
    flush_lisp_output(session, interp.output, false);
    routine->total_steps = base::saturating_add(routine->total_steps, steps);

    switch (out.kind) {
      case lisp::EvalOutcome::Kind::Finished:
        finish_lisp_routine(session, LispOutcome{std::move(out.value), {}});
        return;
      case lisp::EvalOutcome::Kind::Failed:
        lisp_error(session, std::move(out.error));
        return;
      case lisp::EvalOutcome::Kind::Paused:
        // A headless session has nobody to resume a paused routine later: it goes on at once,
        // up to the routine's step total, unless it is asked to stop.
        if (interrupt_requested(session)) {
          lisp_error(session, lisp::LispError{"Function cancelled", 1});
          return;
        }
        if (routine->total_steps > session.lisp->limits[2]) {
          lisp_error(session, lisp::LispError{fmt::format("routine stopped after {} steps", session.lisp->limits[2]), 1});
          return;
        }
        continue;
    }
  }
}

void lisp_error(Session& session, std::string_view message) { lisp_error(session, lisp::LispError{std::string(message), 1}); }

void lisp_error(Session& session, lisp::LispError error) {
  PendingLisp* routine = session.lisp->pending.get();
  if (!routine) return;
  if (session.command->active_command) {
    std::unique_ptr<PendingLisp> keep = std::move(session.lisp->pending);
    cancel_command(session);
    session.lisp->pending = std::move(keep);
    routine = session.lisp->pending.get();
  }
  lisp::Interpreter& interp = interpreter_for(session, routine->document);
  const lisp::Value handler = interp.lookup("*ERROR*");
  const bool callable = handler.tag() == lisp::Tag::Subr || handler.tag() == lisp::Tag::Usubr;
  if (callable && !routine->in_error_handler && document_open(session, routine->document)) {
    routine->in_error_handler = true;
    routine->echo = false;
    routine->state = PendingLisp::State::Running;
    // The stopped program's frames go first, restoring their bindings, so the handler's value
    // never returns into them.
    lisp::unwind_all(routine->machine, interp);
    const lisp::Value message = lisp::make_string(error.message);
    routine->machine = lisp::Machine::for_apply(handler, std::span<const lisp::Value>(&message, 1));
    lisp_eval_at_command_line(session);
    if (session.lisp->last_outcome && session.lisp->last_outcome->value) {
      session.lisp->last_outcome = LispOutcome{std::nullopt, error.message};
    }
    return;
  }
  if (document_open(session, routine->document)) {
    flush_lisp_output(session, interp.output, true);
  }
  lisp::unwind_all(routine->machine, interp);
  print_line(session, fmt::format("\t; error: {}", error.message));
  finish_lisp_routine(session, LispOutcome{std::nullopt, error.message});
}

CommandResult<std::optional<lisp::Value>> run_lisp_source(Session& session, std::string_view source, bool echo,
                                                          bool non_interactive) {
  lisp::LispResult<std::vector<lisp::Value>> forms = lisp::read_all_lisp(source);
  if (!forms) return std::unexpected(failed(fmt::format("\t; error: {}", forms.error().message)));
  if (session.lisp->running || session.lisp->pending) {
    return std::unexpected(failed("a LISP routine is already running"));
  }
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());

  prune_lisp_interpreters(session);
  auto routine = std::make_unique<PendingLisp>();
  routine->document = slot->id;
  routine->name = "LISP";
  routine->machine = lisp::Machine::for_forms(*forms);
  routine->snapshot_drawing = slot->drawing;
  routine->snapshot_selection = slot->selection;
  routine->live_cells_at_start = lisp::live_cells();
  routine->echo = echo;
  routine->non_interactive = non_interactive;
  session.lisp->last_outcome.reset();
  begin_lisp_undo_history(session);
  session.lisp->pending = std::move(routine);
  lisp_eval_at_command_line(session);
  if (session.lisp->pending) lisp_error(session, "Function cancelled");
  std::optional<LispOutcome> outcome = std::exchange(session.lisp->last_outcome, std::nullopt);
  if (outcome && outcome->value) return std::optional<lisp::Value>(std::move(*outcome->value));
  return std::optional<lisp::Value>();
}

std::optional<std::string> lisp_command_lookup(const Session&, std::string_view) { return std::nullopt; }

std::vector<std::string> lisp_command_names(const Session&) { return {}; }

void prune_lisp_interpreters(Session& session) {
  auto& map = session.lisp->interpreters;
  for (auto it = map.begin(); it != map.end();) {
    if (it->first != 0 && !find_document(session, it->first)) {
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ovik::engine
