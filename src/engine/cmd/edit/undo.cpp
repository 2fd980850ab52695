#include "engine/cmd/edit/undo.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "base/strings.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/prompt.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "engine/session/undo.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kUndoId = "undo";
constexpr std::uint64_t kMostStepsAtOnce = 1000;
constexpr std::string_view kRequiresPositive = "Requires a positive integer.";

enum class UndoMode : std::uint8_t { Count, Mark, Back, Begin, End, Auto, Control };

std::string_view undo_mode_name(UndoMode mode) {
  switch (mode) {
    case UndoMode::Count: return "Count";
    case UndoMode::Mark: return "Mark";
    case UndoMode::Back: return "Back";
    case UndoMode::Begin: return "Begin";
    case UndoMode::End: return "End";
    case UndoMode::Auto: return "Auto";
    case UndoMode::Control: return "Control";
  }
  return "Count";
}

CommandResult<UndoMode> undo_mode_arg(const json& args) {
  const json* v = arg_value(args, "mode");
  if (!v || v->is_null()) return UndoMode::Count;
  if (v->is_string()) {
    const std::string word = base::to_ascii_lower(base::trim(v->get_ref<const std::string&>()));
    static constexpr std::array<std::pair<std::string_view, UndoMode>, 8> kModes{{
        {"count", UndoMode::Count},
        {"mark", UndoMode::Mark},
        {"back", UndoMode::Back},
        {"begin", UndoMode::Begin},
        {"group", UndoMode::Begin},
        {"end", UndoMode::End},
        {"auto", UndoMode::Auto},
        {"control", UndoMode::Control},
    }};
    for (const auto& [name, mode] : kModes) {
      if (word == name) return mode;
    }
  }
  return std::unexpected(invalid_params(kUndoId, "mode: count, mark, back, begin, end, auto or control"));
}

// `count` when it is a non-negative integer, 0 counting as 1 and at most 1000; else 1.
std::uint64_t count_arg(const json& args) {
  const json* v = arg_value(args, "count");
  std::uint64_t n = 1;
  if (v && v->is_number_unsigned()) {
    n = v->get<std::uint64_t>();
  } else if (v && v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    n = static_cast<std::uint64_t>(v->get<std::int64_t>());
  }
  return std::clamp<std::uint64_t>(n, 1, kMostStepsAtOnce);
}

std::string join_labels(const std::vector<std::string>& labels) {
  std::string out;
  for (const std::string& label : labels) {
    if (!out.empty()) out += ", ";
    out += label;
  }
  return out;
}

json undo_status_result(const UndoStack& stack, std::string_view message) {
  return json{{"marks", mark_count(stack)}, {"message", message}, {"undoctl", undoctl_value(stack)}};
}

void cancel_running_command(Session& session) {
  if (session.command->active_command) cancel_command(session);
}

// Undoes while `more` says so and a step is left; the labels in the order undone.
template <class More>
CommandResult<std::vector<std::string>> undo_while(Session& session, More more) {
  std::vector<std::string> labels;
  while (more(labels.size())) {
    CommandResult<std::optional<std::string>> step = undo_one_step(session);
    if (!step) return std::unexpected(std::move(step.error()));
    if (!*step) break;
    labels.push_back(std::move(**step));
  }
  return labels;
}

CommandResult<json> undo_count(Session& session, DocumentSlot& slot, const json& args) {
  if (slot.undo.control == UndoControl::None) {
    return std::unexpected(failed("Undo is turned off (UNDO Control None); UNDO Control All turns it on."));
  }
  const std::uint64_t count = count_arg(args);
  end_group(slot.undo);
  CommandResult<std::vector<std::string>> undone =
      undo_while(session, [&](std::size_t done) { return done < count; });
  if (!undone) return std::unexpected(std::move(undone.error()));
  if (undone->empty()) return json{{"message", "Everything has been undone"}};
  std::string message = join_labels(*undone);
  return json{{"message", std::move(message)}, {"undone", std::move(*undone)}};
}

CommandResult<json> undo_back(Session& session, DocumentSlot& slot, const json& args) {
  const bool confirm = lenient_bool_arg(args, "confirm").value_or(true);
  // Without a mark and without leave to undo everything, nothing changes at all.
  if (!confirm && !has_back_mark(slot.undo)) return undo_status_result(slot.undo, "Nothing undone");
  const std::uint64_t target = take_back_mark(slot.undo).value_or(0);
  const UndoStack& stack = slot.undo;
  CommandResult<std::vector<std::string>> undone =
      undo_while(session, [&](std::size_t) { return stack.undo_list.size() > target; });
  if (!undone) return std::unexpected(std::move(undone.error()));
  std::string message = !undone->empty() ? join_labels(*undone)
                        : target > 0     ? std::string("Back at the mark")
                                         : std::string("Everything has been undone");
  json result = undo_status_result(stack, message);
  result["undone"] = std::move(*undone);
  return result;
}

