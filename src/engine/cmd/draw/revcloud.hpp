#pragma once
// REVCLOUD: revision clouds around a rectangle, a polygon, a freehand path or an existing closed
// object, at the command line and as the `revcloud`, `revcloud.polygonal` and
// `revcloud.freehand` tools (one handler). The arc lengths live in the drawing: REVCLOUDARCLEN
// (the minimum, with which the arcs are laid) and OVIK_REVCLOUDMAXARCLEN (the maximum, shown and
// kept as a setting).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

enum class RevcloudMode : std::uint8_t { Rectangular, Polygonal, Freehand };

// The drawing's minimum arc length: REVCLOUDARCLEN when it reads as a finite number, else 15 in
// a metric drawing and 0.5 otherwise; at least 1e-6. 0.5 without a drawing.
double revcloud_min_arc_length(const Session& session);

class RevcloudCommand final : public CommandMachine {
 public:
  enum class Ask : std::uint8_t { None, MinLength, MaxLength, Style };

  std::vector<geom::Vec2> points;
  RevcloudMode mode = RevcloudMode::Rectangular;
  double min_length = 0.5;
  double max_length = 0.5;
  bool calligraphy = false;
  Ask ask = Ask::None;
  bool selecting_object = false;
  // The object chosen and its outline, waiting for the reverse question.
  std::optional<std::pair<doc::Handle, std::vector<geom::Vec2>>> pending;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_start(Session& session) override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;

  // The outline so far with the extra point appended; in Rectangular mode with two points or
  // more, the four corners of the box spanned by the first two.
  std::vector<geom::Vec2> path_points(std::optional<geom::Vec2> extra) const;

 private:
  StepResult finish(Session& session);
  StepResult step_pending(Session& session, const CommandInput& input);
  StepResult step_object(Session& session, const CommandInput& input);
  StepResult step_outline(Session& session, const CommandInput& input);
};

// A command in the mode, with the drawing's arc lengths and no points.
MachinePtr new_revcloud_command(const Session& session, RevcloudMode mode);

// {p1, p2} | {points} | {freehand} | {handle}, arcLength?, style?, reverse? -> {"handle": ...}.
CommandResult<nlohmann::json> revcloud_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
