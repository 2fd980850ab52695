#pragma once
// Circles tangent to picked objects (CIRCLE's Ttr option, circle.ttr, circle.ttt) and the circle
// tools by diameter, two points and three points (circle.cd, circle.2p, circle.3p).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/tangent.hpp"

namespace ovik::engine {

struct Session;

enum class TangentMode : std::uint8_t {
  Ttr,  // two objects, then a radius
  Ttt,  // three objects
};

// The target of the object with that handle at the point: "no such object" when it has gone,
// Failed "Select a line, circle, arc or polyline segment." for other kinds.
CommandResult<geom::TangentPick> tangent_pick_from_handle(const Session& session, doc::Handle handle,
                                                          geom::Vec2 point);

class TangentCircleCommand final : public CommandMachine {
 public:
  explicit TangentCircleCommand(TangentMode mode) : mode(mode) {}

  std::vector<geom::TangentPick> picks;  // in the order picked
  TangentMode mode;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
};

MachinePtr new_tangent_circle_command(TangentMode mode);

// {center, diameter} | {p1, p2} | {p1, p2, p3} under any of circle.cd, circle.2p, circle.3p;
// sets CIRCLERAD. Errors name the action "circle".
CommandResult<nlohmann::json> circle_points_action(Session& session, const nlohmann::json& args);
// {h1, p1, h2, p2, radius}: sets CIRCLERAD.
CommandResult<nlohmann::json> circle_ttr_action(Session& session, const nlohmann::json& args);
// {h1, p1, h2, p2, h3, p3}.
CommandResult<nlohmann::json> circle_ttt_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