CommandResult<json> undo_control(DocumentSlot& slot, const json& args) {
  const std::string control = base::to_ascii_lower(base::trim(string_arg(args, "control").value_or("all")));
  UndoStack& stack = slot.undo;
  std::string_view message;
  if (control == "all") {
    stack.control = UndoControl::All;
    message = "UNDO Control All";
  } else if (control == "none") {
    set_undo_control(stack, UndoControl::None);
    message = "UNDO Control None: undo is off";
  } else if (control == "one") {
    set_undo_control(stack, UndoControl::One);
    message = "UNDO Control One: only the last step can be undone";
  } else if (control == "combine") {
    stack.combine = lenient_bool_arg(args, "on").value_or(true);
    message = "UNDO Control Combine set";
  } else if (control == "layer") {
    stack.layer = lenient_bool_arg(args, "on").value_or(true);
    message = "UNDO Control Layer set";
  } else {
    return std::unexpected(invalid_params(kUndoId, "control: all, none, one, combine or layer"));
  }
  return undo_status_result(stack, message);
}

// A handler's result as the interactive commands print it: its message, or the error's text.
void print_outcome(Session& session, const CommandResult<json>& result) {
  if (!result) {
    print_line(session, result.error().to_string());
    return;
  }
  const auto it = result->find("message");
  if (it != result->end() && it->is_string()) print_line(session, it->get<std::string>());
}

