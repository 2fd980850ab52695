#pragma once
// DONUT: filled rings as closed, wide, two-vertex polylines, at the command line (reading and
// keeping DONUTID and DONUTOD) and as the `donut` tool.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

class DonutMachine final : public CommandMachine {
 public:
  std::optional<double> inside;   // diameters, fixed for all rings of one run
  std::optional<double> outside;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

MachinePtr new_donut_command();

// The ring: a circle of radius (|inside| + |outside|) / 4 drawn with width ||outside| - |inside|| / 2.
doc::EntityKind donut_ring(geom::Vec2 centre, double inside, double outside);

// {center, inside?, outside?} -> {"handle": ...}.
CommandResult<nlohmann::json> donut_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
