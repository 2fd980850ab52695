#include "engine/cmd/draw/circle.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/draw/tangent_circle.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/document/units.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kCircleId = "circle";
constexpr std::string_view kArcId = "arc";
constexpr std::string_view kCircleForms = "give {center, radius} or {p1, p2[, p3]}";
constexpr std::string_view kArcForms = "give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}";
constexpr double kDegreesToRadians = 0.017453292519943295;

doc::EntityKind circle_kind(geom::Vec2 centre, double radius) {
  return doc::make_kind(doc::Circle{{centre.x, centre.y, 0.0}, radius});
}

CommandResult<json> added_handle(CommandResult<doc::Handle> h) {
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Automation tools

CommandResult<json> circle_tool(Session& session, const json& args) {
  if (!args.is_object()) return std::unexpected(invalid_params(kCircleId, kCircleForms));
  const PointTextReader reader = typed_point_reader(session);
  geom::Circle2 circle;
  if (const auto centre = opt_point_arg(args, "center", reader)) {
    circle.center = *centre;
    CommandResult<std::optional<double>> radius = positive_number_arg(kCircleId, args, "radius", false);
    if (!radius) return std::unexpected(std::move(radius.error()));
    if (*radius) {
      circle.radius = std::fabs(**radius);
    } else {
      CommandResult<std::optional<double>> diameter = positive_number_arg(kCircleId, args, "diameter", false);
      if (!diameter) return std::unexpected(std::move(diameter.error()));
      if (!*diameter) return std::unexpected(invalid_params(kCircleId, "`radius` or `diameter` is required"));
      circle.radius = std::fabs(**diameter) / 2.0;
    }
  } else {
    const auto p1 = opt_point_arg(args, "p1", reader);
    const auto p2 = opt_point_arg(args, "p2", reader);
    if (!p1 || !p2) return std::unexpected(invalid_params(kCircleId, kCircleForms));
    if (const auto p3 = opt_point_arg(args, "p3", reader)) {
      const auto through = geom::circle_through_points(*p1, *p2, *p3);
      if (!through) return std::unexpected(invalid_params(kCircleId, "points are collinear"));
      circle = *through;
    } else {
      circle = geom::circle_from_diameter(*p1, *p2);
    }
  }
  if (!(std::isfinite(circle.radius) && circle.radius > 1e-12)) {
    return std::unexpected(invalid_params(kCircleId, "radius must be positive"));
  }
  return added_handle(session_add_entity(session, circle_kind(circle.center, circle.radius)));
}

CommandResult<json> arc_tool(Session& session, const json& args) {
  if (!args.is_object()) return std::unexpected(invalid_params(kArcId, kArcForms));
  const PointTextReader reader = typed_point_reader(session);
  geom::CircularArc arc;
  const auto p1 = opt_point_arg(args, "p1", reader);
  const auto p2 = opt_point_arg(args, "p2", reader);
  const auto p3 = opt_point_arg(args, "p3", reader);
  const auto start = opt_point_arg(args, "start", reader);
  const auto centre = opt_point_arg(args, "center", reader);
  const auto end = opt_point_arg(args, "end", reader);
  if (p1 && p2 && p3) {
    const auto through = geom::arc_through_points(*p1, *p2, *p3);
    if (!through) return std::unexpected(invalid_params(kArcId, "points are collinear"));
    arc = *through;
  } else if (start && centre && end) {
    arc = geom::arc_from_start_center_end(*start, *centre, *end);
  } else {
    if (!centre) return std::unexpected(invalid_params(kArcId, kArcForms));
    CommandResult<double> radius = number_arg(kArcId, args, "radius");
    if (!radius) return std::unexpected(std::move(radius.error()));
    if (*radius < 0.0) return std::unexpected(invalid_params(kArcId, "`radius` must be positive"));
    CommandResult<double> from = number_arg(kArcId, args, "start");
    if (!from) return std::unexpected(std::move(from.error()));
    CommandResult<double> to = number_arg(kArcId, args, "end");
    if (!to) return std::unexpected(std::move(to.error()));
    arc = geom::CircularArc{*centre, std::fabs(*radius), geom::normalize_angle(*from * kDegreesToRadians),
                            geom::normalize_angle(*to * kDegreesToRadians)};
  }
  if (!(std::isfinite(arc.center.x) && std::isfinite(arc.center.y) && std::isfinite(arc.radius) &&
        arc.radius > 1e-9)) {
    return std::unexpected(invalid_params(kArcId, "these values do not define an arc"));
  }
  return added_handle(session_add_entity(
      session, doc::make_kind(doc::Arc{{arc.center.x, arc.center.y, 0.0}, arc.radius, arc.start_angle, arc.end_angle})));
}

// ---------------------------------------------------------------------------------------------
// The CIRCLE command

CommandResult<doc::Handle> add_circle_remember_radius(Session& session, geom::Vec2 centre, double radius) {
  const double r = std::fabs(radius);
  CommandResult<doc::Handle> h = session_add_entity(session, circle_kind(centre, r));
  if (!h) return h;
  CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
  if (!drawing) return std::unexpected(std::move(drawing.error()));
  doc::set_header_real((*drawing)->header, "CIRCLERAD", r);
  return h;
}

std::string CircleCommand::machine_name() const { return "CIRCLE"; }

Prompt CircleCommand::machine_prompt(const Session& session) const {
  if (tangent) return tangent->machine_prompt(session);
  const PromptAccepts point_or_enter{.point = true, .enter = true};
  const PromptAccepts distance{.point = true, .number = true, .enter = true};
  Prompt prompt;
  switch (form) {
    case Form::ThreePoints: {
      static constexpr std::string_view kMessages[] = {"Specify first point on circle", "Specify second point on circle",
                                                       "Specify third point on circle"};
      prompt = Prompt(points.size() < 3 ? kMessages[points.size()] : std::string_view{}, point_or_enter);
      break;
    }
    case Form::TwoPoints:
      prompt = Prompt(points.empty() ? "Specify first end point of circle's diameter"
                                     : "Specify second end point of circle's diameter",
                      point_or_enter);
      break;
    case Form::Center:
      if (points.empty()) {
        return Prompt("Specify center point for circle", point_or_enter)
            .with_keywords({"3P", "2P", "Ttr (tan tan radius)"});
      }
      if (diameter) {
        prompt = Prompt("Specify diameter of circle", distance);
      } else {
        prompt = Prompt("Specify radius of circle", distance).with_keywords({"Diameter"});
        const double circlerad = draw_setting_real(session, "CIRCLERAD", 0.0);
        if (circlerad > 0.0) prompt = std::move(prompt).with_default_string(four_decimals(circlerad));
      }
      prompt.base_point = points.front();
      return prompt;
  }
  if (!points.empty()) prompt.base_point = points.back();
  return prompt;
}

StepResult CircleCommand::machine_on_input(Session& session, CommandInput input) {
  if (tangent) return tangent->machine_on_input(session, std::move(input));
  const bool has_centre = form == Form::Center && !points.empty();
  auto finish = [&](geom::Vec2 centre, double radius) -> StepResult {
    CommandResult<doc::Handle> h = add_circle_remember_radius(session, centre, radius);
    if (!h) return std::unexpected(std::move(h.error()));
    return Step::Done;
  };

  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (has_centre) {
      const double d = points.front().distance(p->point);
      if (d <= 1e-12) return std::unexpected(failed("Value must be positive and nonzero."));
      return finish(points.front(), diameter ? d / 2.0 : d);
    }
    points.push_back(p->point);
    if (form == Form::ThreePoints && points.size() == 3) {
      const auto circle = geom::circle_through_points(points[0], points[1], points[2]);
      if (!circle) {
        // Three points in a row make no circle: ask again for the third.
        points.pop_back();
        return std::unexpected(failed("Points are collinear."));
      }
      StepResult r = finish(circle->center, circle->radius);
      if (!r) points.pop_back();
      return r;
    }
    if (form == Form::TwoPoints && points.size() == 2) {
      const geom::Circle2 circle = geom::circle_from_diameter(points[0], points[1]);
      StepResult r = finish(circle.center, circle.radius);
      if (!r) points.pop_back();
      return r;
    }
    return Step::Continue;
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    if (k->keyword == "3P") {
      form = Form::ThreePoints;
    } else if (k->keyword == "2P") {
      form = Form::TwoPoints;
    } else if (k->keyword == "Diameter") {
      diameter = true;
    } else {
      tangent = new_tangent_circle_command(TangentMode::Ttr);
    }
    return Step::Continue;
  }
  if (const auto* t = input.get_if<CommandInput::Text>()) {
    if (form == Form::Center && points.empty()) return std::unexpected(failed("Point or option keyword required."));
    if (!has_centre) return std::unexpected(failed("Invalid point."));
    const auto value = parse_distance(t->text);
    if (!value) return std::unexpected(failed("Requires numeric distance or second point."));
    const double radius = diameter ? *value / 2.0 : *value;
    if (!(radius > 0.0)) return std::unexpected(failed("Value must be positive and nonzero."));
    return finish(points.front(), radius);
  }
  if (input.is<CommandInput::Enter>()) {
    if (has_centre && points.size() == 1) {
      if (!active_drawing(session)) return std::unexpected(no_active_document());
      const double circlerad = draw_setting_real(session, "CIRCLERAD", 0.0);
      if (circlerad > 0.0) return finish(points.front(), circlerad);
      return Step::Continue;
    }
    return Step::Cancelled;
  }
  return Step::Continue;
}

std::vector<TransientItem> CircleCommand::machine_preview(const Session& session, geom::Vec2 cursor) const {
  if (tangent) return tangent->machine_preview(session, cursor);
  if (points.empty()) return {};
  if (form == Form::Center) {
    const geom::Vec2 c = points.front();
    const double d = c.distance(cursor);
    return {circle_kind(c, diameter ? d / 2.0 : d),
            doc::make_kind(doc::Line{{c.x, c.y, 0.0}, {cursor.x, cursor.y, 0.0}})};
  }
  if (points.size() == 1) {
    const geom::Circle2 circle = geom::circle_from_diameter(points[0], cursor);
    return {circle_kind(circle.center, circle.radius)};
  }
  if (form == Form::ThreePoints && points.size() == 2) {
    if (const auto circle = geom::circle_through_points(points[0], points[1], cursor)) {
      return {circle_kind(circle->center, circle->radius)};
    }
  }
  return {};
}

MachinePtr new_circle_command() { return std::make_unique<CircleCommand>(); }

}  // namespace ovik::engine
