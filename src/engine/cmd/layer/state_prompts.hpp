#pragma once
// The stAte option of -LAYER: saving, restoring, editing, renaming, deleting and listing the
// drawing's layer states from the command line. The work itself is done by the layer-state
// tools, run through the action registry so that typed and automated use behave alike.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "engine/command/prompt.hpp"

namespace ovik::engine {

struct Session;

// Runs the registered action's handler with the arguments; the unknown-command error when no
// action has that id.
CommandResult<nlohmann::json> run_action_by_id(Session& session, std::string_view id, const nlohmann::json& args);
// What a typed command shows for a tool's error: the message alone for invalid parameters, the
// display text otherwise.
std::string tool_error_text(const CommandError& error);

struct LayerStateDialog {
  enum class Step : std::uint8_t { ChooseOption, NewName, ExistingName, RenameTo, ChangeStates };
  enum class Action : std::uint8_t { Restore, Edit, Rename, Delete };
  Step step = Step::ChooseOption;
  Action action = Action::Restore;
  std::string name;  // the state being saved or edited, or the stored name being renamed
  std::uint32_t mask = 0;
  bool existing = false;  // ChangeStates edits a saved state rather than preparing a new one
};

// Whether the dialogue keeps the input (Stay) or hands it back to -LAYER's options (Leave).
enum class StateDialogAnswer : std::uint8_t { Stay, Leave };

Prompt layer_state_prompt(const LayerStateDialog& dialog);
CommandResult<StateDialogAnswer> layer_state_input(Session& session, LayerStateDialog& dialog,
                                                   const CommandInput& input);

// A keyword's or a text's text, trimmed; none when empty and for every other input.
std::optional<std::string> typed_text(const CommandInput& input);

// Runs a layer-state tool; on failure prints one line (tool_error_text) and answers false.
bool run_layer_action(Session& session, std::string_view id, const nlohmann::json& args);
// "Layer state", a rule, then the state names ordered ignoring ASCII case.
void list_layer_states(Session& session);
// Whether the active drawing has a state of that name (ASCII case ignored).
bool layer_state_exists(const Session& session, std::string_view name);

}  // namespace ovik::engine
