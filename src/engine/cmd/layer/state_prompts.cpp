#include "engine/cmd/layer/state_prompts.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/layer_states.hpp"
#include "doc/names.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/command/registry.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;
using DStep = LayerStateDialog::Step;
using Action = LayerStateDialog::Action;

struct MaskProperty {
  std::string_view keyword;
  std::string_view shown;
  std::uint32_t bit;
};

constexpr std::array<MaskProperty, 10> kMaskProperties{{
    {"On", "On", 1},
    {"Frozen", "Frozen", 2},
    {"Lock", "Lock", 4},
    {"Plot", "Plot", 8},
    {"Newvpfreeze", "Newvpfreeze", 16},
    {"Color", "Color", 32},
    {"lineType", "lineType", 64},
    {"lineWeight", "lineWeight", 128},
    {"TRansparency", "Transparency", 1024},
    {"plotStyle", "plotStyle", 256},
}};

constexpr std::array<std::string_view, 8> kOptionKeywords{"?", "Save", "Restore", "Edit", "Name", "Delete", "Import", "EXport"};

std::optional<std::string> lower_keyword(const CommandInput& input) {
  if (const auto* k = input.get_if<CommandInput::Keyword>()) return base::to_ascii_lower(k->keyword);
  return std::nullopt;
}

void print_mask(Session& session, std::uint32_t mask) {
  print_str(session, "States");
  for (const MaskProperty& p : kMaskProperties) {
    std::string line(p.shown);
    line.resize(std::max<std::size_t>(line.size(), 20), ' ');
    line += (mask & p.bit) ? "Yes" : "No";
    print_line(session, std::move(line));
  }
}

std::string_view action_word(Action a) {
  switch (a) {
    case Action::Restore: return "restore";
    case Action::Edit: return "edit";
    case Action::Rename: return "rename";
    case Action::Delete: return "delete";
  }
  return "restore";
}

CommandError invalid_keyword() { return failed("Invalid option keyword."); }

}  // namespace

CommandResult<json> run_action_by_id(Session& session, std::string_view id, const json& args) {
  const ActionDescriptor* action = find_action(id);
  if (!action) return std::unexpected(unknown_command(id));
  if (!action->handler) return std::unexpected(handler_not_built(action->id));
  return action->handler(session, args);
}

std::string tool_error_text(const CommandError& error) {
  if (const auto* p = error.get_if<CommandError::InvalidParams>()) return p->message;
  return error.to_string();
}

bool run_layer_action(Session& session, std::string_view id, const json& args) {
  CommandResult<json> result = run_action_by_id(session, id, args);
  if (result) return true;
  print_line(session, tool_error_text(result.error()));
  return false;
}

void list_layer_states(Session& session) {
  print_str(session, "Layer state");
  print_line(session, std::string(29, '-'));
  const doc::Drawing* d = active_drawing(session);
  if (!d) return;
  std::vector<const doc::LayerState*> states;
  for (const doc::LayerState& s : d->layer_states) states.push_back(&s);
  std::stable_sort(states.begin(), states.end(), [](const doc::LayerState* a, const doc::LayerState* b) {
    return doc::lower_name(a->name) < doc::lower_name(b->name);
  });
  for (const doc::LayerState* s : states) print_line(session, s->name);
}

bool layer_state_exists(const Session& session, std::string_view name) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return false;
  return std::any_of(d->layer_states.begin(), d->layer_states.end(),
                     [&](const doc::LayerState& s) { return doc::names_equal_ignore_case(s.name, name); });
}

Prompt layer_state_prompt(const LayerStateDialog& dialog) {
  switch (dialog.step) {
    case DStep::ChooseOption:
      return Prompt("Enter an option", PromptAccepts{.enter = true}).with_keywords(kOptionKeywords);
    case DStep::NewName:
    case DStep::RenameTo:
      return Prompt("Enter new layer state name", PromptAccepts{.text = true, .enter = true});
    case DStep::ExistingName:
      return Prompt("Enter name of layer state to " + std::string(action_word(dialog.action)),
                    PromptAccepts{.text = true, .enter = true})
          .with_keywords({"?"});
    case DStep::ChangeStates: {
      std::vector<std::string_view> words;
      for (const MaskProperty& p : kMaskProperties) words.push_back(p.keyword);
      return Prompt("Enter states to change", PromptAccepts{.enter = true}).with_keywords(words);
    }
  }
  return Prompt("Enter an option", PromptAccepts{.enter = true});
}

