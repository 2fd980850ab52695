#include "engine/cmd/inquiry/list.hpp"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "engine/cmd/inquiry/drawing_summary.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

// Each line of the text; a carriage return ending a line is dropped, and a final line feed
// gives no empty line.
void list_print_lines(Session& session, std::string_view text) {
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    print_str(session, line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
}

void list_print_objects(Session& session, std::span<const doc::Handle> handles) {
  for (const doc::Handle h : handles) list_print_lines(session, describe_entity(session, h));
}

class ListCommand final : public CommandMachine {
 public:
  std::string machine_name() const override { return "LIST"; }
  Prompt machine_prompt(const Session&) const override { return list_prompt(state_); }
  StepResult machine_start(Session& session) override {
    state_ = take_pickfirst(session);
    if (!state_.done) return Step::Continue;
    list_print_objects(session, state_.selected);
    return Step::Done;
  }
  StepResult machine_on_input(Session& session, CommandInput input) override {
    CommandResult<bool> finished = list_on_input(state_, session, input);
    if (!finished) return std::unexpected(std::move(finished.error()));
    return *finished ? Step::Done : Step::Continue;
  }

 private:
  SelectObjectsState state_;
};

}  // namespace

Prompt list_prompt(const SelectObjectsState& state) { return select_objects_prompt(state); }

CommandResult<bool> list_on_input(SelectObjectsState& state, Session& session, const CommandInput& input) {
  CommandResult<SelectOutcome> outcome = select_objects_step(state, session, input);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  switch (outcome->kind) {
    case SelectOutcome::Kind::Pending: return false;
    case SelectOutcome::Kind::Empty: return true;
    case SelectOutcome::Kind::Selected: list_print_objects(session, outcome->handles); return true;
  }
  return true;
}

MachinePtr new_list_command() { return std::make_unique<ListCommand>(); }

CommandResult<nlohmann::json> list_tool(Session& session, const nlohmann::json& args) {
  std::vector<doc::Handle> selection;
  if (const DocumentSlot* slot = active_slot(session)) selection = slot_visible_selection(*slot);
  CommandResult<std::vector<doc::Handle>> handles = handles_arg(args, selection);
  if (!handles) return std::unexpected(std::move(handles.error()));
  std::string message;
  for (std::size_t i = 0; i < handles->size(); ++i) {
    if (i > 0) message += "\n\n";
    message += describe_entity(session, (*handles)[i]);
  }
  return nlohmann::json{{"message", std::move(message)}};
}

}  // namespace ovik::engine
