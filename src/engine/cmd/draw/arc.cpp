#include "engine/cmd/draw/arc.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/draw/chain.hpp"
#include "engine/cmd/draw/circle.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/session/session.hpp"
#include "geom/ellipse.hpp"

namespace ovik::engine {

namespace {

constexpr std::string_view kContinuePrompt = "Specify end point of arc (hold Ctrl to switch direction)";
constexpr std::string_view kInvalidArcOrCircle = "Invalid arc or circle for these values.";

enum class ArcStepKind : std::uint8_t { Point, Angle, Distance, Direction };

struct ArcStepForm {
  std::string_view message;
  ArcStepKind kind = ArcStepKind::Point;
};

constexpr std::string_view kStartPrompt = "Specify start point of arc";
constexpr std::string_view kCentrePrompt = "Specify center point of arc";
constexpr std::string_view kEndPrompt = "Specify end point of arc";
constexpr std::string_view kAnglePrompt = "Specify included angle";
constexpr std::string_view kChordPrompt = "Specify length of chord";

using ArcSteps = std::array<ArcStepForm, 3>;
constexpr ArcStepForm kPt(std::string_view m) { return {m, ArcStepKind::Point}; }

constexpr std::array<ArcSteps, 14> kArcSteps{{
    {kPt(kStartPrompt), kPt("Specify second point of arc"), kPt(kEndPrompt)},
    {kPt(kStartPrompt), kPt(kEndPrompt), kPt(kCentrePrompt)},
    {kPt(kStartPrompt), kPt(kCentrePrompt), kPt(kEndPrompt)},
    {kPt(kStartPrompt), kPt(kCentrePrompt), {kAnglePrompt, ArcStepKind::Angle}},
    {kPt(kStartPrompt), kPt(kCentrePrompt), {kChordPrompt, ArcStepKind::Distance}},
    {kPt(kStartPrompt), kPt(kEndPrompt), {kAnglePrompt, ArcStepKind::Angle}},
    {kPt(kStartPrompt), kPt(kEndPrompt),
     {"Specify tangent direction for the start point of arc", ArcStepKind::Direction}},
    {kPt(kStartPrompt), kPt(kEndPrompt), {"Specify radius of arc", ArcStepKind::Distance}},
    {kPt(kCentrePrompt), kPt(kStartPrompt), kPt(kContinuePrompt)},
    {kPt(kCentrePrompt), kPt(kStartPrompt), {kAnglePrompt, ArcStepKind::Angle}},
    {kPt(kCentrePrompt), kPt(kStartPrompt), {kChordPrompt, ArcStepKind::Distance}},
    {kPt("Specify center point for circle"), {"Specify diameter of circle", ArcStepKind::Distance}, {}},
    {kPt("Specify first end point of circle's diameter"), kPt("Specify second end point of circle's diameter"), {}},
    {kPt("Specify first point on circle"), kPt("Specify second point on circle"), kPt("Specify third point on circle")},
}};

std::size_t arc_values_needed(std::uint8_t code) { return code == 11 || code == 12 ? 2 : 3; }

geom::Vec2 point_value(const ArcCircleCommand::Value& v) {
  const auto* p = std::get_if<geom::Vec2>(&v);
  return p ? *p : geom::Vec2{};
}
double number_value(const ArcCircleCommand::Value& v) {
  const auto* d = std::get_if<double>(&v);
  return d ? *d : 0.0;
}

// The point a numeric step measures a picked point from (the rubber band starts there too).
geom::Vec2 arc_reference_point(std::uint8_t code, const std::vector<ArcCircleCommand::Value>& values) {
  switch (code) {
    case 3: return point_value(values[1]);  // the centre
    case 7: return point_value(values[1]);  // the end
    case 9:
    case 11: return point_value(values[0]);  // the centre
    case 10: return point_value(values[1]);  // the start
    default: return point_value(values[0]);  // the start
  }
}

// The value a picked point gives at a numeric step; none when it gives none.
std::optional<double> step_value_from_point(std::uint8_t code, const std::vector<ArcCircleCommand::Value>& values,
                                           geom::Vec2 p) {
  const geom::Vec2 ref = arc_reference_point(code, values);
  switch (code) {
    case 3:
    case 9: {
      // The angle at the centre from the start to the point.
      const geom::Vec2 start = point_value(values[code == 3 ? 0 : 1]);
      if (!(p.distance(ref) > 1e-12)) return std::nullopt;
      return geom::normalize_angle(geom::vec2_angle(p - ref) - geom::vec2_angle(start - ref));
    }
    case 5:
    case 6:
      if (!(p.distance(ref) > 1e-12)) return std::nullopt;
      return geom::vec2_angle(p - ref);
    default: return p.distance(ref);
  }
}

doc::EntityKind line_kind_between(geom::Vec2 a, geom::Vec2 b) {
  return doc::make_kind(doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}});
}

