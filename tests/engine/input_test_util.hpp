#pragma once
// A command that records every input it receives, with a prompt the test sets, for exercising
// prompt input and point entry in a live session.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/command/command.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/prompt.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"

namespace input_test {

using ovik::engine::CommandInput;
using ovik::engine::Prompt;
using ovik::engine::PromptAccepts;
using ovik::engine::Session;

struct Recording {
  std::vector<CommandInput> inputs;
  Prompt prompt{"Specify point", PromptAccepts{.point = true, .enter = true}};
  // Enter ends the command.
  bool done_on_enter = false;
};

class RecordingMachine final : public ovik::engine::CommandMachine {
 public:
  explicit RecordingMachine(std::shared_ptr<Recording> rec) : rec_(std::move(rec)) {}
  std::string machine_name() const override { return "RECORD"; }
  Prompt machine_prompt(const Session&) const override { return rec_->prompt; }
  ovik::engine::StepResult machine_on_input(Session&, CommandInput input) override {
    const bool enter = input.is<CommandInput::Enter>();
    rec_->inputs.push_back(std::move(input));
    if (enter && rec_->done_on_enter) return ovik::engine::Step::Done;
    return ovik::engine::Step::Continue;
  }

 private:
  std::shared_ptr<Recording> rec_;
};

// A session with one new imperial drawing.
inline Session session_with_drawing() {
  Session s = ovik::engine::new_session();
  ovik::engine::start_new_drawing(s, false);
  return s;
}

// Makes a recording command the session's running command.
inline std::shared_ptr<Recording> install_recorder(Session& s, std::string name = "record") {
  auto rec = std::make_shared<Recording>();
  ovik::engine::ActiveCommand cmd;
  cmd.name = std::move(name);
  cmd.machine = std::make_unique<ovik::engine::GuardedMachine>(std::make_unique<RecordingMachine>(rec));
  if (const auto* slot = ovik::engine::active_slot(s)) cmd.drawing_before = slot->drawing;
  s.command->active_command = std::move(cmd);
  return rec;
}

// Types each token at the pending prompt.
inline void type_tokens(Session& s, std::initializer_list<std::string_view> tokens) {
  for (const auto t : tokens) (void)ovik::engine::read_point_input(s, t, true);
}

inline std::vector<ovik::geom::Vec2> points_of(const Recording& rec) {
  std::vector<ovik::geom::Vec2> out;
  for (const auto& in : rec.inputs) {
    if (const auto* p = in.get_if<CommandInput::Point>()) out.push_back(p->point);
  }
  return out;
}

// The active drawing for changing.
inline ovik::doc::Drawing& drawing_of(Session& s) { return ovik::engine::drawing_make_mut(*ovik::engine::active_slot(s)); }

inline bool printed(const Session& s, std::string_view line) {
  for (const auto& l : s.output->lines) {
    if (l == line) return true;
  }
  return false;
}

}  // namespace input_test
