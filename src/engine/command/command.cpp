#include "engine/command/command.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_set>

#include "base/strings.hpp"
#include "engine/command/registry.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

// ---------------------------------------------------------------------------------------------
// Defaults of the machine interface

CommandMachine::~CommandMachine() = default;

StepResult CommandMachine::machine_start(Session&) { return Step::Continue; }
void CommandMachine::machine_cancel(Session&) {}
std::vector<TransientItem> CommandMachine::machine_preview(const Session&, geom::Vec2) const { return {}; }
std::vector<TransientItem> CommandMachine::machine_preview_secondary(const Session&, geom::Vec2) const { return {}; }
std::optional<nlohmann::json> CommandMachine::machine_cursor_query(const Session&, geom::Vec2) const {
  return std::nullopt;
}
std::optional<nlohmann::json> CommandMachine::machine_pick_query(const Session&, geom::Vec2, double, bool) const {
  return std::nullopt;
}
std::optional<nlohmann::json> CommandMachine::machine_hover_query(const Session&, geom::Vec2) const {
  return std::nullopt;
}
std::optional<DragPreview> CommandMachine::machine_drag_transform(const Session&, geom::Vec2) const {
  return std::nullopt;
}
std::optional<nlohmann::json> CommandMachine::machine_text_state() const { return std::nullopt; }
std::optional<nlohmann::json> CommandMachine::machine_text_editor() const { return std::nullopt; }
std::optional<nlohmann::json> CommandMachine::machine_view_state() const { return std::nullopt; }
std::optional<nlohmann::json> CommandMachine::machine_insert_state() const { return std::nullopt; }
std::optional<InplaceText> CommandMachine::machine_inplace_text() const { return std::nullopt; }
std::optional<AttributeForm> CommandMachine::machine_attribute_form() const { return std::nullopt; }
std::optional<doc::ArrayParams> CommandMachine::machine_live_array_params() const { return std::nullopt; }
CommandResult<void> CommandMachine::machine_apply_array_params(Session&, const doc::ArrayParams&) {
  return std::unexpected(failed("this command has no live array parameters"));
}
bool CommandMachine::machine_array_switch() { return false; }
bool CommandMachine::machine_array_reset() { return false; }

// ---------------------------------------------------------------------------------------------
// The select-objects step

namespace {

// A selection of a whole drawing holds a million handles: every test of one against another is
// made through a hash set, so that a step costs in proportion to the handles it sees.
std::unordered_set<doc::Handle> handle_set(std::span<const doc::Handle> list) {
  return std::unordered_set<doc::Handle>(list.begin(), list.end());
}

void push_selection_change(SelectObjectsState& state, SelectionChange change) {
  if (state.history.size() >= kSelectionHistoryLimit) state.history.erase(state.history.begin());
  state.history.push_back(std::move(change));
}

void undo_selection_change(SelectObjectsState& state, Session& session) {
  if (state.history.empty()) {
    print_line(session, "Nothing to undo.");
  } else {
    SelectionChange last = std::move(state.history.back());
    state.history.pop_back();
    if (last.was_removal) {
      state.selected.insert(state.selected.end(), last.handles.begin(), last.handles.end());
    } else {
      const std::unordered_set<doc::Handle> added = handle_set(last.handles);
      std::erase_if(state.selected, [&](doc::Handle h) { return added.contains(h); });
    }
  }
  print_line(session, fmt::format("{} total", state.selected.size()));
  set_selection(session, state.selected);
}

}  // namespace

CommandResult<SelectOutcome> select_objects_step(SelectObjectsState& state, Session& session,
                                                 const CommandInput& input) {
  const std::string* word = nullptr;
  if (const auto* k = input.get_if<CommandInput::Keyword>()) word = &k->keyword;
  if (const auto* t = input.get_if<CommandInput::Text>()) word = &t->text;
  if (word) {
    const std::string w = base::to_ascii_lower(base::trim(*word));
    if (w == "a" || w == "add") {
      state.remove_mode = false;
    } else if (w == "r" || w == "remove") {
      state.remove_mode = true;
    } else if (w == "u" || w == "undo") {
      undo_selection_change(state, session);
    } else {
      print_line(session, "*Invalid selection*");
    }
    return SelectOutcome::pending();
  }

  if (const auto* sel = input.get_if<CommandInput::Selection>()) {
    SelectionChange change{{}, state.remove_mode};
    if (state.remove_mode) {
      const std::unordered_set<doc::Handle> removed = handle_set(sel->handles);
      for (doc::Handle h : state.selected) {
        if (removed.contains(h)) change.handles.push_back(h);
      }
      std::erase_if(state.selected, [&](doc::Handle h) { return removed.contains(h); });
    } else {
      std::unordered_set<doc::Handle> have = handle_set(state.selected);
      for (doc::Handle h : sel->handles) {
        if (have.insert(h).second) {
          state.selected.push_back(h);
          change.handles.push_back(h);
        }
      }
    }
    if (!change.handles.empty()) push_selection_change(state, std::move(change));
    if (sel->handles.empty()) {
      print_line(session, "0 found");
    } else {
      print_line(session, fmt::format("{} found, {} total", sel->handles.size(), state.selected.size()));
    }
    set_selection(session, state.selected);
    if (state.single && !state.selected.empty()) {
      state.done = true;
      remember_previous_selection(session, state.selected);
      return SelectOutcome::selected(state.selected);
    }
    return SelectOutcome::pending();
  }

  if (input.is<CommandInput::Enter>()) {
    state.done = true;
    if (state.selected.empty()) return SelectOutcome::empty();
    remember_previous_selection(session, state.selected);
    return SelectOutcome::selected(state.selected);
  }
  return SelectOutcome::pending();
}

