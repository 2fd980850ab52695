#pragma once
// RAY: semi-infinite lines from one start point through each further point, at the command
// line and as the `ray` tool.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

class RayMachine final : public CommandMachine {
 public:
  std::optional<geom::Vec2> base;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

MachinePtr new_ray_command();

// The unit direction from b to p; (0, 0) when p lies within 1e-9 of b.
geom::Vec2 ray_direction(geom::Vec2 b, geom::Vec2 p);

// {base, through} -> {"handle": ...}.
CommandResult<nlohmann::json> ray_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