std::optional<ArcGeom> storable(std::optional<ArcGeom> arc) {
  if (arc && arc_is_storable(*arc)) return arc;
  return std::nullopt;
}

std::optional<ArcGeom> solve_arc(std::uint8_t code, const std::vector<ArcCircleCommand::Value>& v) {
  auto p = [&](std::size_t i) { return point_value(v[i]); };
  auto n = [&](std::size_t i) { return number_value(v[i]); };
  switch (code) {
    case 0: return geom::arc_through_points(p(0), p(1), p(2));
    case 1: return geom::arc_from_start_center_end(p(0), p(2), p(1));
    case 2: return geom::arc_from_start_center_end(p(0), p(1), p(2));
    case 3: return arc_start_centre_angle(p(0), p(1), n(2));
    case 4: return arc_start_centre_chord(p(0), p(1), n(2));
    case 5: return arc_start_end_angle(p(0), p(1), n(2));
    case 6: return arc_start_tangent_end(p(0), geom::Vec2{std::cos(n(2)), std::sin(n(2))}, p(1));
    case 7: return arc_start_end_radius(p(0), p(1), n(2));
    case 8: return geom::arc_from_start_center_end(p(1), p(0), p(2));
    case 9: return arc_start_centre_angle(p(1), p(0), n(2));
    case 10: return arc_start_centre_chord(p(1), p(0), n(2));
    default: return std::nullopt;
  }
}

// The continued arc's prompt, input and preview, shared by ARC after Enter and by the
// continue machine.
Prompt continue_prompt(const ArcContinuation& from) {
  Prompt prompt(kContinuePrompt, PromptAccepts{.point = true, .enter = true});
  prompt.base_point = from.start;
  return prompt;
}

StepResult continue_step(Session& session, const ArcContinuation& from, const CommandInput& input) {
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    const auto arc = storable(arc_start_tangent_end(from.start, from.tangent, p->point));
    if (!arc) return std::unexpected(failed("Invalid end point."));
    CommandResult<doc::Handle> h = session_add_entity(session, arc_entity_kind(*arc));
    if (!h) return std::unexpected(std::move(h.error()));
    return Step::Done;
  }
  if (input.is<CommandInput::Enter>()) return Step::Cancelled;
  return std::unexpected(failed("Point required."));
}

std::vector<TransientItem> continue_preview(const ArcContinuation& from, geom::Vec2 cursor) {
  const auto arc = storable(arc_start_tangent_end(from.start, from.tangent, cursor));
  if (!arc) return {};
  return {arc_entity_kind(*arc)};
}

StepResult nothing_to_continue(Session& session) {
  print_line(session, "No line or arc to continue.");
  return Step::Cancelled;
}

// The unit direction at the end of a polyline, closing piece included.
std::optional<ArcContinuation> polyline_end(const doc::LwPolyline& pl) {
  if (pl.vertices.size() < 2) return std::nullopt;
  std::vector<geom::Vec2> points;
  std::vector<double> bulges;
  points.reserve(pl.vertices.size() + 1);
  bulges.reserve(pl.vertices.size() + 1);
  for (const geom::BulgeVertex& v : pl.vertices) {
    points.push_back(v.p);
    bulges.push_back(v.bulge);
  }
  if (pl.closed) points.push_back(pl.vertices.front().p);
  return ArcContinuation{points.back(), polyline_end_tangent(points, bulges)};
}

std::optional<ArcContinuation> continuation_of(const doc::EntityKind& kind) {
  if (const auto* line = doc::kind_if<doc::Line>(kind)) {
    const geom::Vec2 a = line->a.xy();
    const geom::Vec2 b = line->b.xy();
    if (!(a.distance(b) > 1e-9)) return std::nullopt;
    return ArcContinuation{b, geom::vec2_normalize(b - a)};
  }
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) {
    const double e = arc->end;
    const geom::Vec2 end = arc->center.xy() + geom::Vec2{std::cos(e), std::sin(e)} * arc->radius;
    return ArcContinuation{end, geom::Vec2{-std::sin(e), std::cos(e)}};
  }
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind)) return polyline_end(*pl);
  return std::nullopt;
}

}  // namespace

