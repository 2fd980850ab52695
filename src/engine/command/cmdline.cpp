#include "engine/command/cmdline.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/command_aliases.hpp"
#include "engine/command/gate.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/lisp.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/input.hpp"
#include "engine/input/point_state.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/read.hpp"
#include "forms/parse.hpp"

namespace ovik::engine {

namespace {

bool is_token_blank(char c) noexcept { return c == ' ' || c == '\t'; }

bool quiet_flag(const Session& session) noexcept { return session.lisp->calling || session.command->script_running; }

// A prompt that takes a whole line of text: text, but neither a point nor a number.
bool takes_whole_line(const Prompt& prompt) noexcept {
  return prompt.accepts.text && !prompt.accepts.point && !prompt.accepts.number;
}

std::string_view strip_leading(std::string_view s, std::string_view chars) {
  const std::size_t at = s.find_first_not_of(chars);
  return at == std::string_view::npos ? std::string_view{} : s.substr(at);
}

// Clears script_running on every way out of a script.
struct ScriptRunningScope {
  Session& session;
  explicit ScriptRunningScope(Session& s) : session(s) { session.command->script_running = true; }
  ~ScriptRunningScope() { session.command->script_running = false; }
  ScriptRunningScope(const ScriptRunningScope&) = delete;
  ScriptRunningScope& operator=(const ScriptRunningScope&) = delete;
};

// A Greek-layout word replaced by the alias or Lisp command it spells, else by its Latin form.
std::string resolve_greek_name(const Session& session, std::string_view name) {
  const std::string_view bare_dot = strip_leading(name, "_.");
  if (find_action(resolve_action_name(bare_dot))) return std::string(name);
  const std::string bare = base::to_ascii_lower(strip_leading(name, "-._"));
  if (find_action(resolve_action_name(bare)) || lisp_command_lookup(session, bare)) return std::string(name);
  const std::optional<std::string> converted = normalize_greek_command(strip_leading(name, "-._"));
  if (!converted) return std::string(name);
  auto spells = [&](std::string_view candidate) {
    return normalize_greek_command(candidate) == converted;
  };
  for (const std::string& alias : command_alias_names()) {
    if (spells(alias)) return alias;
  }
  for (const std::string& command : lisp_command_names(session)) {
    if (spells(command)) return command;
  }
  return *converted;
}

// Prints a command's JSON result as the command line shows it: a string as one line, an object's
// "message" string line by line; anything else prints nothing.
void print_action_result(Session& session, const nlohmann::json& result) {
  if (result.is_string()) {
    print_line(session, result.get<std::string>());
    return;
  }
  if (!result.is_object()) return;
  auto it = result.find("message");
  if (it == result.end() || !it->is_string()) return;
  const std::string& message = it->get_ref<const std::string&>();
  for (std::string_view line : base::split(message, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    print_line(session, std::string(line));
  }
}

CommandResult<void> run_json_form(Session& session, std::string_view name, std::string_view args_text) {
  base::Result<nlohmann::json> args = forms::parse_json_text(args_text);
  if (!args) return std::unexpected(invalid_params_string(name, std::move(args.error().message)));
  CommandResult<nlohmann::json> result = execute_action(session, resolve_action_name(name), *args);
  if (!result) return std::unexpected(std::move(result.error()));
  if (!result->is_null()) print_line(session, result->dump());
  return {};
}

}  // namespace

CommandResult<void> submit_line(Session& session, std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (std::optional<Prompt> prompt = pending_prompt(session); prompt && takes_whole_line(*prompt)) {
    return read_point_input(session, line, true);
  }
  if (!session.command->active_command && !base::trim(line).empty()) line = base::trim_start(line);
  return process_line(session, line, false);
}

CommandResult<void> run_script(Session& session, std::string_view script) {
  if (session.command->script_running) {
    return std::unexpected(invalid_params("script", "a script is already running; nested scripts are not supported"));
  }
  ScriptRunningScope running(session);
  if (script.size() > 2 && script.starts_with("\xEF\xBB\xBF")) script.remove_prefix(3);
  while (!script.empty()) {
    const std::size_t lf = script.find('\n');
    std::string_view line = script.substr(0, lf);
    script = lf == std::string_view::npos ? std::string_view{} : script.substr(lf + 1);
    line = base::trim_end(line);
    if (base::trim_start(line).starts_with(';')) continue;
    if (interrupt_requested(session)) return std::unexpected(failed("*Cancel*"));
    CommandResult<void> done = process_line(session, line, true);
    if (!done) return done;
  }
  return {};
}

std::pair<std::string_view, std::optional<std::string_view>> next_token(std::string_view text) {
  const std::size_t bangs = text.find_first_not_of('!');
  if (bangs != std::string_view::npos && text[bangs] == '(') {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (in_string) {
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          in_string = false;
        }
        continue;
      }
      if (c == '"') {
        in_string = true;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) {
          const std::string_view token = text.substr(0, i + 1);
          if (i + 1 == text.size()) return {token, std::nullopt};
          const std::size_t rest = is_token_blank(text[i + 1]) ? i + 2 : i + 1;
          return {token, text.substr(rest)};
        }
      }
    }
    return {text, std::nullopt};
  }
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

