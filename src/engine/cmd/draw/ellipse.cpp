#include "engine/cmd/draw/ellipse.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string_view>

#include "doc/kinds/curves.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

// cos(89.4°): flatter ellipses are refused.
constexpr double kMinRotationRatio = 0.010471784116245646;
// Half the largest finite double: below it a sum of two coordinates cannot overflow.
constexpr double kHalfLargest = 8.988465674311579e307;
constexpr std::string_view kRatioError = "ratio must be in (0, 1] and major non-zero";
constexpr std::string_view kNoIsocircle = "Isocircle is not available in this build.";

double ellipse_half_sum(double u, double v) {
  return std::fabs(u) <= kHalfLargest && std::fabs(v) <= kHalfLargest ? (u + v) / 2.0 : u / 2.0 + v / 2.0;
}

geom::Vec2 ellipse_midpoint(geom::Vec2 p, geom::Vec2 q) { return {ellipse_half_sum(p.x, q.x), ellipse_half_sum(p.y, q.y)}; }

double ellipse_polar(geom::Vec2 v) { return geom::normalize_angle(std::atan2(v.y, v.x)); }

geom::Vec2 ellipse_unit_at(double angle) { return {std::cos(angle), std::sin(angle)}; }

doc::EntityKind ellipse_kind(const geom::EllipticArc& e) {
  return doc::make_kind(doc::Ellipse{{e.center.x, e.center.y, 0.0},
                                     {e.major_axis.x, e.major_axis.y, 0.0},
                                     e.ratio,
                                     e.start_param,
                                     e.end_param});
}

CommandResult<json> add_ellipse(Session& session, const geom::EllipticArc& e) {
  CommandResult<doc::Handle> h = session_add_entity(session, ellipse_kind(e));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

// The centre and major-axis vector of the first axis: in centre mode the first point is the
// centre; otherwise the centre is the midpoint and the axis runs to the first point.
std::optional<std::pair<geom::Vec2, geom::Vec2>> centre_and_major(const std::vector<geom::Vec2>& points,
                                                                  bool center_mode) {
  if (points.size() < 2) return std::nullopt;
  if (center_mode) return std::pair{points[0], points[1] - points[0]};
  const geom::Vec2 c = ellipse_midpoint(points[0], points[1]);
  return std::pair{c, points[0] - c};
}

// The full ellipse whose other half-axis is `other` long: the longer axis becomes the major one.
std::optional<geom::EllipticArc> ellipse_with_half_axis(geom::Vec2 centre, geom::Vec2 axis, double other) {
  const double h = axis.length();
  geom::EllipticArc e;
  e.center = centre;
  if (h < other) {
    e.major_axis = h > geom::kDirEps ? axis.perp() * (other / h) : geom::Vec2{};
    e.ratio = h / other;
  } else {
    e.major_axis = axis;
    e.ratio = other / h;
  }
  if (!(e.ratio > 1e-9)) return std::nullopt;
  e.ratio = std::fmin(e.ratio, 1.0);
  return e;
}

StepResult ellipse_step_of(CommandResult<json> added) {
  if (!added) return std::unexpected(std::move(added.error()));
  return Step::Done;
}

}  // namespace

