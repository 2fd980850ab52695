#include "engine/input.hpp"

#include "base/strings.hpp"
#include "engine/cmdline.hpp"
#include "engine/session.hpp"

namespace ovik::engine {

std::optional<Prompt> pending_prompt(const Session& session) {
  if (!session.active_command || !session.active_command->machine) return std::nullopt;
  return session.active_command->machine->machine_prompt(session);
}

CommandResult<void> parse_input(Session& session, CommandInput input) {
  ++session.input_counter;
  if (!session.active_command) {
    if (input.is<CommandInput::Enter>() && session.last_command) {
      const std::string last = *session.last_command;
      return execute_command(session, last, session.script_running || session.lisp_calling);
    }
    return {};
  }
  return feed_active_command(session, std::move(input));
}

CommandResult<void> read_point_input(Session& session, std::string_view token, bool lisp_allowed) {
  const std::optional<Prompt> prompt = pending_prompt(session);
  if (!prompt) return {};
  const std::string_view trimmed = base::trim(token);
  if (trimmed.empty()) return parse_input(session, CommandInput::enter());
  if (trimmed.starts_with('\'')) {
    return execute_command(session, trimmed, session.script_running || session.lisp_calling);
  }
  std::optional<std::string> keyword = match_keyword_input(*prompt, trimmed);
  if (!keyword && trimmed.starts_with('_')) keyword = match_keyword_input(*prompt, trimmed.substr(1));
  if (keyword) return parse_input(session, CommandInput::keyword(std::move(*keyword)));
  return parse_input(session, CommandInput::text(std::string(trimmed)));
}

std::optional<std::string> greek_keys_to_latin(std::string_view) { return std::nullopt; }

std::optional<std::string> normalize_greek_command(std::string_view) { return std::nullopt; }

}  // namespace ovik::engine
