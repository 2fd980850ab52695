#include "engine/cmd/draw/spline.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"
#include "geom/spline_fit.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kSplineId = "spline";
constexpr std::size_t kMaxToolDegree = 10;

CommandResult<doc::Handle> add_spline(Session& session, geom::Spline spline) {
  return session_add_entity(session, doc::make_kind(std::move(spline)));
}

// The spline through the fit points: closed fits drop the tangents; the options are cleaned and
// the tangents made unit vectors.
geom::Spline fit_through(const std::vector<geom::Vec2>& points, bool closed, const geom::FitOptions& options) {
  return geom::fit_spline_normalized(points, closed, options);
}

StepResult add_fit_spline(Session& session, const std::vector<geom::Vec2>& points, bool closed,
                          const geom::FitOptions& options) {
  CommandResult<doc::Handle> h = add_spline(session, fit_through(points, closed, options));
  if (!h) return std::unexpected(std::move(h.error()));
  return Step::Done;
}

void print_fit_settings(Session& session, geom::KnotParam knots) {
  print_line(session, fmt::format("Current settings: Method=Fit   Knots={}", knot_param_name(knots)));
}


}  // namespace

std::string_view knot_param_name(geom::KnotParam knots) {
  switch (knots) {
    case geom::KnotParam::Chord: return "Chord";
    case geom::KnotParam::SqrtChord: return "Square root";
    case geom::KnotParam::Uniform: return "Uniform";
  }
  return "Chord";
}

geom::KnotParam current_spline_knots(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return geom::KnotParam::Chord;
  const doc::HeaderValue* v = doc::header_var(d->header, "SPLKNOTS");
  const std::int64_t n = v && std::holds_alternative<std::int64_t>(*v) ? std::get<std::int64_t>(*v) : 0;
  return geom::parse_knot_param(std::to_string(n)).value_or(geom::KnotParam::Chord);
}

// ---------------------------------------------------------------------------------------------
// The command

std::string SplineCommand::machine_name() const { return "SPLINE"; }

StepResult SplineCommand::machine_start(Session& session) {
  options.knots = current_spline_knots(session);
  if (method == SplineMethod::CV) return spline_cv_settings(session, cv);
  print_fit_settings(session, options.knots);
  return Step::Continue;
}

Prompt SplineCommand::machine_prompt(const Session& session) const {
  if (option) return spline_option_prompt(*option, options, fit_points);
  if (asking_method) {
    return Prompt("Enter spline creation method", PromptAccepts{.enter = true})
        .with_keywords({"Fit", "CV"})
        .with_default(method == SplineMethod::Fit ? "Fit" : "CV");
  }
  if (method == SplineMethod::CV) return spline_cv_prompt(cv, session);
  const PromptAccepts point{.point = true, .enter = true};
  if (fit_points.empty()) return Prompt("Specify first point", point).with_keywords({"Method", "Knots", "Object"});
  Prompt p("Enter next point", point);
  p.base_point = fit_points.back();
  if (fit_points.size() == 1) return std::move(p).with_keywords({"start Tangency", "toLerance"});
  if (fit_points.size() == 2) return std::move(p).with_keywords({"end Tangency", "toLerance", "Undo"});
  return std::move(p).with_keywords({"end Tangency", "toLerance", "Undo", "Close"});
}

StepResult SplineCommand::step_option(Session& session, CommandInput input) {
  auto [result, next] = spline_option_step(*option, session, input, options, fit_points);
  if (!result) return result;
  switch (next) {
    case SplineFollowUp::Stay:
      return Step::Continue;
    case SplineFollowUp::End:
      option.reset();
      return Step::Done;
    case SplineFollowUp::Make:
      option.reset();
      if (fit_points.size() < 2) return Step::Done;
      return add_fit_spline(session, fit_points, false, options);
    case SplineFollowUp::Leave:
      break;
  }
  option.reset();
  return Step::Continue;
}

StepResult SplineCommand::step_method(Session& session, const CommandInput& input) {
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    if (k->keyword == "CV") {
      asking_method = false;
      if (method == SplineMethod::Fit) {
        method = SplineMethod::CV;
        cv = SplineCvState{};
      }
      return spline_cv_settings(session, cv);
    }
    if (k->keyword == "Fit") {
      asking_method = false;
      method = SplineMethod::Fit;
      cv = SplineCvState{};
      return machine_start(session);
    }
    return Step::Continue;
  }
  if (input.is<CommandInput::Text>()) return std::unexpected(failed("Invalid option keyword."));
  if (input.is<CommandInput::Enter>()) asking_method = false;
  return Step::Continue;
}