double ellipse_param_toward(geom::Vec2 major, double ratio, geom::Vec2 dir) {
  const double length = major.length();
  if (!(length >= 1e-9)) return 0.0;
  const double u = dir.dot(major) / length;
  const double v = (dir.y * major.x - dir.x * major.y) / length;
  const double param = std::atan2(v / std::fmax(length * ratio, 1e-9), u / length);
  return std::isfinite(param) ? geom::normalize_angle(param) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// The command

std::string EllipseCommand::machine_name() const { return "ELLIPSE"; }

std::optional<geom::EllipticArc> EllipseCommand::ellipse_through_point(geom::Vec2 q) const {
  const auto axis = centre_and_major(points, center_mode);
  if (!axis || axis->second.length() < 1e-12) return std::nullopt;
  return ellipse_with_half_axis(axis->first, axis->second, q.distance(axis->first));
}

std::optional<geom::EllipticArc> EllipseCommand::ellipse_by_rotation(double angle) const {
  const auto axis = centre_and_major(points, center_mode);
  if (!axis || axis->second.length() < 1e-12) return std::nullopt;
  const double ratio = std::fabs(std::cos(angle));
  if (!(ratio >= kMinRotationRatio)) return std::nullopt;
  geom::EllipticArc e;
  e.center = axis->first;
  e.major_axis = axis->second;
  e.ratio = std::fmin(ratio, 1.0);
  return e;
}

Prompt EllipseCommand::machine_prompt(const Session& session) const {
  const PromptAccepts point{.point = true, .enter = true};
  const PromptAccepts point_or_value{.point = true, .number = true, .enter = true};
  auto from = [](Prompt p, std::optional<geom::Vec2> base) {
    p.base_point = base;
    return p;
  };
  if (arc_ellipse) {
    const geom::Vec2 c = arc_ellipse->center;
    if (included_mode) return from(Prompt("Specify included angle for arc", point_or_value).with_default("180"), c);
    if (!start_param) {
      return parameter_mode ? from(Prompt("Specify start parameter", point_or_value).with_keywords({"Angle"}), c)
                            : from(Prompt("Specify start angle", point_or_value).with_keywords({"Parameter"}), c);
    }
    return parameter_mode
               ? from(Prompt("Specify end parameter", point_or_value).with_keywords({"Angle"}), c)
               : from(Prompt("Specify end angle", point_or_value).with_keywords({"Parameter", "Included angle"}), c);
  }
  if (center_mode && points.empty()) return Prompt("Specify center of ellipse", point);
  if (center_mode && points.size() == 1) return from(Prompt("Specify endpoint of axis", point), points[0]);
  if (points.empty()) {
    Prompt prompt("Specify axis endpoint of ellipse", point);
    if (session.settings->profile.isodraft) return std::move(prompt).with_keywords({"Arc", "Center", "Isocircle"});
    return std::move(prompt).with_keywords({"Arc", "Center"});
  }
  if (points.size() == 1) return from(Prompt("Specify other endpoint of axis", point), points[0]);
  const auto axis = centre_and_major(points, center_mode);
  const std::optional<geom::Vec2> c = axis ? std::optional{axis->first} : std::nullopt;
  if (rotation_mode) return from(Prompt("Specify rotation around major axis", point_or_value), c);
  return from(Prompt("Specify distance to other axis", point_or_value).with_keywords({"Rotation"}), c);
}

StepResult EllipseCommand::finish(Session& session, const geom::EllipticArc& ellipse) {
  geom::EllipticArc full = ellipse;
  full.start_param = 0.0;
  full.end_param = geom::kTwoPi;
  if (arc_mode) {
    arc_ellipse = full;
    return Step::Continue;
  }
  return ellipse_step_of(add_ellipse(session, full));
}

StepResult EllipseCommand::angle_stage(Session& session, const CommandInput& input) {
  const geom::Vec2 c = arc_ellipse->center;
  const geom::Vec2 a = arc_ellipse->major_axis;
  const double k = arc_ellipse->ratio;
  const std::int64_t aunits = angle_settings_in_ucs(session).aunits;
  auto add_arc = [&](double start, double end) {
    geom::EllipticArc e = *arc_ellipse;
    e.start_param = start;
    e.end_param = end;
    return ellipse_step_of(add_ellipse(session, e));
  };

  if (included_mode && start_param) {
    double included = 0.0;
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      included = ellipse_polar(p->point - c);
    } else if (const auto* t = input.get_if<CommandInput::Text>()) {
      const auto angle = parse_angle(t->text, aunits);
      if (!angle) return std::unexpected(failed("Requires an angle."));
      included = angle->radians;
    } else if (input.is<CommandInput::Enter>()) {
      included = geom::kPi;
    } else {
      return Step::Continue;
    }
    // The included angle is measured about the centre from the start point's direction.
    const geom::Vec2 start_point = geom::ellipse_point(*arc_ellipse, *start_param);
    const double from = ellipse_polar(start_point - c);
    return add_arc(*start_param, ellipse_param_toward(a, k, ellipse_unit_at(from + included)));
  }

  double value = 0.0;
  if (const auto* kw = input.get_if<CommandInput::Keyword>()) {
    if (kw->keyword == "Parameter") {
      parameter_mode = true;
    } else if (kw->keyword == "Angle") {
      parameter_mode = false;
    } else if (kw->keyword == "Included angle" && start_param && !parameter_mode) {
      included_mode = true;
    }
    return Step::Continue;
  }
  if (const auto* t = input.get_if<CommandInput::Text>()) {
    const auto angle = parse_angle(t->text, aunits);
    if (!angle) return std::unexpected(failed("Requires an angle."));
    // A typed angle is measured from the major axis.
    value = parameter_mode ? geom::normalize_angle(angle->radians)
                           : ellipse_param_toward(a, k, ellipse_unit_at(ellipse_polar(a) + angle->radians));
  } else if (const auto* p = input.get_if<CommandInput::Point>()) {
    value = parameter_mode ? geom::normalize_angle(ellipse_polar(p->point - c) - ellipse_polar(a))
                           : ellipse_param_toward(a, k, p->point - c);
  } else {
    return Step::Continue;
  }
  if (!start_param) {
    start_param = value;
    return Step::Continue;
  }
  return add_arc(*start_param, value);
}

