#pragma once
// CIRCLE and ARC as automation tools, and the interactive CIRCLE command (centre with radius or
// diameter, three points, two points, or tangent to two objects with a radius).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// {center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3} -> {"handle": ...}.
CommandResult<nlohmann::json> circle_tool(Session& session, const nlohmann::json& args);
// {p1, p2, p3} | {start, center, end} | {center, radius, start, end (degrees)} -> {"handle": ...}.
CommandResult<nlohmann::json> arc_tool(Session& session, const nlohmann::json& args);

// Adds the circle and, once it is in, makes its radius the drawing's CIRCLERAD.
CommandResult<doc::Handle> add_circle_remember_radius(Session& session, geom::Vec2 centre, double radius);

class CircleCommand final : public CommandMachine {
 public:
  enum class Form : std::uint8_t { Center, ThreePoints, TwoPoints };

  std::vector<geom::Vec2> points;  // the centre, or the points picked so far
  bool diameter = false;           // the next distance is a diameter
  Form form = Form::Center;
  // After the Ttr option: the tangent circle command that takes every later input.
  MachinePtr tangent;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

MachinePtr new_circle_command();

}  // namespace ovik::engine
