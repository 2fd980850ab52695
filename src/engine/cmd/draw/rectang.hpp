#pragma once
// RECTANG: rectangles as closed 2D polylines from two corners or a centre and a corner, with
// fillet or chamfer corners, line width, elevation, thickness and rotation, or from an area or
// fixed dimensions; at the command line and as the `rectang` tool. The corner cuts, width,
// elevation, thickness and rotation carry over to the next RECTANG of the session.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/handle.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "engine/command/state.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) walked in that order. A fillet (f > 0)
// wins over a chamfer (c1 > 0 and c2 > 0); with a cut that fits, each corner becomes two
// vertices (c1 on the side arriving at the corner, c2 on the side leaving it; a fillet's arc
// from the first); a cut that does not fit doubles every corner; without a cut, four vertices.
std::vector<geom::BulgeVertex> rectangle_outline(double x0, double y0, double x1, double y1, double f, double c1,
                                                 double c2);
// The outline of (0, 0)-(length, width) rotated by `rotation` and moved to `origin`, as a closed
// polyline with the line width (when above 0) and the elevation.
doc::LwPolyline rectangle_polyline(geom::Vec2 origin, double length, double width, double rotation, double f,
                                   double c1, double c2, double line_width, double elevation);
// (length, width) of a rectangle of the area with one side given, the cut corners' area added
// when the cut fits.
std::pair<double, double> dims_from_area(double area, double side, bool side_is_width, double f, double c1,
                                         double c2);
// Replaces the thickness of the object in whichever space holds it; "no such entity" otherwise.
doc::StoreResult<void> set_entity_thickness(doc::Drawing& drawing, doc::Handle handle, double thickness);

class RectangCommand final : public CommandMachine {
 public:
  // The main prompt, or one of the numbered questions (see the prompt table in rectang.cpp).
  enum class Ask : std::uint8_t {
    Main,
    Chamfer1,
    Chamfer2,
    Fillet,
    Width,
    Elevation,
    Thickness,
    Area,
    AreaBasis,
    AreaLength,
    AreaWidth,
    DimLength,
    DimWidth,
    Rotation,
    PickFirst,
    PickSecond,
  };

  std::optional<geom::Vec2> first;                  // the first corner, or the centre
  std::optional<std::pair<double, double>> dims;    // (length, width), both absolute
  Ask ask = Ask::Main;
  std::optional<geom::Vec2> pick_point;             // the first point of Pick points
  RectangSettings values;                           // working copies of the session's settings
  double area = 0.0;
  bool centre_mode = false;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  StepResult machine_start(Session& session) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;

 private:
  StepResult create(Session& session, double a, double b);
  std::optional<std::pair<double, double>> size_to(geom::Vec2 point) const;
  geom::Vec2 origin_for(double a, double b) const;
};

MachinePtr new_rectang_command();

// The `rectang` tool (see the schema in the draw catalogue): one closed polyline, its handle.
CommandResult<nlohmann::json> rectang_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
