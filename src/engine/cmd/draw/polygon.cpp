#include "engine/cmd/draw/polygon.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::int64_t kMinSides = 3;
constexpr std::int64_t kMaxSides = 1024;
constexpr std::string_view kPolygonId = "polygon";

std::size_t polygon_vertex_count(std::int64_t sides) { return static_cast<std::size_t>(std::clamp(sides, kMinSides, kMaxSides)); }

doc::EntityKind polygon_kind(std::vector<geom::BulgeVertex> vertices) {
  doc::LwPolyline pl;
  pl.vertices = std::move(vertices);
  pl.closed = true;
  return doc::make_kind(std::move(pl));
}

// POLYSIDES as an integer, when it reads as one.
std::optional<std::int64_t> polysides(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  const doc::HeaderValue* v = d ? doc::header_var(d->header, "POLYSIDES") : nullptr;
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}


StepResult add_polygon(Session& session, std::vector<geom::BulgeVertex> vertices) {
  CommandResult<doc::Handle> h = session_add_entity(session, polygon_kind(std::move(vertices)));
  if (!h) return std::unexpected(std::move(h.error()));
  return Step::Done;
}

// The point at the given radius where the default polygon, its bottom edge horizontal, has a
// vertex (inscribed) or an edge midpoint (circumscribed).
geom::Vec2 bottom_edge_point(geom::Vec2 centre, double radius, std::int64_t sides, bool inscribed) {
  const double n = static_cast<double>(polygon_vertex_count(sides));
  const double angle = inscribed ? -geom::kPi / 2.0 + geom::kPi / n : -geom::kPi / 2.0;
  return centre + geom::Vec2{std::cos(angle), std::sin(angle)} * radius;
}

}  // namespace

std::vector<geom::BulgeVertex> polygon_from_center(geom::Vec2 centre, std::int64_t sides, geom::Vec2 through,
                                                   bool inscribed) {
  const std::size_t n = polygon_vertex_count(sides);
  double r = through.distance(centre);
  double start = geom::vec2_angle(through - centre);
  const double step = geom::kTwoPi / static_cast<double>(n);
  if (!inscribed) {
    r /= std::cos(step / 2.0);
    start += step / 2.0;
  }
  std::vector<geom::BulgeVertex> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = start + static_cast<double>(i) * step;
    out.push_back({centre + geom::Vec2{std::cos(a), std::sin(a)} * r, 0.0, 0.0, 0.0});
  }
  return out;
}

std::vector<geom::BulgeVertex> polygon_from_edge(geom::Vec2 p1, geom::Vec2 p2, std::int64_t sides) {
  const std::size_t n = polygon_vertex_count(sides);
  const double length = p1.distance(p2);
  double direction = geom::vec2_angle(p2 - p1);
  const double step = geom::kTwoPi / static_cast<double>(n);
  std::vector<geom::BulgeVertex> out{{p1, 0.0, 0.0, 0.0}, {p2, 0.0, 0.0, 0.0}};
  out.reserve(n);
  while (out.size() < n) {
    direction += step;
    out.push_back({out.back().p + geom::Vec2{std::cos(direction), std::sin(direction)} * length, 0.0, 0.0, 0.0});
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The command

std::string PolygonCommand::machine_name() const { return "POLYGON"; }

Prompt PolygonCommand::machine_prompt(const Session& session) const {
  const PromptAccepts point{.point = true, .enter = true};
  if (!sides) {
    const auto current = polysides(session);
    return Prompt("Enter number of sides", PromptAccepts{.number = true, .enter = true})
        .with_default_string(current ? std::to_string(*current) : "4");
  }
  if (edge_mode) {
    if (edge_points.empty()) return Prompt("Specify first endpoint of edge", point);
    Prompt prompt("Specify second endpoint of edge", point);
    prompt.base_point = edge_points.front();
    return prompt;
  }
  if (!center) return Prompt("Specify center of polygon", point).with_keywords({"Edge"});
  if (inscribed == Fit::NotChosen) {
    return Prompt("Enter an option", PromptAccepts{.text = true, .enter = true})
        .with_keywords({"Inscribed in circle", "Circumscribed about circle"})
        .with_default(session.command->last_polygon_circumscribed ? "C" : "I");
  }
  Prompt prompt("Specify radius of circle", PromptAccepts{.point = true, .number = true, .enter = true});
  prompt.base_point = center;
  return prompt;
}

StepResult PolygonCommand::machine_on_input(Session& session, CommandInput input) {
  if (!sides) {
    std::int64_t value = 0;
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      const auto typed = typed_count(t->text, kMinSides, kMaxSides);
      if (!typed) return std::unexpected(failed("Requires an integer between 3 and 1024."));
      value = *typed;
    } else if (input.is<CommandInput::Enter>()) {
      value = std::clamp(polysides(session).value_or(4), kMinSides, kMaxSides);
    } else {
      return Step::Continue;
    }
    CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
    if (!drawing) return std::unexpected(std::move(drawing.error()));
    doc::set_header_int((*drawing)->header, "POLYSIDES", value);
    sides = value;
    return Step::Continue;
  }

  if (edge_mode) {
    const auto* p = input.get_if<CommandInput::Point>();
    if (!p) return Step::Continue;
    if (!edge_points.empty() && p->point.distance(edge_points.front()) <= 1e-12) {
      return std::unexpected(failed("Edge endpoints must differ."));
    }
    edge_points.push_back(p->point);
    if (edge_points.size() < 2) return Step::Continue;
    StepResult r = add_polygon(session, polygon_from_edge(edge_points[0], edge_points[1], *sides));
    if (!r) edge_points.pop_back();
    return r;
  }

  if (!center) {
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      center = p->point;
    } else if (const auto* k = input.get_if<CommandInput::Keyword>(); k && k->keyword == "Edge") {
      edge_mode = true;
    }
    return Step::Continue;
  }

  if (inscribed == Fit::NotChosen) {
    bool circumscribed = false;
    if (const auto* k = input.get_if<CommandInput::Keyword>()) {
      circumscribed = !k->keyword.starts_with("I");
    } else if (const auto* t = input.get_if<CommandInput::Text>()) {
      const std::string said = base::to_ascii_lower(base::trim(t->text));
      circumscribed = said.starts_with("c");
    } else if (input.is<CommandInput::Enter>()) {
      circumscribed = session.command->last_polygon_circumscribed;
    } else {
      return Step::Continue;
    }
    inscribed = circumscribed ? Fit::Circumscribed : Fit::Inscribed;
    session.command->last_polygon_circumscribed = circumscribed;
    return Step::Continue;
  }

  const bool in = inscribed == Fit::Inscribed;
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (p->point.distance(*center) <= 1e-12) return std::unexpected(failed("Value must be positive and nonzero."));
    return add_polygon(session, polygon_from_center(*center, *sides, p->point, in));
  }
  if (const auto* t = input.get_if<CommandInput::Text>()) {
    const auto radius = parse_distance(t->text);
    if (!radius) return std::unexpected(failed("Requires numeric distance or point."));
    if (!(std::isfinite(*radius) && *radius > 0.0)) return std::unexpected(failed("Value must be positive and nonzero."));
    return add_polygon(session,
                       polygon_from_center(*center, *sides, bottom_edge_point(*center, *radius, *sides, in), in));
  }
  return Step::Continue;
}

