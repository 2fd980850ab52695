// The options of SPLINE's Fit method: the knot parameterization (kept in SPLKNOTS), the start
// and end tangents, the fit tolerance and the conversion of selected polylines.

#include <fmt/core.h>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/header.hpp"
#include "engine/cmd/draw/spline.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/session/session.hpp"
#include "geom/spline_fit.hpp"

namespace ovik::engine {

namespace {

using Kind = SplineOptionStep::Kind;
using Result = std::pair<StepResult, SplineFollowUp>;

Result option_stay() { return {Step::Continue, SplineFollowUp::Stay}; }
Result option_fail(std::string_view message) { return {std::unexpected(failed(message)), SplineFollowUp::Stay}; }
Result option_fail(CommandError error) { return {std::unexpected(std::move(error)), SplineFollowUp::Stay}; }

// A direction as a unit vector; the zero vector when it is too short to have one.
geom::Vec2 unit_or_zero(geom::Vec2 v) {
  const double len = v.length();
  return len > 1e-9 ? v / len : geom::Vec2{};
}

Result option_knots_step(Session& session, const CommandInput& input, geom::FitOptions& options) {
  geom::KnotParam knots = options.knots;
  std::optional<std::string_view> word;
  if (const auto* k = input.get_if<CommandInput::Keyword>()) word = k->keyword;
  if (const auto* t = input.get_if<CommandInput::Text>()) word = t->text;
  if (word) {
    const std::optional<geom::KnotParam> read = geom::parse_knot_param(*word);
    if (!read) return option_fail("Invalid option keyword.");
    knots = *read;
  } else if (!input.is<CommandInput::Enter>()) {
    return option_stay();
  }
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return option_fail(std::move(d.error()));
  options.knots = knots;
  doc::set_header_int((*d)->header, "SPLKNOTS", static_cast<std::int64_t>(knots));
  return {Step::Continue, SplineFollowUp::Leave};
}

Result option_tangent_step(Session& session, const CommandInput& input, bool start, geom::FitOptions& options,
                    const std::vector<geom::Vec2>& fit_points) {
  const geom::Vec2 base = fit_points.empty() ? geom::Vec2{} : (start ? fit_points.front() : fit_points.back());
  std::optional<geom::Vec2>& tangent = start ? options.start_tangent : options.end_tangent;
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (p->point.distance(base) < 1e-12) return option_fail("The tangent point must differ from the fit point.");
    tangent = unit_or_zero(p->point - base);
  } else if (const auto* t = input.get_if<CommandInput::Text>()) {
    const std::optional<double> a = parse_angle_override(angle_settings_in_ucs(session), t->text);
    if (!a) return option_fail("Requires a point or an angle.");
    tangent = unit_or_zero({std::cos(*a), std::sin(*a)});
  } else if (input.is<CommandInput::Enter>()) {
    tangent.reset();
  } else {
    return option_stay();
  }
  return {Step::Continue, start ? SplineFollowUp::Leave : SplineFollowUp::Make};
}

Result option_tolerance_step(const CommandInput& input, geom::FitOptions& options) {
  if (const auto* t = input.get_if<CommandInput::Text>()) {
    const std::optional<double> v = parse_distance(t->text);
    if (!v || !std::isfinite(*v) || *v < 0.0) return option_fail("Requires a non-negative number.");
    options.tolerance = *v;
  } else if (!input.is<CommandInput::Enter>()) {
    return option_stay();
  }
  return {Step::Continue, SplineFollowUp::Leave};
}

Result option_object_step(SplineOptionStep& step, Session& session, const CommandInput& input,
                   const geom::FitOptions& options) {
  CommandResult<SelectOutcome> outcome = select_objects_step(step.selection, session, input);
  if (!outcome) return option_fail(std::move(outcome.error()));
  if (outcome->kind == SelectOutcome::Kind::Pending) return option_stay();
  if (outcome->kind == SelectOutcome::Kind::Empty) return {Step::Continue, SplineFollowUp::End};
  std::size_t converted = 0;
  for (const doc::Handle h : outcome->handles) {
    CommandResult<doc::Entity> entity = entity_by_handle_cloned(session, h);
    if (!entity) return option_fail(std::move(entity.error()));
    if (entity_is_locked(session, h)) {
      print_line(session, "1 object was on a locked layer.");
      continue;
    }
    std::expected<geom::Spline, std::string> spline = polyline_to_spline(entity->kind, options);
    if (!spline) {
      print_line(session, fmt::format("Object not converted: {}.", spline.error()));
      continue;
    }
    if (CommandResult<void> done = replace_with_spline(session, h, std::move(*spline)); !done) {
      return option_fail(std::move(done.error()));
    }
    ++converted;
  }
  print_line(session, fmt::format("{} object(s) converted to splines", converted));
  set_selection(session, {});
  return {Step::Continue, SplineFollowUp::End};
}

}  // namespace

std::optional<SplineOptionStep> parse_spline_option_keyword(std::string_view keyword) {
  if (keyword == "Knots") return SplineOptionStep{Kind::Knots, {}};
  if (keyword == "Object") return SplineOptionStep{Kind::Object, {}};
  if (keyword == "start Tangency") return SplineOptionStep{Kind::StartTangent, {}};
  if (keyword == "end Tangency") return SplineOptionStep{Kind::EndTangent, {}};
  if (keyword == "toLerance") return SplineOptionStep{Kind::Tolerance, {}};
  return std::nullopt;
}

Prompt spline_option_prompt(const SplineOptionStep& step, const geom::FitOptions& options,
                            const std::vector<geom::Vec2>& fit_points) {
  switch (step.kind) {
    case Kind::Knots:
      return Prompt("Enter knot parameterization", PromptAccepts{.enter = true})
          .with_keywords({"Chord", "Square root", "Uniform"})
          .with_default(knot_param_name(options.knots));
    case Kind::StartTangent:
    case Kind::EndTangent: {
      const bool start = step.kind == Kind::StartTangent;
      Prompt p(start ? "Specify start tangent" : "Specify end tangent",
               PromptAccepts{.point = true, .number = true, .enter = true});
      if (!fit_points.empty()) p.base_point = start ? fit_points.front() : fit_points.back();
      return p;
    }
    case Kind::Tolerance:
      return Prompt("Specify a fit tolerance", PromptAccepts{.number = true, .enter = true})
          .with_default_string(fmt::format("{}", options.tolerance));
    case Kind::Object: {
      Prompt p = select_objects_prompt(step.selection);
      if (!step.selection.remove_mode) p.message = "Select spline-fit polylines to convert";
      return p;
    }
  }
  return Prompt("Enter knot parameterization", PromptAccepts{.enter = true});
}

std::pair<StepResult, SplineFollowUp> spline_option_step(SplineOptionStep& step, Session& session,
                                                         const CommandInput& input, geom::FitOptions& options,
                                                         const std::vector<geom::Vec2>& fit_points) {
  switch (step.kind) {
    case Kind::Knots: return option_knots_step(session, input, options);
    case Kind::StartTangent: return option_tangent_step(session, input, true, options, fit_points);
    case Kind::EndTangent: return option_tangent_step(session, input, false, options, fit_points);
    case Kind::Tolerance: return option_tolerance_step(input, options);
    case Kind::Object: return option_object_step(step, session, input, options);
  }
  return option_stay();
}

}  // namespace ovik::engine