StepResult EllipseCommand::machine_on_input(Session& session, CommandInput input) {
  if (arc_ellipse) return angle_stage(session, input);

  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (points.size() < 2) {
      points.push_back(p->point);
      return Step::Continue;
    }
    const auto axis = centre_and_major(points, center_mode);
    const auto e = rotation_mode ? ellipse_by_rotation(ellipse_polar(p->point - axis->first)) : ellipse_through_point(p->point);
    return e ? finish(session, *e) : StepResult{Step::Continue};
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    if (k->keyword == "Arc") {
      arc_mode = true;
    } else if (k->keyword == "Center") {
      center_mode = true;
    } else if (k->keyword == "Rotation" && points.size() == 2) {
      rotation_mode = true;
    } else if (k->keyword == "Isocircle" && points.empty()) {
      // Isocircles are drawn by a command this build does not have yet.
      return std::unexpected(failed(kNoIsocircle));
    }
    return Step::Continue;
  }
  if (const auto* t = input.get_if<CommandInput::Text>()) {
    if (points.size() != 2) return Step::Continue;
    if (rotation_mode) {
      const auto angle = parse_angle(t->text, angle_settings_in_ucs(session).aunits);
      const auto e = angle ? ellipse_by_rotation(angle->radians) : std::nullopt;
      if (!e) return std::unexpected(failed("Requires an angle between 0 and 89.4 degrees."));
      return finish(session, *e);
    }
    const auto distance = parse_distance(t->text);
    if (!distance) return std::unexpected(failed("Requires a distance."));
    const auto axis = centre_and_major(points, center_mode);
    const double len = axis->second.length();
    const geom::Vec2 u = len > geom::kDirEps ? axis->second / len : geom::Vec2{};
    const auto e = ellipse_through_point(axis->first + u.perp() * *distance);
    return e ? finish(session, *e) : StepResult{Step::Continue};
  }
  if (input.is<CommandInput::Enter>()) return Step::Cancelled;
  return Step::Continue;
}

std::vector<TransientItem> EllipseCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (points.size() >= 2) {
    const auto axis = centre_and_major(points, center_mode);
    const auto e = rotation_mode ? ellipse_by_rotation(ellipse_polar(cursor - axis->first)) : ellipse_through_point(cursor);
    if (!e) return {};
    return {ellipse_kind(*e)};
  }
  if (points.size() == 1) {
    return {doc::make_kind(doc::Line{{points[0].x, points[0].y, 0.0}, {cursor.x, cursor.y, 0.0}})};
  }
  return {};
}

MachinePtr new_ellipse_command(bool center, bool arc) { return std::make_unique<EllipseCommand>(center, arc); }

// ---------------------------------------------------------------------------------------------
// The tools