// The entry an input stands for: a keyword or typed text as given, Enter the default text;
// none for the inputs the machines ignore (points, selections).
std::optional<std::string> entry_text(const CommandInput& input, const Prompt& prompt) {
  if (const auto* k = input.get_if<CommandInput::Keyword>()) return k->keyword;
  if (const auto* t = input.get_if<CommandInput::Text>()) return t->text;
  if (input.is<CommandInput::Enter>()) return prompt.default_text.value_or(std::string());
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// UNDO

enum class UndoState : std::uint8_t { Main = 0, Auto = 1, Control = 2, Combine = 3, Layer = 4, Back = 5 };

class UndoCommand final : public CommandMachine {
 public:
  std::string machine_name() const override { return "UNDO"; }
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;

 private:
  // With undo turned off the main prompt asks for a control option at once.
  UndoState effective_state(const Session& session) const;
  StepResult run(Session& session, json args);
  StepResult go_to(UndoState state) {
    state_ = state;
    return Step::Continue;
  }
  StepResult on_main(Session& session, const std::optional<std::string>& keyword, std::string_view entry);

  UndoState state_ = UndoState::Main;
};

const UndoStack* active_undo_stack(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  return slot ? &slot->undo : nullptr;
}

UndoState UndoCommand::effective_state(const Session& session) const {
  const UndoStack* stack = active_undo_stack(session);
  if (state_ == UndoState::Main && stack && stack->control == UndoControl::None) return UndoState::Control;
  return state_;
}

std::string_view yes_no(bool yes) { return yes ? "Yes" : "No"; }

Prompt UndoCommand::machine_prompt(const Session& session) const {
  const UndoStack* stack = active_undo_stack(session);
  const PromptAccepts keywords_or_text{.text = true, .enter = true};
  switch (effective_state(session)) {
    case UndoState::Main: {
      Prompt p("Enter the number of operations to undo", PromptAccepts{.number = true, .enter = true});
      if (stack && stack->control == UndoControl::One) {
        p = std::move(p).with_keywords({"Control"});
      } else {
        p = std::move(p).with_keywords({"Auto", "Control", "BEgin", "End", "Mark", "Back"});
      }
      return std::move(p).with_default("1");
    }
    case UndoState::Auto:
      return Prompt("Enter UNDO Auto mode", keywords_or_text)
          .with_keywords({"ON", "OFF"})
          .with_default(!stack || stack->auto_group ? "ON" : "OFF");
    case UndoState::Control:
      return Prompt("Enter an UNDO control option", keywords_or_text)
          .with_keywords({"All", "None", "One", "Combine", "Layer"})
          .with_default("All");
    case UndoState::Combine:
      return Prompt("Combine zooms and pans into one undo step?", keywords_or_text)
          .with_keywords({"Yes", "No"})
          .with_default(yes_no(!stack || stack->combine));
    case UndoState::Layer:
      return Prompt("Combine layer property changes into one undo step?", keywords_or_text)
          .with_keywords({"Yes", "No"})
          .with_default(yes_no(!stack || stack->layer));
    case UndoState::Back:
      return Prompt("No mark: undo everything?", keywords_or_text).with_keywords({"Yes", "No"}).with_default("Yes");
  }
  return Prompt();
}

StepResult UndoCommand::run(Session& session, json args) {
  print_outcome(session, undo_tool(session, args));
  return Step::Done;
}

StepResult UndoCommand::on_main(Session& session, const std::optional<std::string>& keyword, std::string_view entry) {
  if (keyword == "Auto") return go_to(UndoState::Auto);
  if (keyword == "Control") return go_to(UndoState::Control);
  if (keyword == "Back") {
    // Asked only when Back would find no mark to stop at: a mark above an open group's start
    // goes when the group closes, so it does not count.
    const UndoStack* stack = active_undo_stack(session);
    if (stack && has_back_mark(*stack)) return run(session, json{{"mode", "back"}});
    return go_to(UndoState::Back);
  }
  if (keyword) return run(session, json{{"mode", base::to_ascii_lower(*keyword)}});
  const std::optional<std::uint64_t> count = parse_step_count(base::trim(entry));
  if (!count || *count == 0) return std::unexpected(failed(kRequiresPositive));
  return run(session, json{{"count", *count}});
}

StepResult UndoCommand::machine_on_input(Session& session, CommandInput input) {
  if (input.is<CommandInput::Cancel>()) return Step::Cancelled;
  const Prompt prompt = machine_prompt(session);
  const std::optional<std::string> entry = entry_text(input, prompt);
  if (!entry) return Step::Continue;
  const std::optional<std::string> keyword = match_keyword_input(prompt, *entry);
  switch (effective_state(session)) {
    case UndoState::Main:
      return on_main(session, keyword, *entry);
    case UndoState::Auto:
      if (!keyword) return std::unexpected(failed("Enter ON or OFF."));
      return run(session, json{{"mode", "auto"}, {"on", *keyword == "ON"}});
    case UndoState::Control:
      if (keyword == "Combine") return go_to(UndoState::Combine);
      if (keyword == "Layer") return go_to(UndoState::Layer);
      if (!keyword) return std::unexpected(failed("Enter All, None, One, Combine or Layer."));
      return run(session, json{{"mode", "control"}, {"control", base::to_ascii_lower(*keyword)}});
    case UndoState::Combine:
    case UndoState::Layer: {
      if (!keyword) return std::unexpected(failed("Answer Yes or No."));
      const char* control = state_ == UndoState::Combine ? "combine" : "layer";
      return run(session, json{{"mode", "control"}, {"control", control}, {"on", *keyword == "Yes"}});
    }
    case UndoState::Back:
      if (!keyword) return std::unexpected(failed("Answer Yes or No."));
      return run(session, json{{"mode", "back"}, {"confirm", *keyword == "Yes"}});
  }
  return Step::Continue;
}

// ---------------------------------------------------------------------------------------------
// MREDO

class MredoCommand final : public CommandMachine {
 public:
  std::string machine_name() const override { return "MREDO"; }
  Prompt machine_prompt(const Session&) const override {
    return Prompt("Enter number of actions", PromptAccepts{.number = true, .enter = true}).with_keywords({"All", "Last"});
  }
  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<CommandInput::Cancel>()) return Step::Cancelled;
    if (input.is<CommandInput::Enter>()) return Step::Done;
    const Prompt prompt = machine_prompt(session);
    const std::optional<std::string> entry = entry_text(input, prompt);
    if (!entry) return Step::Continue;
    const std::optional<std::string> keyword = match_keyword_input(prompt, *entry);
    json args;
    if (keyword == "All") {
      args = json{{"all", true}};
    } else if (keyword == "Last") {
      args = json{{"count", 1}};
    } else {
      const std::optional<std::uint64_t> count = parse_step_count(base::trim(*entry));
      if (!count || *count == 0) return std::unexpected(failed(kRequiresPositive));
      args = json{{"count", *count}};
    }
    CommandResult<json> result = mredo_tool(session, args);
    if (!result) return std::unexpected(std::move(result.error()));
    print_outcome(session, result);
    return Step::Done;
  }
};

template <MachinePtr (*Make)()>
CommandResult<MachinePtr> make_machine(Session&) {
  return Make();
}

