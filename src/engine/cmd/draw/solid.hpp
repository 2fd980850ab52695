#pragma once
// SOLID: 2D solids from three or four corners, chained into a strip (the last two corners of
// one solid are the first two of the next), at the command line and as the `solid` tool.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

class SolidMachine final : public CommandMachine {
 public:
  std::vector<geom::Vec2> corners;  // pending, 0 to 3

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

MachinePtr new_solid_command();

// {points: [...]} (three or more) -> {"handles": [...]}: solids from windows of four corners
// advancing by two, a last window of three repeating its third corner.
CommandResult<nlohmann::json> solid_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
