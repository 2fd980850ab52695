#include "engine/cmd/draw/xline.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string_view>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/common.hpp"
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

constexpr std::string_view kXlineId = "xline";

CommandError xline_invalid_input() { return failed("Invalid input."); }
CommandError invalid_direction_error() { return failed("Invalid direction."); }
CommandError invalid_angle_error() { return failed("Invalid angle."); }
CommandError invalid_selection_error() { return failed("*Invalid selection*"); }
CommandError no_line_selected_error() { return failed("No line selected."); }
CommandError select_line_object_error() { return failed("Select a line object."); }

geom::Vec2 xline_unit(geom::Vec2 v) { return geom::vec2_normalize(v); }
bool xline_zero(geom::Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

doc::EntityKind xline_kind(geom::Vec2 base, geom::Vec2 dir) {
  return doc::make_kind(doc::XLine{{base.x, base.y, 0.0}, {dir.x, dir.y, 0.0}});
}

// The base of the parallel at the distance on the side where the point lies (left of the
// direction, the line itself included), or on the other side.
geom::Vec2 offset_base(geom::Vec2 origin, geom::Vec2 dir, double distance, geom::Vec2 side) {
  const double s = dir.x * (side.y - origin.y) - dir.y * (side.x - origin.x);
  const geom::Vec2 normal{-dir.y, dir.x};
  return s >= 0.0 ? origin + normal * distance : origin - normal * distance;
}

// The xline the cursor would add, before any checks; none when there is nothing to show.
std::optional<std::pair<geom::Vec2, geom::Vec2>> offset_for(const XlineCommand& c, geom::Vec2 p) {
  if (!c.line) return std::nullopt;
  const auto& [origin, dir] = *c.line;
  return std::pair{c.distance ? offset_base(origin, dir, *c.distance, p) : p, dir};
}

// OFFSETDIST as XLINE reads it: 1 when missing, unreadable or not finite.
double current_offsetdist(const Session& session) { return draw_setting_real(session, "OFFSETDIST", 1.0); }

CommandResult<void> write_offsetdist(Session& session, double value) {
  CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
  if (!drawing) return std::unexpected(std::move(drawing.error()));
  doc::set_header_real((*drawing)->header, "OFFSETDIST", value);
  return {};
}

StepResult added_one(CommandResult<doc::Handle> h) {
  if (!h) return std::unexpected(std::move(h.error()));
  return Step::Continue;
}

}  // namespace

CommandResult<doc::Handle> add_xline(Session& session, geom::Vec2 base, geom::Vec2 direction) {
  const geom::Vec2 dir = xline_unit(direction);
  if (xline_zero(dir) || !base.is_finite()) return std::unexpected(invalid_direction_error());
  return session_add_entity(session, xline_kind(base, dir));
}

std::optional<geom::Vec2> bisector_direction(geom::Vec2 vertex, geom::Vec2 start, geom::Vec2 end) {
  const geom::Vec2 u = xline_unit(start - vertex);
  const geom::Vec2 w = xline_unit(end - vertex);
  if (xline_zero(u) || xline_zero(w)) return std::nullopt;
  const geom::Vec2 s = u + w;
  if (s.length() < 1e-12) return u.perp();
  return xline_unit(s);
}