namespace {

// A full ellipse from its centre form: centre, major-axis vector, ratio in (0, 1].
CommandResult<geom::EllipticArc> ellipse_centre_args(std::string_view id, const json& args,
                                                     const PointTextReader& reader) {
  CommandResult<geom::Vec2> centre = point_arg(id, args, "center", reader);
  if (!centre) return std::unexpected(std::move(centre.error()));
  CommandResult<geom::Vec2> major = point_arg(id, args, "major", reader);
  if (!major) return std::unexpected(std::move(major.error()));
  CommandResult<double> ratio = number_arg(id, args, "ratio");
  if (!ratio) return std::unexpected(std::move(ratio.error()));
  if (!(*ratio > 0.0 && *ratio <= 1.0) || major->length() < 1e-12) {
    return std::unexpected(invalid_params(id, kRatioError));
  }
  return geom::EllipticArc{*centre, *major, *ratio, 0.0, geom::kTwoPi};
}

// A full ellipse from the axis endpoints and the other half-axis (a distance, or a point that
// far from the centre).
CommandResult<geom::EllipticArc> ellipse_axis_args(std::string_view id, const json& args,
                                                   const PointTextReader& reader) {
  CommandResult<geom::Vec2> p1 = point_arg(id, args, "p1", reader);
  if (!p1) return std::unexpected(std::move(p1.error()));
  CommandResult<geom::Vec2> p2 = point_arg(id, args, "p2", reader);
  if (!p2) return std::unexpected(std::move(p2.error()));
  const geom::Vec2 c = ellipse_midpoint(*p1, *p2);
  double other = 0.0;
  if (const auto p3 = opt_point_arg(args, "p3", reader)) {
    other = p3->distance(c);
  } else {
    CommandResult<double> distance = number_arg(id, args, "distance");
    if (!distance) return std::unexpected(std::move(distance.error()));
    other = *distance;
  }
  const double h = p1->distance(c);
  if (!std::isfinite(other) || std::fabs(other) < 1e-12 || h < 1e-12) {
    return std::unexpected(invalid_params(id, "degenerate ellipse"));
  }
  const double d = std::fabs(other);
  const geom::Vec2 axis = *p1 - c;
  geom::EllipticArc e{c, axis, d / h, 0.0, geom::kTwoPi};
  if (d > h) {
    e.major_axis = h > geom::kDirEps ? axis.perp() * (d / h) : geom::Vec2{};
    e.ratio = h / d;
  }
  return e;
}

}  // namespace

CommandResult<json> ellipse_action(Session& session, const json& args) {
  constexpr std::string_view id = "ellipse";
  if (args.is_object() && args.contains("isocircle")) return std::unexpected(failed(kNoIsocircle));
  const PointTextReader reader = typed_point_reader(session);
  CommandResult<geom::EllipticArc> e = ellipse_centre_args(id, args, reader);
  if (!e) return std::unexpected(std::move(e.error()));
  // Stored as given: parameters, not angles.
  e->start_param = number_arg_or(args, "start", 0.0) * kRadiansPerDegree;
  e->end_param = number_arg_or(args, "end", 360.0) * kRadiansPerDegree;
  return add_ellipse(session, *e);
}

CommandResult<json> ellipse_axis_action(Session& session, const json& args) {
  CommandResult<geom::EllipticArc> e = ellipse_axis_args("ellipse.axis", args, typed_point_reader(session));
  if (!e) return std::unexpected(std::move(e.error()));
  return add_ellipse(session, *e);
}

CommandResult<json> ellipse_arc_action(Session& session, const json& args) {
  constexpr std::string_view id = "ellipse.arc";
  const PointTextReader reader = typed_point_reader(session);
  const json* centre = arg_value(args, "center");
  const bool centre_form = centre && json_point(*centre, reader).has_value();
  CommandResult<geom::EllipticArc> e =
      centre_form ? ellipse_centre_args(id, args, reader) : ellipse_axis_args(id, args, reader);
  if (!e) return std::unexpected(std::move(e.error()));
  CommandResult<double> start = number_arg(id, args, "start");
  if (!start) return std::unexpected(std::move(start.error()));
  CommandResult<double> end = number_arg(id, args, "end");
  if (!end) return std::unexpected(std::move(end.error()));
  // Angles from the major axis, counter-clockwise, become parameters.
  const double phi = ellipse_polar(e->major_axis);
  e->start_param = ellipse_param_toward(e->major_axis, e->ratio, ellipse_unit_at(phi + *start * kRadiansPerDegree));
  e->end_param = ellipse_param_toward(e->major_axis, e->ratio, ellipse_unit_at(phi + *end * kRadiansPerDegree));
  return add_ellipse(session, *e);
}

}  // namespace ovik::engine