CommandResult<void> process_line(Session& session, std::string_view text, bool from_script) {
  std::optional<std::string_view> rest = text;
  bool first = true;
  bool after_lisp = false;
  while (rest) {
    const std::string_view current = *rest;
    const bool previous_lisp = std::exchange(after_lisp, false);
    if (!session.command->active_command) {
      // A typed line ends once the command it started has ended; after a Lisp expression the
      // next one is evaluated too.
      if (!first && !from_script && !previous_lisp) return {};
      const std::string_view t = base::trim(current);
      const std::size_t blank = t.find(' ');
      if (blank != std::string_view::npos && base::trim_start(t.substr(blank + 1)).starts_with('{')) {
        return run_json_form(session, t.substr(0, blank), base::trim(t.substr(blank + 1)));
      }
    } else if (from_script) {
      std::optional<Prompt> prompt = pending_prompt(session);
      if (prompt && takes_whole_line(*prompt) && prompt->keywords.empty()) {
        return read_point_input(session, current, true);
      }
    }

    const auto [token, next] = next_token(current);
    if (session.command->active_command) {
      CommandResult<void> r = read_point_input(session, token, true);
      if (!r) return r;
    } else if (session.lisp->pending && session.lisp->pending->waiting_on_request()) {
      CommandResult<void> r = read_point_input(session, token, true);
      if (!r) return r;
    } else if (const std::string_view trimmed = base::trim(token); !trimmed.empty()) {
      if (trimmed.starts_with('(') || (trimmed.size() > 1 && trimmed.starts_with('!'))) {
        const std::string_view source = trimmed.starts_with('!') ? trimmed.substr(1) : trimmed;
        const auto r = run_lisp_source(session, source, true, false);
        after_lisp = true;
        if (!r) {
          ++session.command->rejected_inputs;
          print_line(session, r.error().to_string());
        }
      } else {
        CommandResult<void> r = execute_command(session, token, quiet_flag(session));
        if (!r) return r;
      }
    } else {
      CommandResult<void> r = parse_input(session, CommandInput::enter());
      if (!r) return r;
    }
    rest = next;
    first = false;
  }
  return {};
}

CommandResult<void> execute_command(Session& session, std::string_view text, bool quiet) {
  session.point_entry->point_entry_hint.reset();
  session.point_entry->picked_object.reset();

  std::string_view trimmed = base::trim(text);
  const bool transparent = trimmed.starts_with('\'');
  if (transparent) trimmed.remove_prefix(1);
  std::string name(trimmed);
  if (greek_keys_to_latin(name)) name = resolve_greek_name(session, name);

  const std::string base_name = base::to_ascii_lower(strip_leading(name, "-._"));
  const std::string id_name = base::to_ascii_lower(strip_leading(name, "_."));
  const ActionDescriptor* action = find_action(id_name);
  // An alias of its own with the leading dash ("-ch" is CHANGE, "ch" PROPERTIES) comes first.
  if (!action && id_name.starts_with('-')) action = find_action(resolve_action_name(id_name));
  if (!action) action = find_action(resolve_action_name(base_name));

  if (!action) {
    if (!transparent) {
      if (std::optional<std::string> lisp_command = lisp_command_lookup(session, base_name)) {
        ++session.command->commands_started;
        if (session.command->active_command) cancel_command(session);
        session.command->last_command = base_name;
        print_line(session, fmt::format("Command: {}", base::to_ascii_upper(base_name)));
        return std::unexpected(failed(kLispUnavailable));
      }
    }
    const bool decorated = name.starts_with('-') || name.starts_with('.') || name.starts_with('_');
    const std::string variable = base::to_ascii_upper(base_name);
    if (!decorated && !variable.empty() && get_sysvar(session, variable).has_value()) {
      CommandResult<void> started = execute_command(session, transparent ? "'setvar" : "setvar", quiet);
      if (!started) return started;
      return parse_input(session, CommandInput::text(variable));
    }
    return std::unexpected(unknown_command(name));
  }

  const std::string id(action->id);
  if (base::Result<void> allowed = authorize_command(id, command_classification()); !allowed) {
    return std::unexpected(not_available(id, allowed.error().message));
  }

  bool transparent_start = false;
  if (transparent && action->transparent && session.command->active_command) {
    if (!action->factory) {
      print_line(session, fmt::format(">>{}", action->title));
      CommandResult<nlohmann::json> result = execute_action(session, id, nlohmann::json());
      if (!result) return std::unexpected(std::move(result.error()));
      return {};
    }
    if (session.command->suspended_command) {
      print_line(session, "A transparent command is already in progress.");
      return {};
    }
    transparent_start = true;
  } else {
    if ((id == "u" || id == "undo") && session.command->active_command) {
      std::optional<Prompt> prompt = pending_prompt(session);
      if (prompt && std::find(prompt->keywords.begin(), prompt->keywords.end(), "Undo") != prompt->keywords.end()) {
        print_line(session, fmt::format("Command: {}", base::to_ascii_upper(id)));
        return parse_input(session, CommandInput::keyword("Undo"));
      }
    }
    if (session.command->active_command) cancel_command(session);
    ++session.command->commands_started;
    session.command->command_quiet = quiet;
  }

  if (action->availability) {
    if (base::Result<void> available = action->availability(session); !available) {
      return std::unexpected(not_available(id, available.error().message));
    }
  }
  if (std::optional<std::string> refused = block_editor_check(session, id)) {
    return std::unexpected(not_available(id, *refused));
  }

  if (transparent_start) {
    print_line(session, fmt::format(">>{}", base::to_ascii_upper(id)));
  } else {
    session.command->last_command = id;
    print_line(session, fmt::format("Command: {}", base::to_ascii_upper(id)));
  }

  if (!action->factory) {
    CommandResult<nlohmann::json> result = execute_action(session, id, nlohmann::json());
    if (!result) return std::unexpected(std::move(result.error()));
    print_action_result(session, *result);
    return {};
  }

  CommandResult<MachinePtr> machine = create_command_machine(id, action->factory, session);
  if (!machine) return std::unexpected(std::move(machine.error()));
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  ActiveCommand command{id, slot->selection, std::move(*machine), slot->drawing};
  if (transparent_start) session.command->suspended_command = std::move(session.command->active_command);
  session.command->active_command = std::move(command);
  session.selection_entry->implied_window_corner.reset();
  return feed_active_command(session, std::nullopt);
}