CommandResult<std::pair<geom::Vec2, geom::Vec2>> line_of_object(const Session& session, doc::Handle handle,
                                                                std::optional<geom::Vec2> pick) {
  CommandResult<doc::Entity> entity = entity_by_handle_cloned(session, handle);
  if (!entity) return std::unexpected(std::move(entity.error()));
  const doc::EntityKind& kind = entity->kind;
  if (const auto* ray = doc::kind_if<doc::Ray>(kind)) return std::pair{ray->base.xy(), xline_unit(ray->dir.xy())};
  if (const auto* xl = doc::kind_if<doc::XLine>(kind)) return std::pair{xl->base.xy(), xline_unit(xl->dir.xy())};
  if (const auto* line = doc::kind_if<doc::Line>(kind)) {
    return std::pair{line->a.xy(), xline_unit(line->b.xy() - line->a.xy())};
  }
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind)) {
    const auto segments = geom::polyline_segments(geom::BulgePolyline{pl->vertices, pl->closed});
    const geom::PolylineSegment* chosen = segments.empty() ? nullptr : &segments.front();
    if (pick) {
      double best = std::numeric_limits<double>::infinity();
      for (const geom::PolylineSegment& seg : segments) {
        double d = 0.0;
        if (const auto* l = std::get_if<geom::LineSegment>(&seg)) {
          d = geom::closest_point_on_segment(l->start, l->end, *pick).distance(*pick);
        } else {
          d = geom::nearest_point_on_arc(std::get<geom::ArcSegment>(seg).arc, *pick).distance(*pick);
        }
        if (d < best) {
          best = d;
          chosen = &seg;
        }
      }
    }
    if (chosen) {
      if (const auto* l = std::get_if<geom::LineSegment>(chosen)) return std::pair{l->start, xline_unit(l->end - l->start)};
    }
  }
  return std::unexpected(select_line_object_error());
}

// ---------------------------------------------------------------------------------------------
// The command

std::string XlineCommand::machine_name() const { return "XLINE"; }

Prompt XlineCommand::machine_prompt(const Session& session) const {
  const PromptAccepts point{.point = true, .enter = true};
  const PromptAccepts value{.number = true, .enter = true};
  auto from = [](Prompt p, std::optional<geom::Vec2> base) {
    p.base_point = base;
    return p;
  };
  switch (step) {
    case XlineStep::Point:
      if (!first) return Prompt("Specify a point", point).with_keywords({"Hor", "Ver", "Ang", "Bisect", "Offset"});
      return from(Prompt("Specify through point", point), first);
    case XlineStep::ThroughAtAngle:
      return Prompt("Specify through point", point);
    case XlineStep::Angle:
      return Prompt("Enter angle of xline (0)", value).with_keywords({"Reference"});
    case XlineStep::ReferenceLine:
    case XlineStep::OffsetLine: {
      // Typed coordinates at a "Select" prompt would be read as an object pick and the point
      // dropped; XLINE needs the point itself (it decides which segment of a polyline counts), so
      // the question is given as written and read as a point prompt.
      Prompt prompt("Select a line object:", point);
      prompt.verbatim = true;
      return prompt;
    }
    case XlineStep::ReferenceAngle:
      return Prompt("Enter angle of xline", value).with_default("0");
    case XlineStep::Bisect:
      if (bisect.empty()) return Prompt("Specify angle vertex point", point);
      return from(Prompt(bisect.size() == 1 ? "Specify angle start point" : "Specify angle end point", point),
                  bisect.front());
    case XlineStep::OffsetDistance: {
      const double current = current_offsetdist(session);
      return Prompt("Specify offset distance", value)
          .with_keywords({"Through"})
          .with_default_string(current < 0.0 ? "Through" : four_decimals(current));
    }
    case XlineStep::OffsetSide:
      return Prompt(distance ? "Specify side to offset" : "Specify through point", point);
  }
  return Prompt("Specify a point", point);
}