CommandResult<StateDialogAnswer> layer_state_input(Session& session, LayerStateDialog& dialog,
                                                   const CommandInput& input) {
  const StateDialogAnswer stay = StateDialogAnswer::Stay;
  switch (dialog.step) {
    case DStep::ChooseOption: {
      if (input.is<CommandInput::Enter>()) return StateDialogAnswer::Leave;
      const std::optional<std::string> k = lower_keyword(input);
      if (!k) return std::unexpected(invalid_keyword());
      if (*k == "?") {
        list_layer_states(session);
      } else if (*k == "save") {
        dialog.step = DStep::NewName;
      } else if (*k == "restore" || *k == "edit" || *k == "name" || *k == "delete") {
        dialog.step = DStep::ExistingName;
        dialog.action = *k == "restore" ? Action::Restore
                        : *k == "edit"  ? Action::Edit
                        : *k == "name"  ? Action::Rename
                                        : Action::Delete;
      } else if (*k == "import" || *k == "export") {
        const std::string shown = *k == "import" ? "Import" : "EXport";
        print_line(session, "-LAYER stAte " + shown + " is not available yet.");
      } else {
        return std::unexpected(invalid_keyword());
      }
      return stay;
    }
    case DStep::NewName: {
      const std::optional<std::string> name = typed_text(input);
      if (!name) {
        dialog.step = DStep::ChooseOption;
      } else if (!valid_layer_name(*name)) {
        print_line(session, "\"" + *name + "\" is an invalid layer state name.");
      } else if (layer_state_exists(session, *name)) {
        print_line(session, "Layer state \"" + *name + "\" already exists.");
      } else {
        dialog.mask = session.settings->profile.layerStateMask;
        dialog.name = *name;
        dialog.existing = false;
        dialog.step = DStep::ChangeStates;
        print_mask(session, dialog.mask);
      }
      return stay;
    }
    case DStep::ExistingName: {
      if (lower_keyword(input) == std::optional<std::string>("?")) {
        list_layer_states(session);
        return stay;
      }
      const std::optional<std::string> name = typed_text(input);
      if (!name) {
        dialog.step = DStep::ChooseOption;
        return stay;
      }
      const doc::Drawing* d = active_drawing(session);
      const std::optional<std::size_t> at = d ? doc::find_layer_state(*d, *name) : std::nullopt;
      if (!at) {
        print_str(session, "Unknown layer state name.");
        return stay;
      }
      const std::string stored = d->layer_states[*at].name;
      const std::uint32_t mask = d->layer_states[*at].mask;
      dialog.step = DStep::ChooseOption;
      switch (dialog.action) {
        case Action::Restore: run_layer_action(session, "layerstate.restore", json{{"name", stored}}); break;
        case Action::Delete: run_layer_action(session, "layerstate.delete", json{{"name", stored}}); break;
        case Action::Edit:
          print_mask(session, mask);
          dialog.name = stored;
          dialog.mask = mask;
          dialog.existing = true;
          dialog.step = DStep::ChangeStates;
          break;
        case Action::Rename:
          dialog.name = stored;
          dialog.step = DStep::RenameTo;
          break;
      }
      return stay;
    }
    case DStep::RenameTo: {
      dialog.step = DStep::ChooseOption;
      const std::optional<std::string> to = typed_text(input);
      if (!to) return stay;
      if (layer_state_exists(session, *to)) {
        print_str(session, "Layer state could not be renamed.");
        print_line(session, *to + " already exists.");
      } else if (valid_layer_name(*to)) {
        run_layer_action(session, "layerstate.rename", json{{"from", dialog.name}, {"to", *to}});
      } else {
        // Said as Save says it, rather than ending the rename without a word.
        print_line(session, "\"" + *to + "\" is an invalid layer state name.");
      }
      return stay;
    }
    case DStep::ChangeStates: {
      if (input.is<CommandInput::Enter>()) {
        dialog.step = DStep::ChooseOption;
        if (!dialog.existing) {
          const std::uint32_t mask = dialog.mask & doc::kLayerStateAllBits;
          if (run_layer_action(session, "layerstate.save", json{{"name", dialog.name}, {"mask", mask}}))
            session.settings->profile.layerStateMask = mask;
        } else if (const doc::Drawing* d = active_drawing(session)) {
          const std::optional<std::size_t> at = doc::find_layer_state(*d, dialog.name);
          if (at && d->layer_states[*at].mask != dialog.mask) {
            if (auto dm = active_drawing_mut(session)) (*dm)->layer_states[*at].mask = dialog.mask;
          }
        }
        return stay;
      }
      if (const std::optional<std::string> k = lower_keyword(input)) {
        for (const MaskProperty& p : kMaskProperties) {
          if (base::to_ascii_lower(p.keyword) != *k) continue;
          dialog.mask ^= p.bit;
          print_mask(session, dialog.mask);
          return stay;
        }
      }
      return std::unexpected(invalid_keyword());
    }
  }
  return stay;
}

// A keyword's or a text's text, trimmed; none when empty and for every other input.
std::optional<std::string> typed_text(const CommandInput& input) {
  std::string_view text;
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    text = k->keyword;
  } else if (const auto* t = input.get_if<CommandInput::Text>()) {
    text = t->text;
  } else {
    return std::nullopt;
  }
  const std::string_view trimmed = base::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace ovik::engine
