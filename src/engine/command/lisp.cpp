#include "engine/command/lisp.hpp"

#include <fmt/core.h>

#include "engine/session/session.hpp"

namespace ovik::engine {

void lisp_error(Session& session, std::string_view message) {
  print_line(session, fmt::format("; error: {}", message));
  session.lisp->pending.reset();
  session.lisp->running = false;
}

void lisp_eval_at_command_line(Session& session) {
  // Without an interpreter nothing can be pending; an evaluation that somehow is ends here.
  if (session.lisp->pending) lisp_error(session, kLispUnavailable);
}

std::optional<std::string> lisp_command_lookup(const Session&, std::string_view) { return std::nullopt; }

std::vector<std::string> lisp_command_names(const Session&) { return {}; }

}  // namespace ovik::engine
