#pragma once
// POLYGON: regular polygons of 3 to 1024 sides as closed polylines, inscribed in or
// circumscribed about a circle, or on an edge; at the command line and as the `polygon` tool.
// The command starts from POLYSIDES and from the session's last inscribed/circumscribed choice,
// and updates both.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// The n vertices (n: the sides limited to 3..1024) about the centre: inscribed, `through` is the
// first vertex; circumscribed, it is the midpoint of the first edge.
std::vector<geom::BulgeVertex> polygon_from_center(geom::Vec2 centre, std::int64_t sides, geom::Vec2 through,
                                                   bool inscribed);
// The n vertices starting with the edge p1 -> p2, turning left (counter-clockwise).
std::vector<geom::BulgeVertex> polygon_from_edge(geom::Vec2 p1, geom::Vec2 p2, std::int64_t sides);

class PolygonCommand final : public CommandMachine {
 public:
  enum class Fit : std::uint8_t { NotChosen, Inscribed, Circumscribed };

  std::optional<std::int64_t> sides;  // 3..1024 once given
  std::optional<geom::Vec2> center;
  std::vector<geom::Vec2> edge_points;
  bool edge_mode = false;
  Fit inscribed = Fit::NotChosen;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

MachinePtr new_polygon_command();

// {sides, center, radius, inscribed?, angle?} | {sides, edge: [[x,y],[x,y]]} -> {"handle": ...}.
CommandResult<nlohmann::json> polygon_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