CommandResult<void> feed_active_command(Session& session, std::optional<CommandInput> input) {
  if (!session.command->active_command) return {};
  std::optional<Prompt> prompt;
  if (input && input->is<CommandInput::Point>()) prompt = pending_prompt(session);
  ActiveCommand command = std::move(*session.command->active_command);
  session.command->active_command.reset();

  const DocumentSlot* slot_before = active_slot(session);
  const std::uint64_t counter_before = slot_before ? slot_before->change_counter : 0;
  const std::uint64_t id_before = slot_before ? slot_before->id : 0;

  StepResult result = Step::Continue;
  try {
    if (!input) {
      session.point_entry->point_modifiers.clear();
      result = command.machine->machine_start(session);
    } else if (input->is<CommandInput::Cancel>()) {
      command.machine->machine_cancel(session);
      result = Step::Cancelled;
    } else {
      if (const auto* p = input->get_if<CommandInput::Point>()) {
        session.point_entry->last_point = p->point;
        if (prompt && prompt->base_point && geom::vec2_distance(*prompt->base_point, p->point) > 1e-12) {
          session.point_entry->last_rubber_band = std::make_pair(*prompt->base_point, p->point);
        }
        clear_tracking_points(session.point_entry->tracking);
      }
      result = command.machine->machine_on_input(session, std::move(*input));
    }
  } catch (...) {
    result = std::unexpected(internal_error(command.name, "panic"));
  }

  DocumentSlot* slot = active_slot(session);
  // A step that counted its own changes (the undo commands count each step they walk) is not
  // counted again.
  const bool counted = slot && slot->id == id_before && slot->change_counter != counter_before;
  if (slot && slot->drawing != command.drawing_before && !counted) ++slot->change_counter;

  if (!result) {
    CommandError error = std::move(result.error());
    if (const auto* internal = error.get_if<CommandError::Internal>()) {
      if (slot && command_records_undo(find_action(command.name))) slot->drawing = command.drawing_before;
      print_line(session, fmt::format("Internal error in {}: {}", internal->command, internal->message));
      resume_suspended_command(session);
      return std::unexpected(std::move(error));
    }
    ++session.command->rejected_inputs;
    print_line(session, error.to_string());
    session.command->active_command = std::move(command);
    return {};
  }

  switch (*result) {
    case Step::Continue:
      session.command->active_command = std::move(command);
      return {};
    case Step::Done: {
      const std::shared_ptr<const doc::Drawing> before = command.drawing_before;
      end_command(session, std::move(command));
      if (!session.command->suspended_command) {
        session.command->last_command_serial = session.command->commands_started;
        const doc::Drawing* now = active_drawing(session);
        session.command->last_command_created = now && before && now->handle_seed != before->handle_seed;
      }
      resume_suspended_command(session);
      return {};
    }
    case Step::Cancelled:
      print_line(session, "*Cancel*");
      end_command(session, std::move(command));
      resume_suspended_command(session);
      return {};
  }
  return {};
}

std::optional<std::string> block_editor_check(const Session& session, std::string_view action_id) {
  static constexpr std::array<std::string_view, 11> kLayoutCommands = {
      "mview",       "mview.polygonal", "layout",        "layout.new", "layout.set", "layout.copy",
      "layout.delete", "layout.rename", "mspace",        "pspace",     "chspace"};
  const DocumentSlot* slot = active_slot(session);
  if (!slot || !slot->block_editing) return std::nullopt;
  if (std::find(kLayoutCommands.begin(), kLayoutCommands.end(), action_id) == kLayoutCommands.end()) {
    return std::nullopt;
  }
  return fmt::format("Not available in the Block Editor (editing \"{}\"); close it first (BCLOSE).",
                     slot->block_editing->block_name);
}

}  // namespace ovik::engine
