#include "engine/cmd/draw/donut.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"

namespace ovik::engine {

namespace {

constexpr double kDonutInsideDefault = 0.5;
constexpr double kDonutOutsideDefault = 1.0;

double donut_setting(const Session& session, bool outside) {
  return outside ? draw_setting_real(session, "DONUTOD", kDonutOutsideDefault)
                 : draw_setting_real(session, "DONUTID", kDonutInsideDefault);
}

}  // namespace

doc::EntityKind donut_ring(geom::Vec2 centre, double inside, double outside) {
  // Each diameter is divided first so that huge diameters do not overflow.
  const double r = std::fabs(inside) / 4.0 + std::fabs(outside) / 4.0;
  doc::LwPolyline pl;
  pl.vertices = {geom::BulgeVertex{{centre.x - r, centre.y}, 1.0}, geom::BulgeVertex{{centre.x + r, centre.y}, 1.0}};
  pl.const_width = std::fabs(std::fabs(outside) / 2.0 - std::fabs(inside) / 2.0);
  pl.elevation = 0.0;
  pl.closed = true;
  pl.plinegen = false;
  return doc::make_kind(std::move(pl));
}

std::string DonutMachine::machine_name() const { return "DONUT"; }

Prompt DonutMachine::machine_prompt(const Session& session) const {
  const PromptAccepts number{.number = true, .enter = true};
  if (!inside) {
    return Prompt("Specify inside diameter of donut", number)
        .with_default_string(four_decimals(donut_setting(session, false)));
  }
  if (!outside) {
    return Prompt("Specify outside diameter of donut", number)
        .with_default_string(four_decimals(donut_setting(session, true)));
  }
  return Prompt("Specify center of donut", PromptAccepts{.point = true, .enter = true});
}

StepResult DonutMachine::machine_on_input(Session& session, CommandInput input) {
  if (!inside || !outside) {
    std::optional<double>& diameter = inside ? outside : inside;
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      const auto value = parse_distance(t->text);
      if (!value) return std::unexpected(failed("Requires a distance."));
      diameter = std::fabs(*value);
    } else if (input.is<CommandInput::Enter>()) {
      diameter = donut_setting(session, inside.has_value());
    }
    return Step::Continue;
  }
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    CommandResult<doc::Handle> h = session_add_entity(session, donut_ring(p->point, *inside, *outside));
    if (!h) return std::unexpected(std::move(h.error()));
    CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
    if (!drawing) return std::unexpected(std::move(drawing.error()));
    doc::set_header_real((*drawing)->header, "DONUTID", *inside);
    doc::set_header_real((*drawing)->header, "DONUTOD", *outside);
    return Step::Continue;
  }
  if (input.is<CommandInput::Enter>()) return Step::Done;
  return Step::Continue;
}

std::vector<TransientItem> DonutMachine::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (!inside || !outside) return {};
  return {donut_ring(cursor, *inside, *outside)};
}

MachinePtr new_donut_command() { return std::make_unique<DonutMachine>(); }

CommandResult<nlohmann::json> donut_tool(Session& session, const nlohmann::json& args) {
  CommandResult<geom::Vec2> centre = point_arg("donut", args, "center", typed_point_reader(session));
  if (!centre) return std::unexpected(std::move(centre.error()));
  CommandResult<std::optional<double>> inside = positive_number_arg("donut", args, "inside", true);
  if (!inside) return std::unexpected(std::move(inside.error()));
  CommandResult<std::optional<double>> outside = positive_number_arg("donut", args, "outside", false);
  if (!outside) return std::unexpected(std::move(outside.error()));
  const double in = inside->value_or(kDonutInsideDefault);
  const double out = outside->value_or(kDonutOutsideDefault);
  if (in > out) return std::unexpected(invalid_params("donut", "`inside` must not be larger than `outside`"));
  CommandResult<doc::Handle> h = session_add_entity(session, donut_ring(*centre, in, out));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace ovik::engine
