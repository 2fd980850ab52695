#include "engine/cmd/draw/pline_arc.hpp"

#include <cmath>
#include <string>

#include "doc/drawing.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"

namespace ovik::engine {

namespace {

constexpr std::string_view kInvalidArc = "Invalid arc for these values.";
constexpr std::string_view kPointOrKeyword = "Point or option keyword required.";

PlineArcStep arc_step(std::uint8_t step, double a = 0.0, double b = 0.0) { return PlineArcStep{step, {a, b}}; }
geom::Vec2 step_point(const PlineArcStep& step) { return {step.data[0], step.data[1]}; }

// Sub-steps that take a value measured from S: a radius, a direction, a chord or a length.
bool takes_value(std::uint8_t step) {
  return step == 3 || step == 4 || step == 8 || step == 9 || step == 11 || step == 16;
}
bool takes_included_angle(std::uint8_t step) { return step == 0 || step == 7 || step == 13; }

// The failure of a value step given the wrong kind of input or an unusable value.
std::string_view value_step_message(std::uint8_t step) {
  switch (step) {
    case 3: return "Requires a positive radius.";
    case 4:
    case 9: return "Requires a direction.";
    case 8: return "Requires a distance.";
    case 11: return "Requires a nonzero radius.";
    default: return "Requires a positive length.";
  }
}

CommandResult<PlineArcOutcome> fail(std::string_view message) { return std::unexpected(failed(std::string(message))); }

// The segment an arc gives from S, or the invalid-arc failure.
CommandResult<PlineArcOutcome> segment_of(const std::optional<ArcGeom>& arc, geom::Vec2 s) {
  if (arc) {
    if (const auto step = arc_to_bulge(*arc, s)) return PlineArcOutcome{*step};
  }
  return fail(kInvalidArc);
}

// Step 4: the chord of the arc through the angle with the radius, laid along the direction.
std::optional<ArcGeom> chord_arc(geom::Vec2 s, double angle, double radius, double direction) {
  const double chord = 2.0 * radius * std::sin(std::fabs(angle) / 2.0);
  const geom::Vec2 end = s + geom::Vec2{std::cos(direction), std::sin(direction)} * chord;
  return arc_start_end_angle(s, end, angle);
}

// The direction step 4 takes on Enter: D turned by half the included angle.
double default_chord_direction(const PlineArcStep& step, geom::Vec2 d) { return d.angle() + step.data[0] / 2.0; }

// A typed included angle (steps 0, 7, 13) in the drawing's units, counter-clockwise positive.
CommandResult<double> typed_included_angle(const Session& session, std::string_view text) {
  const AngleSettings settings = angle_settings_in_ucs(session);
  const auto entry = parse_angle(text, settings.aunits);
  if (!entry || !std::isfinite(entry->radians)) return std::unexpected(failed("Requires an angle."));
  const double angle = entry->radians;
  if (std::fabs(angle) < 1e-9 || std::fabs(angle) >= geom::kTwoPi - 1e-9) {
    return std::unexpected(failed("The included angle must be between 0 and 360 degrees."));
  }
  return settings.clockwise ? -angle : angle;
}

CommandResult<PlineArcOutcome> included_angle_input(const PlineArcStep& step, geom::Vec2 s, const Session& session,
                                                    std::string_view text) {
  CommandResult<double> angle = typed_included_angle(session, text);
  if (!angle) return std::unexpected(std::move(angle.error()));
  switch (step.step) {
    case 0: return PlineArcOutcome{arc_step(1, *angle)};
    case 13: return PlineArcOutcome{arc_step(4, *angle, step.data[0])};
    default: return segment_of(arc_start_centre_angle(s, step_point(step), *angle), s);
  }
}

// A distance typed or measured from S to a point.
std::optional<double> distance_value(geom::Vec2 s, const CommandInput& input) {
  if (const auto* p = input.get_if<CommandInput::Point>()) return s.distance(p->point);
  if (const auto* t = input.get_if<CommandInput::Text>()) return parse_distance(t->text);
  return std::nullopt;
}

// The value steps 3, 4, 8, 9, 11 and 16 (the input is a point, a text, or Enter at step 4).
CommandResult<PlineArcOutcome> value_input(const PlineArcStep& step, geom::Vec2 s, geom::Vec2 d, const Session& session,
                                           const CommandInput& input) {
  const std::string_view message = value_step_message(step.step);
  if (step.step == 4 || step.step == 9) {
    std::optional<geom::Vec2> direction;
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      if (p->point.distance(s) > 1e-12 || step.step == 9) direction = p->point - s;
    } else if (const auto* t = input.get_if<CommandInput::Text>()) {
      const auto angle = parse_angle_override(angle_settings_in_ucs(session), t->text);
      if (!angle) return fail("Requires an angle.");
      direction = geom::Vec2{std::cos(*angle), std::sin(*angle)};
    } else if (input.is<CommandInput::Enter>()) {
      const double angle = default_chord_direction(step, d);
      direction = geom::Vec2{std::cos(angle), std::sin(angle)};
    }
    if (!direction || !(direction->length() > 1e-9)) return fail(message);
    if (step.step == 9) {
      const geom::Vec2 unit = *direction / direction->length();
      return PlineArcOutcome{arc_step(10, unit.x, unit.y)};
    }
    return segment_of(chord_arc(s, step.data[0], step.data[1], direction->angle()), s);
  }
  const auto value = distance_value(s, input);
  if (!value || !std::isfinite(*value)) return fail(message);
  switch (step.step) {
    case 3:
      if (!(*value > 1e-12)) return fail(message);
      return PlineArcOutcome{arc_step(4, step.data[0], *value)};
    case 8: {
      const auto angle = included_angle_of_chord(*value, s.distance(step_point(step)));
      if (!angle) return fail(kInvalidArc);
      return segment_of(arc_start_centre_angle(s, step_point(step), *angle), s);
    }
    case 11:
      if (!(std::fabs(*value) > 1e-12)) return fail(message);
      return PlineArcOutcome{arc_step(12, *value)};
    default:
      if (!(*value > 1e-12)) return fail(message);
      return PlineArcOutcome{BulgeStep{s + d * *value, 0.0}};
  }
}

}  // namespace