std::vector<TransientItem> PolygonCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  const std::int64_t n = sides.value_or(4);
  if (edge_mode && edge_points.size() == 1) return {polygon_kind(polygon_from_edge(edge_points[0], cursor, n))};
  if (!edge_mode && inscribed != Fit::NotChosen && center) {
    return {polygon_kind(polygon_from_center(*center, n, cursor, inscribed == Fit::Inscribed))};
  }
  return {};
}

MachinePtr new_polygon_command() { return std::make_unique<PolygonCommand>(); }

// ---------------------------------------------------------------------------------------------
// The tool

CommandResult<json> polygon_action(Session& session, const json& args) {
  std::int64_t sides = 4;
  if (const json* given = arg_value(args, "sides"); given && !given->is_null()) {
    std::optional<std::int64_t> value;
    if (given->is_number_unsigned()) {
      const auto u = given->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(kMaxSides)) value = static_cast<std::int64_t>(u);
    } else if (given->is_number_integer()) {
      value = given->get<std::int64_t>();
    }
    if (!value || *value < kMinSides || *value > kMaxSides) {
      return std::unexpected(invalid_params(kPolygonId, "sides must be 3..1024"));
    }
    sides = *value;
  }
  const PointTextReader reader = typed_point_reader(session);
  std::vector<geom::BulgeVertex> vertices;
  if (const auto edge = points_arg(args, "edge", reader)) {
    if (edge->size() < 2) return std::unexpected(invalid_params(kPolygonId, "edge needs 2 points"));
    if ((*edge)[0].distance((*edge)[1]) <= 1e-12) {
      return std::unexpected(invalid_params(kPolygonId, "edge endpoints must differ"));
    }
    vertices = polygon_from_edge((*edge)[0], (*edge)[1], sides);
  } else {
    CommandResult<geom::Vec2> centre = point_arg(kPolygonId, args, "center", reader);
    if (!centre) return std::unexpected(std::move(centre.error()));
    CommandResult<std::optional<double>> radius = positive_number_arg(kPolygonId, args, "radius", false);
    if (!radius) return std::unexpected(std::move(radius.error()));
    if (!*radius) return std::unexpected(invalid_params(kPolygonId, "`radius` (number) is required"));
    const bool inscribed = bool_arg(args, "inscribed", true);
    const json* angle = arg_value(args, "angle");
    geom::Vec2 through = bottom_edge_point(*centre, **radius, sides, inscribed);
    if (angle && angle->is_number() && std::isfinite(angle->get<double>())) {
      const double a = angle->get<double>() * kRadiansPerDegree;
      through = *centre + geom::Vec2{std::cos(a), std::sin(a)} * **radius;
    }
    vertices = polygon_from_center(*centre, sides, through, inscribed);
  }
  CommandResult<doc::Handle> h = session_add_entity(session, polygon_kind(std::move(vertices)));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace ovik::engine