StepResult XlineCommand::machine_on_input(Session& session, CommandInput input) {
  const bool enter = input.is<CommandInput::Enter>();
  if (enter && step != XlineStep::OffsetDistance) return Step::Done;
  const auto* p = input.get_if<CommandInput::Point>();
  const auto* text = input.get_if<CommandInput::Text>();
  const auto* keyword = input.get_if<CommandInput::Keyword>();

  switch (step) {
    case XlineStep::Point:
      if (p) {
        if (!first) {
          first = p->point;
          return Step::Continue;
        }
        if (p->point.distance(*first) <= 1e-12) return Step::Continue;
        return added_one(add_xline(session, *first, p->point - *first));
      }
      if (keyword) {
        if (keyword->keyword == "Hor") {
          angle = 0.0;
          step = XlineStep::ThroughAtAngle;
        } else if (keyword->keyword == "Ver") {
          angle = geom::kPi / 2.0;
          step = XlineStep::ThroughAtAngle;
        } else if (keyword->keyword == "Ang") {
          step = XlineStep::Angle;
        } else if (keyword->keyword == "Bisect") {
          step = XlineStep::Bisect;
        } else {
          step = XlineStep::OffsetDistance;
        }
        return Step::Continue;
      }
      return std::unexpected(xline_invalid_input());

    case XlineStep::ThroughAtAngle: {
      if (!p) return std::unexpected(xline_invalid_input());
      const geom::Vec2 dir = xline_unit({std::cos(angle), std::sin(angle)});
      if (xline_zero(dir) || !p->point.is_finite()) return std::unexpected(invalid_direction_error());
      return added_one(add_xline(session, p->point, dir));
    }

    case XlineStep::Angle:
      if (keyword) {
        step = XlineStep::ReferenceLine;
        return Step::Continue;
      }
      if (text) {
        const auto typed = parse_angle_override(angle_settings_in_ucs(session), text->text);
        if (!typed) return std::unexpected(failed("Requires a valid angle."));
        angle = *typed;
        step = XlineStep::ThroughAtAngle;
        return Step::Continue;
      }
      return std::unexpected(xline_invalid_input());

    case XlineStep::ReferenceLine:
    case XlineStep::OffsetLine: {
      // An object handed over as a selection counts without a pick point.
      const auto* chosen = input.get_if<CommandInput::Selection>();
      if (!p && !(chosen && !chosen->handles.empty())) return std::unexpected(xline_invalid_input());
      const auto handle = p ? pick_at_cursor(session, p->point) : std::optional{chosen->handles.front()};
      if (!handle) return std::unexpected(invalid_selection_error());
      auto picked = line_of_object(session, *handle, p ? std::optional{p->point} : std::nullopt);
      if (!picked) return std::unexpected(std::move(picked.error()));
      if (step == XlineStep::OffsetLine) {
        line = *picked;
        step = XlineStep::OffsetSide;
        return Step::Continue;
      }
      const geom::Vec2 dir = picked->second;
      const double a = std::atan2(dir.y, dir.x);
      angle = std::isfinite(a) ? geom::normalize_angle(a) : 0.0;
      step = XlineStep::ReferenceAngle;
      return Step::Continue;
    }

    case XlineStep::ReferenceAngle: {
      if (!text) return std::unexpected(xline_invalid_input());
      const AngleSettings st = angle_settings_in_ucs(session);
      const auto typed = parse_angle(text->text, st.aunits);
      if (!typed) return std::unexpected(failed("Requires a valid angle."));
      angle += st.clockwise ? -typed->radians : typed->radians;
      step = XlineStep::ThroughAtAngle;
      return Step::Continue;
    }

    case XlineStep::Bisect: {
      if (!p) return std::unexpected(xline_invalid_input());
      if (bisect.size() < 2) {
        bisect.push_back(p->point);
        return Step::Continue;
      }
      const auto dir = bisector_direction(bisect[0], bisect[1], p->point);
      if (!dir) return std::unexpected(invalid_angle_error());
      return added_one(add_xline(session, bisect[0], *dir));
    }

    case XlineStep::OffsetDistance:
      if (p) return std::unexpected(xline_invalid_input());
      if (!keyword && !text && !enter) return std::unexpected(xline_invalid_input());
      if (!active_drawing(session)) return std::unexpected(no_active_document());
      if (keyword) {
        if (auto w = write_offsetdist(session, -1.0); !w) return std::unexpected(std::move(w.error()));
        distance.reset();
      } else if (text) {
        const auto value = parse_distance(text->text);
        if (!value || !(*value >= 0.0)) return std::unexpected(failed("Requires a non-negative distance."));
        if (auto w = write_offsetdist(session, *value); !w) return std::unexpected(std::move(w.error()));
        distance = *value;
      } else {
        const double current = current_offsetdist(session);
        distance = current >= 0.0 ? std::optional{current} : std::nullopt;
      }
      step = XlineStep::OffsetLine;
      return Step::Continue;

    case XlineStep::OffsetSide: {
      if (!p) return std::unexpected(xline_invalid_input());
      const auto offset = offset_for(*this, p->point);
      if (!offset) return std::unexpected(no_line_selected_error());
      CommandResult<doc::Handle> h = add_xline(session, offset->first, offset->second);
      if (!h) return std::unexpected(std::move(h.error()));
      step = XlineStep::OffsetLine;
      return Step::Continue;
    }
  }
  return std::unexpected(xline_invalid_input());
}