std::optional<PlineArcStep> pline_arc_keyword_step(std::string_view keyword, bool arc_mode) {
  if (!arc_mode) return keyword == "Length" ? std::optional(arc_step(16)) : std::nullopt;
  if (keyword == "Angle") return arc_step(0);
  if (keyword == "CEnter") return arc_step(5);
  if (keyword == "Direction") return arc_step(9);
  if (keyword == "Radius") return arc_step(11);
  if (keyword == "Second pt") return arc_step(14);
  return std::nullopt;
}

Prompt pline_arc_prompt(const PlineArcStep& step, geom::Vec2 s, geom::Vec2 d, const Session& session) {
  const PromptAccepts point{.point = true, .enter = true};
  const PromptAccepts point_or_value{.point = true, .number = true, .enter = true};
  Prompt prompt;
  switch (step.step) {
    case 0:
    case 7:
    case 13:
      return Prompt("Specify included angle", PromptAccepts{.number = true, .enter = true});
    case 1: prompt = Prompt("Specify endpoint of arc", point).with_keywords({"CEnter", "Radius"}); break;
    case 2:
    case 5: prompt = Prompt("Specify center point of arc", point); break;
    case 3:
    case 11: prompt = Prompt("Specify radius of arc", point_or_value); break;
    case 4: {
      prompt = Prompt("Specify direction of chord for arc", point_or_value);
      const doc::Drawing* drawing = active_drawing(session);
      const AngleSettings settings = read_angle_settings(drawing);
      const std::int64_t auprec = drawing ? doc::header_int(drawing->header, "AUPREC", 0) : 0;
      double shown = default_chord_direction(step, d) - settings.base;
      if (settings.clockwise) shown = -shown;
      prompt = std::move(prompt).with_default_string(format_angle(geom::normalize_angle(shown), settings.aunits, auprec));
      break;
    }
    case 6: prompt = Prompt("Specify endpoint of arc", point).with_keywords({"Angle", "Length"}); break;
    case 8: prompt = Prompt("Specify length of chord", point_or_value); break;
    case 9: prompt = Prompt("Specify the tangent direction for the start point of arc", point_or_value); break;
    case 10: prompt = Prompt("Specify endpoint of the arc", point); break;
    case 12: prompt = Prompt("Specify endpoint of arc", point).with_keywords({"Angle"}); break;
    case 14: prompt = Prompt("Specify second point on arc", point); break;
    case 15: prompt = Prompt("Specify end point of arc", point); break;
    default: prompt = Prompt("Specify length of line", point_or_value); break;
  }
  prompt.base_point = s;
  return prompt;
}

