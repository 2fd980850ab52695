#include "engine/cmd/draw/tangent_circle.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <span>
#include <cmath>
#include <string_view>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/circle.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/draw/tangent_target.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/session.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kNoTangentKind = "Select a line, circle, arc or polyline segment.";
constexpr std::string_view kNoCircle = "Circle does not exist.";
constexpr std::string_view kRadiusNotPositive = "Value must be positive and nonzero.";
constexpr std::string_view kCirclePointForms = "give {center, diameter}, {p1, p2} or {p1, p2, p3}";
// Half the largest finite double: below it a sum of two coordinates cannot overflow.
constexpr double kHalfMax = 8.988465674311579e307;

std::size_t picks_needed(TangentMode mode) { return mode == TangentMode::Ttr ? 2 : 3; }

doc::EntityKind tangent_circle_kind(const geom::TangentSolution& s) {
  return doc::make_kind(doc::Circle{{s.centre.x, s.centre.y, 0.0}, s.radius});
}

double safe_midpoint(double a, double b) {
  return std::fabs(a) <= kHalfMax && std::fabs(b) <= kHalfMax ? (a + b) * 0.5 : a * 0.5 + b * 0.5;
}

// A handle under `handle_key` (hex text or a whole number) and a point under `point_key`.
CommandResult<std::pair<doc::Handle, geom::Vec2>> handle_point_args(std::string_view action, const json& args,
                                                                     std::string_view handle_key,
                                                                     std::string_view point_key,
                                                                     const PointTextReader& reader) {
  const json* value = arg_value(args, handle_key);
  const auto handle = value ? json_handle(*value) : std::nullopt;
  if (!handle) return std::unexpected(invalid_params_string(action, fmt::format("`{}` is required", handle_key)));
  CommandResult<geom::Vec2> point = point_arg(action, args, point_key, reader);
  if (!point) return std::unexpected(std::move(point.error()));
  return std::pair{*handle, *point};
}

}  // namespace

CommandResult<geom::TangentPick> tangent_pick_from_handle(const Session& session, doc::Handle handle,
                                                          geom::Vec2 point) {
  CommandResult<doc::Entity> entity = entity_by_handle_cloned(session, handle);
  if (!entity) return std::unexpected(std::move(entity.error()));
  const auto target = tangent_target_of(entity->kind, point);
  if (!target) return std::unexpected(failed(kNoTangentKind));
  return geom::TangentPick{*target, point};
}

// ---------------------------------------------------------------------------------------------
// The command

std::string TangentCircleCommand::machine_name() const { return "CIRCLE"; }

Prompt TangentCircleCommand::machine_prompt(const Session& session) const {
  const PromptAccepts point{.point = true, .enter = true};
  if (mode == TangentMode::Ttt) {
    static constexpr std::string_view kMessages[] = {"Specify first point on circle: _tan to",
                                                     "Specify second point on circle: _tan to",
                                                     "Specify third point on circle: _tan to"};
    return Prompt(kMessages[std::min<std::size_t>(picks.size(), 2)], point);
  }
  if (picks.size() == 0) return Prompt("Specify point on object for first tangent of circle", point);
  if (picks.size() == 1) return Prompt("Specify point on object for second tangent of circle", point);
  Prompt prompt("Specify radius of circle", PromptAccepts{.point = true, .number = true, .enter = true});
  const double circlerad = draw_setting_real(session, "CIRCLERAD", 0.0);
  if (circlerad > 0.0) prompt = std::move(prompt).with_default_string(four_decimals(circlerad));
  prompt.base_point = picks[1].pick;
  return prompt;
}

StepResult TangentCircleCommand::machine_on_input(Session& session, CommandInput input) {
  if (picks.size() < picks_needed(mode)) {
    if (input.is<CommandInput::Enter>()) return Step::Cancelled;
    const auto* p = input.get_if<CommandInput::Point>();
    if (!p) return std::unexpected(failed("Select an object."));
    const auto handle = pick_at_cursor(session, p->point);
    if (!handle) return std::unexpected(failed("*Invalid selection*"));
    CommandResult<geom::TangentPick> pick = tangent_pick_from_handle(session, *handle, p->point);
    if (!pick) return std::unexpected(std::move(pick.error()));
    picks.push_back(std::move(*pick));
    if (mode == TangentMode::Ttt && picks.size() == 3) {
      const auto solution = geom::three_tangent_circle(std::span<const geom::TangentPick, 3>(picks.data(), 3));
      if (!solution) {
        // Start again from the first pick.
        picks.clear();
        return std::unexpected(failed(kNoCircle));
      }
      CommandResult<doc::Handle> h = session_add_entity(session, tangent_circle_kind(*solution));
      if (!h) {
        picks.pop_back();
        return std::unexpected(std::move(h.error()));
      }
      return Step::Done;
    }
    return Step::Continue;
  }

  // The radius prompt of Ttr.
  double radius = 0.0;
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    radius = p->point.distance(picks[1].pick);
  } else if (const auto* t = input.get_if<CommandInput::Text>()) {
    const auto value = parse_distance(t->text);
    if (!value) return std::unexpected(failed("Requires numeric distance or second point."));
    radius = *value;
  } else if (input.is<CommandInput::Enter>()) {
    if (!active_drawing(session)) return std::unexpected(no_active_document());
    radius = draw_setting_real(session, "CIRCLERAD", 0.0);
  } else {
    return Step::Continue;
  }
  if (!(radius > 0.0)) return std::unexpected(failed(kRadiusNotPositive));
  const auto solution = geom::tangent_circle_centers(picks[0].target, picks[0].pick, picks[1].target, picks[1].pick,
                                                     radius);
  if (!solution) {
    print_str(session, kNoCircle);
    return Step::Done;
  }
  CommandResult<doc::Handle> h = add_circle_remember_radius(session, solution->centre, solution->radius);
  if (!h) return std::unexpected(std::move(h.error()));
  return Step::Done;
}