std::vector<TransientItem> XlineCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  std::optional<std::pair<geom::Vec2, geom::Vec2>> shown;
  switch (step) {
    case XlineStep::Point:
      if (first) shown = std::pair{*first, xline_unit(cursor - *first)};
      break;
    case XlineStep::ThroughAtAngle:
      shown = std::pair{cursor, geom::Vec2{std::cos(angle), std::sin(angle)}};
      break;
    case XlineStep::Bisect:
      if (bisect.size() == 2) {
        if (const auto dir = bisector_direction(bisect[0], bisect[1], cursor)) shown = std::pair{bisect[0], *dir};
      }
      break;
    case XlineStep::OffsetSide:
      shown = offset_for(*this, cursor);
      break;
    default:
      break;
  }
  if (!shown || xline_zero(xline_unit(shown->second)) || !shown->first.is_finite()) return {};
  return {xline_kind(shown->first, xline_unit(shown->second))};
}

MachinePtr new_xline_command() { return std::make_unique<XlineCommand>(); }

// ---------------------------------------------------------------------------------------------
// The tool

CommandResult<json> xline_action(Session& session, const json& args) {
  if (!args.is_object()) return std::unexpected(invalid_params(kXlineId, "`base` is required"));
  const PointTextReader reader = typed_point_reader(session);
  auto finish = [&](geom::Vec2 base, geom::Vec2 direction) -> CommandResult<json> {
    CommandResult<doc::Handle> h = add_xline(session, base, direction);
    if (!h) return std::unexpected(std::move(h.error()));
    return handle_result(*h);
  };

  const auto vertex = opt_point_arg(args, "vertex", reader);
  const auto start = opt_point_arg(args, "start", reader);
  const auto end = opt_point_arg(args, "end", reader);
  if (vertex && start && end) {
    const geom::Vec2 u = xline_unit(*start - *vertex);
    const geom::Vec2 w = xline_unit(*end - *vertex);
    if (xline_zero(u) || xline_zero(w)) return std::unexpected(invalid_params(kXlineId, "degenerate angle"));
    return finish(*vertex, *bisector_direction(*vertex, *start, *end));
  }

  const auto through = opt_point_arg(args, "through", reader);
  const json* handle_value = arg_value(args, "handle");
  if (const auto handle = handle_value ? json_handle(*handle_value) : std::nullopt) {
    auto picked = line_of_object(session, *handle, std::nullopt);
    if (!picked) return std::unexpected(std::move(picked.error()));
    const auto& [origin, dir] = *picked;
    if (through) return finish(*through, dir);
    CommandResult<double> distance = number_arg(kXlineId, args, "distance");
    if (!distance) return std::unexpected(std::move(distance.error()));
    CommandResult<geom::Vec2> side = point_arg(kXlineId, args, "side", reader);
    if (!side) return std::unexpected(std::move(side.error()));
    // A negative distance is taken as given: it moves the line away from the side point.
    return finish(offset_base(origin, dir, *distance, *side), dir);
  }

  const auto given_base = opt_point_arg(args, "base", reader);
  const auto base = given_base ? given_base : through;
  if (!base) return std::unexpected(invalid_params(kXlineId, "`base` is required"));
  geom::Vec2 dir;
  if (bool_arg(args, "hor", false)) {
    dir = {1.0, 0.0};
  } else if (bool_arg(args, "ver", false)) {
    dir = {0.0, 1.0};
  } else if (given_base && through) {
    dir = *through - *given_base;
  } else {
    CommandResult<double> degrees = number_arg(kXlineId, args, "angle");
    if (!degrees) return std::unexpected(std::move(degrees.error()));
    const double a = *degrees * kRadiansPerDegree;
    dir = {std::cos(a), std::sin(a)};
  }
  if (dir.length() < 1e-12) return std::unexpected(invalid_params(kXlineId, "through point equals base"));
  return finish(*base, dir);
}

}  // namespace ovik::engine
