#include "engine/cmd/draw/point.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

CommandResult<doc::Handle> add_point_entity(Session& session, geom::Vec2 p) {
  return session_add_entity(session, doc::make_kind(doc::Point{{p.x, p.y, 0.0}}));
}

}  // namespace

std::string PointMachine::machine_name() const { return "POINT"; }

Prompt PointMachine::machine_prompt(const Session&) const {
  return Prompt("Specify a point", PromptAccepts{.point = true, .enter = true});
}

StepResult PointMachine::machine_start(Session& session) {
  const doc::Drawing* drawing = active_drawing(session);
  const std::int64_t pdmode = drawing ? doc::header_int(drawing->header, "PDMODE", 0) : 0;
  const double pdsize = draw_setting_real(session, "PDSIZE", 0.0);
  print_line(session, fmt::format("Current point modes:  PDMODE={}  PDSIZE={}", pdmode, four_decimals(pdsize)));
  return Step::Continue;
}

StepResult PointMachine::machine_on_input(Session& session, CommandInput input) {
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    CommandResult<doc::Handle> h = add_point_entity(session, p->point);
    if (!h) return std::unexpected(std::move(h.error()));
    return multiple ? Step::Continue : Step::Done;
  }
  if (input.is<CommandInput::Enter>()) return Step::Done;
  return Step::Continue;
}

MachinePtr new_point_command() { return std::make_unique<PointMachine>(false); }
MachinePtr new_point_multiple_command() { return std::make_unique<PointMachine>(true); }

CommandResult<nlohmann::json> point_tool(Session& session, const nlohmann::json& args) {
  const PointTextReader reader = typed_point_reader(session);
  std::vector<geom::Vec2> points;
  if (const auto at = opt_point_arg(args, "at", reader)) {
    points.push_back(*at);
  } else if (auto list = points_arg(args, "points", reader)) {
    points = std::move(*list);
  } else {
    return std::unexpected(invalid_params("point", "`at` or `points` is required"));
  }
  nlohmann::json handles = nlohmann::json::array();
  for (const geom::Vec2 p : points) {
    CommandResult<doc::Handle> h = add_point_entity(session, p);
    if (!h) return std::unexpected(std::move(h.error()));
    handles.push_back(doc::handle_hex(*h));
  }
  return nlohmann::json{{"handles", std::move(handles)}};
}

}  // namespace ovik::engine