doc::EntityKind arc_entity_kind(const ArcGeom& a) {
  return doc::make_kind(doc::Arc{{a.center.x, a.center.y, 0.0}, a.radius, a.start_angle, a.end_angle});
}

std::optional<ArcContinuation> last_line_or_arc(const Session& session) {
  const doc::Drawing* drawing = active_drawing(session);
  if (!drawing) return std::nullopt;
  const doc::EntityStore* store = doc::space_store(*drawing, current_space(session));
  if (!store) return std::nullopt;
  const auto& chunks = store->chunks();
  for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
    const auto entities = (*chunk)->entities();
    for (auto e = entities.rbegin(); e != entities.rend(); ++e) {
      if (auto found = continuation_of((*e)->kind)) return found;
    }
  }
  return std::nullopt;
}

std::variant<std::monostate, ArcGeom, geom::Circle2> arc_circle_solve(
    std::uint8_t code, const std::vector<ArcCircleCommand::Value>& values) {
  if (values.size() < arc_values_needed(code)) return std::monostate{};
  switch (code) {
    case 11: {
      const double d = number_value(values[1]);
      if (!std::isfinite(d) || !(std::fabs(d) > 1e-12)) return std::monostate{};
      return geom::Circle2{point_value(values[0]), std::fabs(d) / 2.0};
    }
    case 12: {
      const geom::Circle2 c = geom::circle_from_diameter(point_value(values[0]), point_value(values[1]));
      if (!(c.radius > 1e-12)) return std::monostate{};
      return c;
    }
    case 13: {
      const auto c = geom::circle_through_points(point_value(values[0]), point_value(values[1]), point_value(values[2]));
      if (!c || !c->center.is_finite() || !std::isfinite(c->radius) || !(c->radius > 1e-12)) return std::monostate{};
      return *c;
    }
    default:
      if (const auto arc = storable(solve_arc(code, values))) return *arc;
      return std::monostate{};
  }
}

// ---------------------------------------------------------------------------------------------
// ArcCircleCommand

std::string ArcCircleCommand::machine_name() const { return code >= 11 && !continuation ? "CIRCLE" : "ARC"; }

Prompt ArcCircleCommand::machine_prompt(const Session&) const {
  if (continuation) return continue_prompt(*continuation);
  const std::size_t at = std::min(values.size(), arc_values_needed(code) - 1);
  const ArcStepForm& form = kArcSteps[std::min<std::size_t>(code, 13)][at];
  const bool numeric = form.kind != ArcStepKind::Point;
  Prompt prompt(form.message, PromptAccepts{.point = true, .number = numeric, .enter = true});
  const std::size_t n = values.size();
  if (code == 0 && n == 0) prompt = std::move(prompt).with_keywords({"Center"});
  if (code == 0 && n == 1) prompt = std::move(prompt).with_keywords({"Center", "End"});
  if (code == 1 && n == 2) prompt = std::move(prompt).with_keywords({"Angle", "Direction", "Radius"});
  if ((code == 2 || code == 8) && n == 2) prompt = std::move(prompt).with_keywords({"Angle", "chord Length"});
  if (numeric && n > 0) {
    prompt.base_point = arc_reference_point(code, values);
  } else if (n > 0) {
    prompt.base_point = point_value(values.back());
  }
  return prompt;
}