CommandResult<PlineArcOutcome> pline_arc_input(const PlineArcStep& step, geom::Vec2 s, geom::Vec2 d,
                                               const Session& session, const CommandInput& input) {
  const std::uint8_t n = step.step;
  if (input.is<CommandInput::Enter>()) {
    if (n != 4) return PlineArcOutcome{PlineArcLeave{}};
    return value_input(step, s, d, session, input);
  }
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (takes_value(n)) return value_input(step, s, d, session, input);
    if (n == 5 || n == 14) {
      if (p->point.distance(s) <= 1e-12) return fail(kInvalidArc);
      return PlineArcOutcome{arc_step(n == 5 ? 6 : 15, p->point.x, p->point.y)};
    }
    if (takes_included_angle(n)) return fail(kInvalidArc);
    if (const auto segment = pline_arc_from_point(step, s, d, p->point)) return PlineArcOutcome{*segment};
    return fail(kInvalidArc);
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    if (n == 1 && (k->keyword == "CEnter" || k->keyword == "Radius")) {
      return PlineArcOutcome{arc_step(k->keyword == "CEnter" ? 2 : 3, step.data[0])};
    }
    if (n == 6 && (k->keyword == "Angle" || k->keyword == "Length")) {
      return PlineArcOutcome{arc_step(k->keyword == "Angle" ? 7 : 8, step.data[0], step.data[1])};
    }
    if (n == 12 && k->keyword == "Angle") return PlineArcOutcome{arc_step(13, step.data[0])};
    return fail(takes_value(n) ? value_step_message(n) : kPointOrKeyword);
  }
  if (const auto* t = input.get_if<CommandInput::Text>()) {
    if (takes_included_angle(n)) return included_angle_input(step, s, session, t->text);
    if (takes_value(n)) return value_input(step, s, d, session, input);
    return fail(kPointOrKeyword);
  }
  return fail(takes_value(n) ? value_step_message(n) : kPointOrKeyword);
}

std::optional<BulgeStep> pline_arc_from_point(const PlineArcStep& step, geom::Vec2 s, geom::Vec2 d, geom::Vec2 p) {
  std::optional<ArcGeom> arc;
  switch (step.step) {
    case 1: arc = arc_start_end_angle(s, p, step.data[0]); break;
    case 2: arc = arc_start_centre_angle(s, p, step.data[0]); break;
    case 4:
      if (p.distance(s) <= 1e-12) return std::nullopt;
      arc = chord_arc(s, step.data[0], step.data[1], (p - s).angle());
      break;
    case 6: {
      const geom::Vec2 c = step_point(step);
      if (!(p.distance(c) > 1e-12) || !(s.distance(c) > 1e-12)) return std::nullopt;
      arc = ArcGeom{c, s.distance(c), geom::vec2_angle(s - c), geom::vec2_angle(p - c)};
      break;
    }
    case 10: arc = arc_start_tangent_end(s, step_point(step), p); break;
    case 12: arc = arc_start_end_radius(s, p, step.data[0]); break;
    case 15: arc = geom::arc_through_points(s, step_point(step), p); break;
    case 16: return BulgeStep{s + d * s.distance(p), 0.0};
    default: return std::nullopt;
  }
  if (!arc) return std::nullopt;
  return arc_to_bulge(*arc, s);
}

}  // namespace ovik::engine