StepResult SplineCommand::step_fit(Session& session, const CommandInput& input) {
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (fit_points.empty() || fit_points.back() != p->point) fit_points.push_back(p->point);
    return Step::Continue;
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    if (k->keyword == "Undo") {
      if (!fit_points.empty()) fit_points.pop_back();
      return Step::Continue;
    }
    if (k->keyword == "Close") return add_fit_spline(session, fit_points, true, options);
    if (k->keyword == "Method") {
      asking_method = true;
      return Step::Continue;
    }
    option = parse_spline_option_keyword(k->keyword);
    if (!option) return std::unexpected(failed("Invalid option keyword."));
    return Step::Continue;
  }
  if (input.is<CommandInput::Text>()) return std::unexpected(failed("Point or option keyword required."));
  if (input.is<CommandInput::Enter>()) {
    if (fit_points.size() < 2) return Step::Done;
    return add_fit_spline(session, fit_points, false, options);
  }
  return Step::Continue;
}

StepResult SplineCommand::machine_on_input(Session& session, CommandInput input) {
  if (option) return step_option(session, std::move(input));
  if (asking_method) return step_method(session, input);
  if (method == SplineMethod::CV) {
    if (const auto* k = input.get_if<CommandInput::Keyword>(); k && (k->keyword == "Method" || k->keyword == "Object")) {
      if (k->keyword == "Method") {
        asking_method = true;
      } else {
        option = parse_spline_option_keyword(k->keyword);
      }
      return Step::Continue;
    }
    return spline_cv_step(cv, session, input);
  }
  return step_fit(session, input);
}

std::vector<TransientItem> SplineCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (method == SplineMethod::CV) {
    if (auto s = spline_cv_preview(cv, cursor)) return {std::move(*s)};
    return {};
  }
  if (fit_points.empty()) return {};
  std::vector<geom::Vec2> points = fit_points;
  geom::FitOptions data = options;
  using Kind = SplineOptionStep::Kind;
  if (!option) {
    if (points.back() != cursor) points.push_back(cursor);
  } else if (option->kind == Kind::StartTangent) {
    const geom::Vec2 t = cursor - points.front();
    if (t.length() > 1e-12) data.start_tangent = t;
  } else if (option->kind == Kind::EndTangent) {
    const geom::Vec2 t = cursor - points.back();
    if (t.length() > 1e-12) data.end_tangent = t;
  }
  if (points.size() < 2) return {};
  return {doc::make_kind(fit_through(points, false, data))};
}

MachinePtr new_spline_command() { return std::make_unique<SplineCommand>(); }

MachinePtr new_spline_cv_command() {
  auto c = std::make_unique<SplineCommand>();
  c->method = SplineMethod::CV;
  return c;
}

// ---------------------------------------------------------------------------------------------
// The tool

CommandResult<json> spline_action(Session& session, const json& args) {
  if (arg_value(args, "object")) return spline_from_objects_action(session, args);
  const PointTextReader reader = typed_point_reader(session);
  geom::Spline spline;
  if (const auto fit = points_arg(args, "fit", reader)) {
    if (dedupe_consecutive_points(*fit).size() < 2) {
      return std::unexpected(invalid_params(kSplineId, "need 2+ different fit points"));
    }
    const bool closed = bool_arg(args, "closed", false);
    CommandResult<geom::FitOptions> options = spline_options_from_args(session, args);
    if (!options) return std::unexpected(std::move(options.error()));
    spline = fit_through(*fit, closed, *options);
  } else if (const auto control = points_arg(args, "control", reader)) {
    if (control->size() < 2 || control->size() > kMaxSplinePoints) {
      return std::unexpected(invalid_params(kSplineId, "need 2+ control points"));
    }
    std::size_t degree = 3;
    if (const json* d = arg_value(args, "degree"); d && d->is_number_unsigned()) {
      degree = std::clamp<std::uint64_t>(d->get<std::uint64_t>(), 1, kMaxToolDegree);
    } else if (d && d->is_number_integer() && d->get<std::int64_t>() >= 0) {
      degree = std::clamp<std::int64_t>(d->get<std::int64_t>(), 1, kMaxToolDegree);
    }
    spline = geom::clamped_uniform_spline(std::move(*control), degree);
  } else {
    return std::unexpected(invalid_params(kSplineId, "`fit` or `control` points are required"));
  }
  CommandResult<doc::Handle> h = add_spline(session, std::move(spline));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace ovik::engine