StepResult ArcCircleCommand::machine_on_input(Session& session, CommandInput input) {
  if (continuation) return continue_step(session, *continuation, input);
  const std::size_t n = values.size();
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    const std::string& w = k->keyword;
    std::optional<std::uint8_t> to;
    if (code == 0 && n == 0 && w == "Center") to = 8;
    if (code == 0 && n == 1 && w == "Center") to = 2;
    if (code == 0 && n == 1 && w == "End") to = 1;
    if (code == 1 && n == 2) to = w == "Angle" ? 5 : w == "Direction" ? 6 : w == "Radius" ? std::optional<std::uint8_t>(7) : std::nullopt;
    if ((code == 2 || code == 8) && n == 2) {
      if (w == "Angle") to = code == 2 ? 3 : 9;
      if (w == "chord Length") to = code == 2 ? 4 : 10;
    }
    if (to) {
      code = *to;
      return Step::Continue;
    }
  }
  if (input.is<CommandInput::Enter>()) {
    if (code != 0 || n != 0) return Step::Cancelled;
    continuation = last_line_or_arc(session);
    if (!continuation) return nothing_to_continue(session);
    return Step::Continue;
  }

  const std::size_t needed = arc_values_needed(code);
  if (n >= needed) return Step::Done;
  const ArcStepKind kind = kArcSteps[std::min<std::size_t>(code, 13)][n].kind;
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (kind == ArcStepKind::Point) {
      values.emplace_back(p->point);
    } else {
      const auto value = step_value_from_point(code, values, p->point);
      if (!value) return Step::Continue;
      values.emplace_back(*value);
    }
  } else if (const auto* t = input.get_if<CommandInput::Text>()) {
    switch (kind) {
      case ArcStepKind::Point: return std::unexpected(failed("Point or value required."));
      case ArcStepKind::Angle: {
        const auto angle = parse_angle(t->text, angle_settings_in_ucs(session).aunits);
        if (!angle) return std::unexpected(failed("Requires a valid angle."));
        values.emplace_back(angle->radians);
        break;
      }
      case ArcStepKind::Direction: {
        const auto angle = parse_angle_override(angle_settings_in_ucs(session), t->text);
        if (!angle) return std::unexpected(failed("Requires a valid angle."));
        values.emplace_back(*angle);
        break;
      }
      case ArcStepKind::Distance: {
        const auto distance = parse_distance(t->text);
        if (!distance) return std::unexpected(failed("Requires numeric distance or a point."));
        values.emplace_back(*distance);
        break;
      }
    }
  } else {
    return std::unexpected(failed("Point or value required."));
  }

  if (values.size() < needed) return Step::Continue;
  const auto solved = arc_circle_solve(code, values);
  CommandResult<doc::Handle> added = std::unexpected(failed(std::string(kInvalidArcOrCircle)));
  if (const auto* arc = std::get_if<ArcGeom>(&solved)) {
    added = session_add_entity(session, arc_entity_kind(*arc));
  } else if (const auto* circle = std::get_if<geom::Circle2>(&solved)) {
    added = add_circle_remember_radius(session, circle->center, circle->radius);
  }
  if (!added) {
    values.pop_back();
    return std::unexpected(std::move(added.error()));
  }
  return Step::Done;
}

std::vector<TransientItem> ArcCircleCommand::machine_preview(const Session& session, geom::Vec2 cursor) const {
  if (continuation) return continue_preview(*continuation, cursor);
  if (values.empty()) return {};
  const Prompt prompt = machine_prompt(session);
  std::vector<TransientItem> out;
  if (prompt.base_point) out.push_back(line_kind_between(*prompt.base_point, cursor));
  const std::size_t needed = arc_values_needed(code);
  if (values.size() + 1 != needed) return out;
  std::vector<Value> completed = values;
  if (kArcSteps[std::min<std::size_t>(code, 13)][values.size()].kind == ArcStepKind::Point) {
    completed.emplace_back(cursor);
  } else if (const auto value = step_value_from_point(code, values, cursor)) {
    completed.emplace_back(*value);
  } else {
    return out;
  }
  const auto solved = arc_circle_solve(code, completed);
  if (const auto* arc = std::get_if<ArcGeom>(&solved)) out.push_back(arc_entity_kind(*arc));
  if (const auto* c = std::get_if<geom::Circle2>(&solved)) {
    out.push_back(doc::make_kind(doc::Circle{{c->center.x, c->center.y, 0.0}, c->radius}));
  }
  return out;
}

MachinePtr new_arc_circle_machine(std::uint8_t mode) { return std::make_unique<ArcCircleCommand>(mode); }
MachinePtr new_arc_machine() { return new_arc_circle_machine(0); }

// ---------------------------------------------------------------------------------------------
// ArcContinueCommand

std::string ArcContinueCommand::machine_name() const { return "ARC"; }

Prompt ArcContinueCommand::machine_prompt(const Session&) const {
  return continue_prompt(from.value_or(ArcContinuation{}));
}

StepResult ArcContinueCommand::machine_start(Session& session) {
  from = last_line_or_arc(session);
  if (!from) return nothing_to_continue(session);
  return Step::Continue;
}

StepResult ArcContinueCommand::machine_on_input(Session& session, CommandInput input) {
  if (!from) return Step::Cancelled;
  return continue_step(session, *from, input);
}

std::vector<TransientItem> ArcContinueCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (!from) return {};
  return continue_preview(*from, cursor);
}

MachinePtr new_arc_continue_command() { return std::make_unique<ArcContinueCommand>(); }

}  // namespace ovik::engine
