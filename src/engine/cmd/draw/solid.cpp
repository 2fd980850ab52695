#include "engine/cmd/draw/solid.hpp"

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "doc/kinds/surface.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"

namespace ovik::engine {

namespace {

doc::EntityKind solid_kind(geom::Vec2 a, geom::Vec2 b, geom::Vec2 c, geom::Vec2 d) {
  doc::Solid s;
  s.corners = {geom::Vec3{a.x, a.y, 0.0}, geom::Vec3{b.x, b.y, 0.0}, geom::Vec3{c.x, c.y, 0.0},
               geom::Vec3{d.x, d.y, 0.0}};
  return doc::make_kind(std::move(s));
}

// Adds the solid and keeps its last two corners pending for the next; a failed add keeps the
// pending corners as they were.
StepResult make_solid_and_shift(SolidMachine& m, Session& session, geom::Vec2 fourth) {
  const geom::Vec2 third = m.corners[2];
  CommandResult<doc::Handle> h = session_add_entity(session, solid_kind(m.corners[0], m.corners[1], third, fourth));
  if (!h) return std::unexpected(std::move(h.error()));
  m.corners = {third, fourth};
  return Step::Continue;
}

}  // namespace

std::string SolidMachine::machine_name() const { return "SOLID"; }

Prompt SolidMachine::machine_prompt(const Session&) const {
  static constexpr std::string_view kMessages[] = {"Specify first point", "Specify second point",
                                                   "Specify third point", "Specify fourth point or"};
  Prompt prompt(kMessages[std::min<std::size_t>(corners.size(), 3)], PromptAccepts{.point = true, .enter = true});
  if (corners.size() >= 3) prompt = std::move(prompt).with_default("exit");
  if (!corners.empty()) prompt.base_point = corners.back();
  return prompt;
}

StepResult SolidMachine::machine_on_input(Session& session, CommandInput input) {
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (corners.size() < 3) {
      corners.push_back(p->point);
      return Step::Continue;
    }
    return make_solid_and_shift(*this, session, p->point);
  }
  if (input.is<CommandInput::Enter>()) {
    if (corners.size() < 3) return Step::Done;
    return make_solid_and_shift(*this, session, corners[2]);
  }
  return Step::Continue;
}

std::vector<TransientItem> SolidMachine::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (corners.size() == 2) return {solid_kind(corners[0], corners[1], cursor, cursor)};
  if (corners.size() == 3) return {solid_kind(corners[0], corners[1], corners[2], cursor)};
  return {};
}

MachinePtr new_solid_command() { return std::make_unique<SolidMachine>(); }

CommandResult<nlohmann::json> solid_tool(Session& session, const nlohmann::json& args) {
  const auto points = points_arg(args, "points", typed_point_reader(session));
  if (!points) return std::unexpected(invalid_params("solid", "`points` is required"));
  const std::vector<geom::Vec2>& p = *points;
  if (p.size() < 3) return std::unexpected(invalid_params("solid", "`points` needs at least three points"));
  nlohmann::json handles = nlohmann::json::array();
  for (std::size_t i = 0; i + 2 < p.size(); i += 2) {
    const geom::Vec2 fourth = i + 3 < p.size() ? p[i + 3] : p[i + 2];
    CommandResult<doc::Handle> h = session_add_entity(session, solid_kind(p[i], p[i + 1], p[i + 2], fourth));
    if (!h) return std::unexpected(std::move(h.error()));
    handles.push_back(doc::handle_hex(*h));
  }
  return nlohmann::json{{"handles", std::move(handles)}};
}

}  // namespace ovik::engine
