#pragma once
// ELLIPSE: ellipses and elliptical arcs from an axis (two endpoints, or the centre and an
// endpoint) and the other half-axis or a rotation about the major axis; in Arc mode then the
// start and end as angles, parameters or an included angle. At the command line and as the
// `ellipse`, `ellipse.axis` and `ellipse.arc` tools.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/ellipse.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// The parameter of the ellipse point seen in the direction `dir` from the centre, in the
// ellipse's own axes, in [0, 2π); 0 for a major axis shorter than 1e-9.
double ellipse_param_toward(geom::Vec2 major, double ratio, geom::Vec2 dir);

class EllipseCommand final : public CommandMachine {
 public:
  EllipseCommand(bool center, bool arc) : center_mode(center), arc_mode(arc) {}

  std::optional<geom::EllipticArc> arc_ellipse;  // the ellipse whose arc ends are asked for
  std::optional<double> start_param;
  std::vector<geom::Vec2> points;  // the first axis: its endpoints, or the centre and an endpoint
  bool center_mode = false;
  bool arc_mode = false;
  bool rotation_mode = false;
  bool parameter_mode = false;
  bool included_mode = false;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;

  // The full ellipse through the point (its distance from the centre is the other half-axis),
  // or with the other axis given by a rotation angle; none when degenerate.
  std::optional<geom::EllipticArc> ellipse_through_point(geom::Vec2 q) const;
  std::optional<geom::EllipticArc> ellipse_by_rotation(double angle) const;

 private:
  StepResult finish(Session& session, const geom::EllipticArc& ellipse);
  StepResult angle_stage(Session& session, const CommandInput& input);
};

MachinePtr new_ellipse_command(bool center, bool arc);

// {center, major, ratio, start?, end? (degrees, stored as parameters)} -> {"handle": ...}.
CommandResult<nlohmann::json> ellipse_action(Session& session, const nlohmann::json& args);
// {p1, p2, distance} | {p1, p2, p3} -> {"handle": ...}.
CommandResult<nlohmann::json> ellipse_axis_action(Session& session, const nlohmann::json& args);
// {center, major, ratio, start, end} | {p1, p2, distance, start, end} (angles in degrees from
// the major axis) -> {"handle": ...}.
CommandResult<nlohmann::json> ellipse_arc_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
