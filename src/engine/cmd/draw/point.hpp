#pragma once
// POINT: one point (or points until Enter), at the command line and as the `point` and
// `point.multiple` tools.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

class PointMachine final : public CommandMachine {
 public:
  explicit PointMachine(bool multiple) : multiple(multiple) {}

  bool multiple = false;  // keeps asking until Enter

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_start(Session& session) override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
};

MachinePtr new_point_command();
MachinePtr new_point_multiple_command();

// {at} | {points: [...]} -> {"handles": [...]}.
CommandResult<nlohmann::json> point_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