Prompt select_objects_prompt(const SelectObjectsState& state) {
  const char* message = state.remove_mode ? "Remove objects" : state.single ? "Select object" : "Select objects";
  return Prompt(message, PromptAccepts{.point = true, .select = true, .enter = true});
}

SelectObjectsState take_pickfirst(Session& session) {
  SelectObjectsState state;
  const DocumentSlot* slot = active_slot(session);
  if (!slot || !session.settings->profile.pickfirst) return state;
  std::vector<doc::Handle> handles = slot_visible_selection(*slot);
  if (handles.empty()) return state;
  remember_previous_selection(session, handles);
  state.selected = std::move(handles);
  state.done = true;
  return state;
}

void remember_previous_selection(Session& session, std::span<const doc::Handle> handles) {
  if (DocumentSlot* slot = active_slot(session)) slot->previous_selection.assign(handles.begin(), handles.end());
}

CommandResult<void> run_action_on_selection(std::string_view action_id, Session& session,
                                            std::span<const doc::Handle> handles) {
  const ActionDescriptor* action = find_action(action_id);
  if (!action) return std::unexpected(unknown_command(action_id));
  if (!action->handler) return std::unexpected(handler_not_built(action->id));
  nlohmann::json list = nlohmann::json::array();
  for (doc::Handle h : handles) list.push_back(doc::handle_hex(h));
  nlohmann::json args = nlohmann::json::object();
  args["handles"] = std::move(list);
  CommandResult<nlohmann::json> result = action->handler(session, args);
  if (!result) return std::unexpected(std::move(result.error()));
  if (result->is_object()) {
    auto it = result->find("message");
    if (it != result->end() && it->is_string()) print_line(session, it->get<std::string>());
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// SelectThenAction

SelectThenAction::SelectThenAction(std::string action_id, std::string command_name,
                                   std::optional<std::string> custom_prompt, bool per_pick)
    : action_id_(std::move(action_id)),
      command_name_(std::move(command_name)),
      custom_prompt_(std::move(custom_prompt)),
      per_pick_(per_pick) {}

std::string SelectThenAction::machine_name() const { return command_name_; }

Prompt SelectThenAction::machine_prompt(const Session&) const {
  if (!custom_prompt_) return select_objects_prompt(select_);
  Prompt prompt = select_objects_prompt(select_);
  if (!(select_.remove_mode && !per_pick_)) prompt.message = *custom_prompt_;
  return prompt;
}

StepResult SelectThenAction::machine_start(Session& session) {
  select_ = take_pickfirst(session);
  if (select_.done) {
    CommandResult<void> ran = run_action_on_selection(action_id_, session, select_.selected);
    if (!ran) return std::unexpected(std::move(ran.error()));
    return Step::Done;
  }
  select_.single = custom_prompt_.has_value() && !per_pick_;
  return Step::Continue;
}

StepResult SelectThenAction::machine_on_input(Session& session, CommandInput input) {
  if (per_pick_) {
    if (const auto* sel = input.get_if<CommandInput::Selection>()) {
      if (sel->handles.empty()) {
        print_line(session, "0 found");
        return Step::Continue;
      }
      CommandResult<void> ran = run_action_on_selection(action_id_, session, sel->handles);
      if (!ran) return std::unexpected(std::move(ran.error()));
      set_selection(session, {});
      return Step::Continue;
    }
    if (input.is<CommandInput::Enter>()) return Step::Done;
    CommandResult<SelectOutcome> outcome = select_objects_step(select_, session, input);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    return Step::Continue;
  }
  CommandResult<SelectOutcome> outcome = select_objects_step(select_, session, input);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  switch (outcome->kind) {
    case SelectOutcome::Kind::Pending:
      return Step::Continue;
    case SelectOutcome::Kind::Empty:
      return Step::Done;
    case SelectOutcome::Kind::Selected: {
      CommandResult<void> ran = run_action_on_selection(action_id_, session, outcome->handles);
      if (!ran) return std::unexpected(std::move(ran.error()));
      set_selection(session, {});
      return Step::Done;
    }
  }
  return Step::Continue;
}

}  // namespace ovik::engine
