// SPLINE by control vertices: the picked points are the control points of a clamped uniform
// spline of degree 1 to 10 (3 unless chosen); Close repeats the first point and marks the
// spline closed.

#include <fmt/core.h>

#include <cmath>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/spline.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/session/session.hpp"
#include "geom/spline_fit.hpp"

namespace ovik::engine {

namespace {

constexpr std::size_t kDefaultCvDegree = 3;
constexpr double kMaxCvDegree = 10.0;

std::size_t cv_degree(const SplineCvState& cv) { return cv.degree.value_or(kDefaultCvDegree); }

StepResult add_cv_spline(Session& session, std::vector<geom::Vec2> points, std::size_t degree, bool closed) {
  geom::Spline spline = geom::clamped_uniform_spline(std::move(points), degree);
  spline.closed = closed;
  CommandResult<doc::Handle> h = session_add_entity(session, doc::make_kind(std::move(spline)));
  if (!h) return std::unexpected(std::move(h.error()));
  return Step::Done;
}

}  // namespace

StepResult spline_cv_settings(Session& session, const SplineCvState& cv) {
  print_line(session, fmt::format("Current settings: Method=CV   Degree={}", cv_degree(cv)));
  return Step::Continue;
}

Prompt spline_cv_prompt(const SplineCvState& cv, const Session&) {
  if (cv.asking_degree) {
    return Prompt("Enter degree of spline", PromptAccepts{.number = true, .enter = true})
        .with_default_string(std::to_string(cv_degree(cv)));
  }
  const PromptAccepts point{.point = true, .enter = true};
  if (cv.points.empty()) return Prompt("Specify first point", point).with_keywords({"Method", "Degree", "Object"});
  Prompt p("Enter next point", point);
  p.base_point = cv.points.back();
  if (cv.points.size() == 2) return std::move(p).with_keywords({"Undo"});
  if (cv.points.size() >= 3) return std::move(p).with_keywords({"Close", "Undo"});
  return p;
}

StepResult spline_cv_step(SplineCvState& cv, Session& session, const CommandInput& input) {
  if (cv.asking_degree) {
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      const std::optional<double> v = parse_distance(t->text);
      if (!v || std::trunc(*v) != *v || *v < 1.0 || *v > kMaxCvDegree) {
        return std::unexpected(failed("Degree must be a whole number from 1 to 10."));
      }
      cv.degree = static_cast<std::size_t>(*v);
    }
    cv.asking_degree = false;
    return Step::Continue;
  }
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (cv.points.size() < kMaxSplinePoints) cv.points.push_back(p->point);
    return Step::Continue;
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    if (k->keyword == "Undo") {
      if (!cv.points.empty()) cv.points.pop_back();
      return Step::Continue;
    }
    if (k->keyword == "Degree") {
      cv.asking_degree = true;
      return Step::Continue;
    }
    if (k->keyword == "Close") {
      std::vector<geom::Vec2> points = cv.points;
      if (!points.empty()) points.push_back(points.front());
      return add_cv_spline(session, std::move(points), cv_degree(cv), true);
    }
    return std::unexpected(failed("Invalid option keyword."));
  }
  if (input.is<CommandInput::Enter>()) {
    if (cv.points.size() < 2) return Step::Done;
    return add_cv_spline(session, cv.points, cv_degree(cv), false);
  }
  return Step::Continue;
}

std::optional<doc::EntityKind> spline_cv_preview(const SplineCvState& cv, geom::Vec2 cursor) {
  if (cv.points.empty()) return std::nullopt;
  std::vector<geom::Vec2> points = cv.points;
  points.push_back(cursor);
  return doc::make_kind(geom::clamped_uniform_spline(std::move(points), cv_degree(cv)));
}

}  // namespace ovik::engine
