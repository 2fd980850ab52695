#include "engine/cmd/draw/ray.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"

namespace ovik::engine {

namespace {

doc::EntityKind ray_kind(geom::Vec2 base, geom::Vec2 dir) {
  return doc::make_kind(doc::Ray{{base.x, base.y, 0.0}, {dir.x, dir.y, 0.0}});
}

bool is_zero(geom::Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

}  // namespace

geom::Vec2 ray_direction(geom::Vec2 b, geom::Vec2 p) {
  const geom::Vec2 d = p - b;
  const double h = std::hypot(d.x, d.y);
  return h > 1e-9 ? d / h : geom::Vec2{0.0, 0.0};
}

std::string RayMachine::machine_name() const { return "RAY"; }

Prompt RayMachine::machine_prompt(const Session&) const {
  const PromptAccepts accepts{.point = true, .enter = true};
  if (!base) return Prompt("Specify start point", accepts);
  Prompt prompt("Specify through point", accepts);
  prompt.base_point = base;
  return prompt;
}

StepResult RayMachine::machine_on_input(Session& session, CommandInput input) {
  if (input.is<CommandInput::Enter>()) return Step::Done;
  const auto* p = input.get_if<CommandInput::Point>();
  if (!p) return Step::Continue;
  if (!base) {
    base = p->point;
    return Step::Continue;
  }
  const geom::Vec2 dir = ray_direction(*base, p->point);
  if (is_zero(dir)) return Step::Continue;
  CommandResult<doc::Handle> h = session_add_entity(session, ray_kind(*base, dir));
  if (!h) return std::unexpected(std::move(h.error()));
  return Step::Continue;
}

std::vector<TransientItem> RayMachine::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (!base || !(cursor.distance(*base) > 1e-12)) return {};
  return {ray_kind(*base, ray_direction(*base, cursor))};
}

MachinePtr new_ray_command() { return std::make_unique<RayMachine>(); }

CommandResult<nlohmann::json> ray_tool(Session& session, const nlohmann::json& args) {
  const PointTextReader reader = typed_point_reader(session);
  CommandResult<geom::Vec2> base = point_arg("ray", args, "base", reader);
  if (!base) return std::unexpected(std::move(base.error()));
  CommandResult<geom::Vec2> through = point_arg("ray", args, "through", reader);
  if (!through) return std::unexpected(std::move(through.error()));
  const geom::Vec2 dir = ray_direction(*base, *through);
  if (is_zero(dir)) return std::unexpected(invalid_params("ray", "through point equals base"));
  CommandResult<doc::Handle> h = session_add_entity(session, ray_kind(*base, dir));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace ovik::engine