// A row of the history commands: open drawing required, and never the records-undo flag, since
// walking the history is never a step of its own.
ActionDescriptor history_row(std::optional<std::string_view> shortcut, std::string_view id, std::string_view title,
                             std::vector<std::string_view> menu, std::string_view params, MachineFactory factory,
                             ActionHandler handler) {
  ActionDescriptor d;
  d.shortcut = shortcut;
  d.id = id;
  d.title = title;
  d.menu = std::move(menu);
  d.params = params;
  d.factory = std::move(factory);
  d.availability = require_open_drawing;
  d.handler = std::move(handler);
  return d;
}

}  // namespace

std::optional<std::uint64_t> parse_step_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

CommandResult<json> undo_tool(Session& session, const json& args) {
  cancel_running_command(session);
  CommandResult<UndoMode> mode = undo_mode_arg(args);
  if (!mode) return std::unexpected(std::move(mode.error()));
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  UndoStack& stack = slot->undo;
  const bool needs_all =
      *mode == UndoMode::Mark || *mode == UndoMode::Back || *mode == UndoMode::Begin || *mode == UndoMode::End;
  if (needs_all && stack.control != UndoControl::All) {
    return std::unexpected(failed(fmt::format("UNDO {} needs UNDO Control All.", undo_mode_name(*mode))));
  }
  switch (*mode) {
    case UndoMode::Count:
      return undo_count(session, *slot, args);
    case UndoMode::Mark:
      push_mark(stack);
      return undo_status_result(stack, "Mark set");
    case UndoMode::Back:
      return undo_back(session, *slot, args);
    case UndoMode::Begin: {
      const bool was_open = begin_group(stack);
      return undo_status_result(stack, was_open ? "Group ended; new group begun" : "Group begun");
    }
    case UndoMode::End:
      return undo_status_result(stack, end_group(stack) ? "Group ended" : "No group to end");
    case UndoMode::Auto: {
      const std::optional<bool> on = lenient_bool_arg(args, "on");
      if (!on) return std::unexpected(invalid_params(kUndoId, "`on` (true/false) is required for mode auto"));
      stack.auto_group = *on;
      return undo_status_result(stack, fmt::format("UNDO Auto {}", *on ? "on" : "off"));
    }
    case UndoMode::Control:
      return undo_control(*slot, args);
  }
  return undo_count(session, *slot, args);
}

CommandResult<json> u_tool(Session& session, const json&) { return undo_tool(session, json::object()); }

CommandResult<json> redo_tool(Session& session, const json& args) { return redo_steps(session, count_arg(args)); }

CommandResult<json> mredo_tool(Session& session, const json& args) {
  if (!bool_arg(args, "all", false)) return redo_steps(session, count_arg(args));
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  return redo_steps(session, std::max<std::uint64_t>(slot->undo.redo_list.size(), 1));
}

CommandResult<json> redo_steps(Session& session, std::uint64_t count) {
  cancel_running_command(session);
  std::vector<std::string> labels;
  while (labels.size() < count) {
    CommandResult<std::optional<std::string>> step = redo_one_step(session);
    if (!step) return std::unexpected(std::move(step.error()));
    if (!*step) break;
    labels.push_back(std::move(**step));
  }
  std::string message = labels.empty() ? std::string("Nothing to redo") : join_labels(labels);
  return json{{"message", std::move(message)}, {"redone", std::move(labels)}};
}

MachinePtr new_undo_command() { return std::make_unique<UndoCommand>(); }
MachinePtr new_mredo_command() { return std::make_unique<MredoCommand>(); }

std::vector<ActionDescriptor> undo_action_descriptors() {
  return {
      history_row("Cmd+Z", "u", "Undo", {"Edit", "Undo"}, "{}", nullptr, u_tool),
      history_row(std::nullopt, kUndoId, "Undo", {},
                  "{count?: n} | {mode: mark|begin|end} | {mode: back, confirm?: bool (no mark: undo everything; "
                  "default true)} | {mode: auto, on: bool} | {mode: control, control: all|none|one|combine|layer, "
                  "on?: bool (combine/layer)}",
                  make_machine<new_undo_command>, undo_tool),
      history_row("Cmd+Shift+Z", "redo", "Redo", {"Edit", "Redo"}, "{count?: n}", nullptr, redo_tool),
      history_row(std::nullopt, "mredo", "Redo", {}, "{count?: n} | {all: true}", make_machine<new_mredo_command>,
                  mredo_tool),
  };
}

}  // namespace ovik::engine