MachinePtr new_tangent_circle_command(TangentMode mode) { return std::make_unique<TangentCircleCommand>(mode); }

// ---------------------------------------------------------------------------------------------
// The tools

CommandResult<json> circle_points_action(Session& session, const json& args) {
  constexpr std::string_view id = "circle";
  if (!args.is_object()) return std::unexpected(invalid_params(id, kCirclePointForms));
  const PointTextReader reader = typed_point_reader(session);
  geom::Circle2 circle;
  const auto centre = opt_point_arg(args, "center", reader);
  const json* diameter = arg_value(args, "diameter");
  if (centre && diameter && diameter->is_number()) {
    circle = {*centre, std::fabs(diameter->get<double>() * 0.5)};
  } else {
    const auto p1 = opt_point_arg(args, "p1", reader);
    const auto p2 = opt_point_arg(args, "p2", reader);
    if (!p1 || !p2) return std::unexpected(invalid_params(id, kCirclePointForms));
    if (const auto p3 = opt_point_arg(args, "p3", reader)) {
      const auto through = geom::circle_through_points(*p1, *p2, *p3);
      if (!through) return std::unexpected(invalid_params(id, "points are collinear"));
      circle = *through;
    } else {
      circle = {{safe_midpoint(p1->x, p2->x), safe_midpoint(p1->y, p2->y)}, std::fabs(p1->distance(*p2) * 0.5)};
    }
  }
  if (!(std::isfinite(circle.radius) && circle.radius > 1e-12)) {
    return std::unexpected(invalid_params(id, "radius must be positive"));
  }
  CommandResult<doc::Handle> h = add_circle_remember_radius(session, circle.center, circle.radius);
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

CommandResult<json> circle_ttr_action(Session& session, const json& args) {
  constexpr std::string_view id = "circle.ttr";
  const PointTextReader reader = typed_point_reader(session);
  auto first = handle_point_args(id, args, "h1", "p1", reader);
  if (!first) return std::unexpected(std::move(first.error()));
  auto second = handle_point_args(id, args, "h2", "p2", reader);
  if (!second) return std::unexpected(std::move(second.error()));
  CommandResult<double> radius = number_arg(id, args, "radius");
  if (!radius) return std::unexpected(std::move(radius.error()));
  CommandResult<geom::TangentPick> a = tangent_pick_from_handle(session, first->first, first->second);
  if (!a) return std::unexpected(std::move(a.error()));
  CommandResult<geom::TangentPick> b = tangent_pick_from_handle(session, second->first, second->second);
  if (!b) return std::unexpected(std::move(b.error()));
  const auto solution = geom::tangent_circle_centers(a->target, a->pick, b->target, b->pick, *radius);
  if (!solution) return std::unexpected(failed(kNoCircle));
  CommandResult<doc::Handle> h = add_circle_remember_radius(session, solution->centre, solution->radius);
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

CommandResult<json> circle_ttt_action(Session& session, const json& args) {
  constexpr std::string_view id = "circle.ttt";
  const PointTextReader reader = typed_point_reader(session);
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {{"h1", "p1"}, {"h2", "p2"}, {"h3", "p3"}};
  std::pair<doc::Handle, geom::Vec2> given[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto read = handle_point_args(id, args, kKeys[i].first, kKeys[i].second, reader);
    if (!read) return std::unexpected(std::move(read.error()));
    given[i] = *read;
  }
  std::vector<geom::TangentPick> picks;
  for (const auto& [handle, point] : given) {
    CommandResult<geom::TangentPick> pick = tangent_pick_from_handle(session, handle, point);
    if (!pick) return std::unexpected(std::move(pick.error()));
    picks.push_back(std::move(*pick));
  }
  const auto solution = geom::three_tangent_circle(std::span<const geom::TangentPick, 3>(picks.data(), 3));
  if (!solution) return std::unexpected(failed(kNoCircle));
  CommandResult<doc::Handle> h = session_add_entity(session, tangent_circle_kind(*solution));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace ovik::engine
