#include "engine/cmd/draw/line.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/osnap_words.hpp"
#include "engine/input/point.hpp"
#include "engine/input/point_state.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"
#include "engine/snap/snap.hpp"
#include "forms/entity.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kLineId = "line";
constexpr std::string_view kPlineId = "pline";

doc::EntityKind line_kind(geom::Vec2 a, geom::Vec2 b) {
  return doc::make_kind(doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}});
}

CommandResult<doc::Handle> add_line_between(Session& session, geom::Vec2 a, geom::Vec2 b) {
  return session_add_entity(session, line_kind(a, b));
}

// Only the JSON boolean true closes.
bool closed_flag(const json& args) {
  if (!args.is_object()) return false;
  auto it = args.find("closed");
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

const json* line_member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<double> finite_json_number(const json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  const double v = value->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The width keys of a `pline` vertex: the tool's own, then those of the polyline's JSON form, so
// the vertices of an entity's form can be fed back.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kVertexWidthKeys{{
    {"startWidth", forms::kVertexKeys.start_width},
    {"endWidth", forms::kVertexKeys.end_width},
}};

// A finite width under the tool's key, else under the form's key, else 0.
double vertex_width(const json& element, const std::pair<std::string_view, std::string_view>& keys) {
  if (const auto w = finite_json_number(line_member(element, keys.first))) return *w;
  return finite_json_number(line_member(element, keys.second)).value_or(0.0);
}

bool is_tangent_pick(const DeferredSnap& snap) { return static_cast<std::uint32_t>(snap.snap) == kSnapTangent; }
bool is_perpendicular_pick(const DeferredSnap& snap) {
  return static_cast<std::uint32_t>(snap.snap) == kSnapPerpendicular;
}

bool finite_point(geom::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Candidate points on the picked curve for a line whose other end is q.
std::vector<geom::Vec2> deferred_candidates(const DeferredSnap& snap, geom::Vec2 q) {
  if (is_perpendicular_pick(snap)) return perpendicular_feet(snap.curve, q, snap.pick);
  if (is_tangent_pick(snap)) return deferred_tangent_points(snap.curve, q);
  return {};
}

DeferredPick as_deferred_pick(const DeferredSnap& s) {
  return DeferredPick{s.curve, s.pick, static_cast<std::uint32_t>(s.snap)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Automation tools

CommandResult<json> line_tool(Session& session, const json& args) {
  const auto points = points_arg(args, "points", typed_point_reader(session));
  if (!points) return std::unexpected(invalid_params(kLineId, "`points` [[x,y],...] (2 or more) is required"));
  if (points->size() < 2) return std::unexpected(invalid_params(kLineId, "need at least 2 points"));
  const std::vector<geom::Vec2> kept = dedupe_consecutive_points(*points);
  if (kept.size() < 2) return std::unexpected(invalid_params(kLineId, "need at least 2 different points"));

  json handles = json::array();
  auto add = [&](geom::Vec2 a, geom::Vec2 b) -> CommandResult<void> {
    CommandResult<doc::Handle> h = add_line_between(session, a, b);
    if (!h) return std::unexpected(std::move(h.error()));
    handles.push_back(doc::handle_hex(*h));
    return {};
  };
  for (std::size_t i = 1; i < kept.size(); ++i) {
    if (CommandResult<void> r = add(kept[i - 1], kept[i]); !r) return std::unexpected(std::move(r.error()));
  }
  if (closed_flag(args) && kept.size() >= 3 && kept.back().distance(kept.front()) > 1e-12) {
    if (CommandResult<void> r = add(kept.back(), kept.front()); !r) return std::unexpected(std::move(r.error()));
  }
  return json{{"handles", std::move(handles)}};
}

CommandResult<json> pline_tool(Session& session, const json& args) {
  const json* list = line_member(args, "vertices");
  if (!list) list = line_member(args, "points");
  if (list && !list->is_array()) list = nullptr;

  bool widths_given = false;
  if (list) {
    for (const json& element : *list) {
      if (!element.is_object()) continue;
      for (const auto& keys : kVertexWidthKeys) {
        for (std::string_view key : {keys.first, keys.second}) {
          CommandResult<std::optional<double>> w = positive_number_arg(kPlineId, element, key, true);
          if (!w) return std::unexpected(std::move(w.error()));
          if (*w) widths_given = true;
        }
      }
    }
  }

  const PointTextReader reader = typed_point_reader(session);
  std::vector<geom::BulgeVertex> vertices;
  if (list) {
    for (const json& element : *list) {
      if (const auto p = json_point(element, reader)) {
        vertices.push_back(geom::BulgeVertex{*p});
        continue;
      }
      const json* at = line_member(element, "p");
      const auto p = at ? json_point(*at, reader) : std::nullopt;
      if (!p) continue;  // neither form: skipped
      geom::BulgeVertex v{*p};
      v.bulge = finite_json_number(line_member(element, "bulge")).value_or(0.0);
      v.start_width = vertex_width(element, kVertexWidthKeys[0]);
      v.end_width = vertex_width(element, kVertexWidthKeys[1]);
      vertices.push_back(v);
    }
  }
  if (vertices.size() < 2) return std::unexpected(invalid_params(kPlineId, "`vertices` needs at least 2 points"));

  CommandResult<std::optional<double>> width = positive_number_arg(kPlineId, args, "width", true);
  if (!width) return std::unexpected(std::move(width.error()));
  const doc::Drawing* drawing = active_drawing(session);
  if (!drawing) return std::unexpected(no_active_document());

  doc::LwPolyline pline;
  if (*width) {
    pline.const_width = **width;
  } else if (!widths_given) {
    const double plinewid = doc::header_real(drawing->header, "PLINEWID", 0.0);
    pline.const_width = plinewid > 0.0 ? plinewid : 0.0;
  }
  pline.elevation = doc::header_real(drawing->header, "ELEVATION", 0.0);
  pline.closed = closed_flag(args);
  pline.plinegen = false;
  pline.vertices = std::move(vertices);
  CommandResult<doc::Handle> h = session_add_entity(session, doc::make_kind(std::move(pline)));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

// ---------------------------------------------------------------------------------------------
// Solving picked ends

std::optional<std::pair<geom::Vec2, geom::Vec2>> resolve_line_ends(const LineEnd& a, const LineEnd& b) {
  const auto* pa = std::get_if<geom::Vec2>(&a);
  const auto* pb = std::get_if<geom::Vec2>(&b);
  if (pa && pb) {
    if (!finite_point(*pa) || !finite_point(*pb)) return std::nullopt;
    return std::make_pair(*pa, *pb);
  }
  if (pa) {
    auto swapped = resolve_line_ends(b, a);
    if (!swapped) return std::nullopt;
    return std::make_pair(swapped->second, swapped->first);
  }
  if (!pb) {
    // Two picked ends: of the lines that satisfy both picks, the one whose ends lie nearest the
    // two picked points.
    const DeferredSnap& first = std::get<DeferredSnap>(a);
    const DeferredSnap& second = std::get<DeferredSnap>(b);
    const auto lines = lines_between_deferred_picks(as_deferred_pick(first), as_deferred_pick(second));
    if (!lines) return std::nullopt;
    std::optional<std::pair<geom::Vec2, geom::Vec2>> best;
    double best_cost = std::numeric_limits<double>::infinity();
    for (const auto& [p, q] : *lines) {
      if (!finite_point(p) || !finite_point(q) || !(p.distance(q) > 1e-9)) continue;
      const double cost = p.distance(first.pick) + q.distance(second.pick);
      if (std::isfinite(cost) && cost < best_cost) {
        best_cost = cost;
        best = std::make_pair(p, q);
      }
    }
    return best;
  }
  if (!finite_point(*pb)) return std::nullopt;
  const DeferredSnap& snap = std::get<DeferredSnap>(a);

  std::optional<std::pair<geom::Vec2, geom::Vec2>> best;
  double best_cost = std::numeric_limits<double>::infinity();
  for (const geom::Vec2 c : deferred_candidates(snap, *pb)) {
    if (!finite_point(c) || !(c.distance(*pb) > 1e-9)) continue;
    const double cost = c.distance(snap.pick);
    if (std::isfinite(cost) && cost < best_cost) {
      best_cost = cost;
      best = std::make_pair(c, *pb);
    }
  }
  return best;
}

std::optional<geom::Vec2> tangent_point_at_angle(const DeferredSnap& end, double angle) {
  const geom::Vec2 n{std::cos(angle + geom::kPi / 2.0), std::sin(angle + geom::kPi / 2.0)};
  auto pair_for = [&](double cx, double cy, double r) {
    const geom::Vec2 c{cx, cy};
    return std::make_pair(c + n * r, c - n * r);
  };
  if (const auto* circle = std::get_if<SnapCircle>(&end.curve)) {
    const auto [first, second] = pair_for(circle->cx, circle->cy, circle->radius);
    return first.distance(end.pick) < second.distance(end.pick) ? first : second;
  }
  if (const auto* arc = std::get_if<SnapArc>(&end.curve)) {
    const auto [first, second] = pair_for(arc->cx, arc->cy, arc->radius);
    const bool first_in = point_on_arc_sweep(end.curve, first);
    const bool second_in = point_on_arc_sweep(end.curve, second);
    if (first_in && second_in) return first.distance(end.pick) < second.distance(end.pick) ? first : second;
    if (first_in) return first;
    if (second_in) return second;
  }
  return std::nullopt;
}

StepResult complete_deferred_line(LineCommand& command, Session& session, const DeferredSnap& first,
                                  const LineEnd& second) {
  const auto ends = resolve_line_ends(first, second);
  if (!ends) {
    return std::unexpected(failed(fmt::format("No {} line through that point; pick another point.",
                                              is_tangent_pick(first) ? "tangent" : "perpendicular")));
  }
  CommandResult<doc::Handle> h = add_line_between(session, ends->first, ends->second);
  if (!h) return std::unexpected(std::move(h.error()));
  command.lines.push_back(*h);
  command.points = {ends->first, ends->second};
  session.point_entry->last_point = ends->second;
  command.first_end.reset();
  return Step::Continue;
}

// ---------------------------------------------------------------------------------------------
// The LINE command

std::string LineCommand::machine_name() const { return "LINE"; }

Prompt LineCommand::machine_prompt(const Session&) const {
  const PromptAccepts accepts{.point = true, .enter = true};
  Prompt prompt;
  if (points.empty() && !first_end) {
    prompt = Prompt("Specify first point", accepts);
  } else if (points.size() >= 3) {
    prompt = Prompt("Specify next point", accepts).with_keywords({"Close", "Undo"});
  } else {
    prompt = Prompt("Specify next point", accepts).with_keywords({"Undo"});
  }
  if (!points.empty()) prompt.base_point = points.back();
  prompt.deferred_snap = true;
  return prompt;
}

StepResult LineCommand::machine_on_input(Session& session, CommandInput input) {
  if (first_end && points.empty()) {
    const DeferredSnap first = *first_end;
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      const std::optional<PolarHint> polar = std::exchange(session.point_entry->point_entry_hint, std::nullopt);
      if (polar && is_tangent_pick(first)) {
        if (const auto start = tangent_point_at_angle(first, polar->angle)) {
          const geom::Vec2 end = *start + geom::Vec2{std::cos(polar->angle), std::sin(polar->angle)} * polar->distance;
          CommandResult<doc::Handle> h = add_line_between(session, *start, end);
          if (!h) return std::unexpected(std::move(h.error()));
          lines.push_back(*h);
          points = {*start, end};
          session.point_entry->last_point = end;
          first_end.reset();
          return Step::Continue;
        }
      }
      return complete_deferred_line(*this, session, first, p->point);
    }
    if (const auto* s = input.get_if<DeferredSnap>()) return complete_deferred_line(*this, session, first, *s);
  }

  auto add_point = [&](geom::Vec2 p) -> StepResult {
    if (points.empty()) {
      points.push_back(p);
      return Step::Continue;
    }
    if (points.back().distance(p) <= 1e-12) return Step::Continue;
    CommandResult<doc::Handle> h = add_line_between(session, points.back(), p);
    if (!h) return std::unexpected(std::move(h.error()));
    lines.push_back(*h);
    points.push_back(p);
    return Step::Continue;
  };

  if (const auto* p = input.get_if<CommandInput::Point>()) return add_point(p->point);
  if (const auto* s = input.get_if<DeferredSnap>()) {
    if (points.empty()) {
      first_end = *s;
      return Step::Continue;
    }
    const auto ends = resolve_line_ends(points.back(), *s);
    if (!ends) return std::unexpected(failed("No tangent or perpendicular from the last point."));
    return add_point(ends->second);
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    if (k->keyword == "Undo") {
      if (first_end) {
        first_end.reset();
        return Step::Continue;
      }
      if (!lines.empty()) {
        const doc::Handle last = lines.back();
        lines.pop_back();
        CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
        if (!drawing) return std::unexpected(std::move(drawing.error()));
        doc::remove_entity(**drawing, last);
      }
      if (!points.empty()) points.pop_back();
      return Step::Continue;
    }
    if (k->keyword == "Close") {
      if (!points.empty()) {
        CommandResult<doc::Handle> h = add_line_between(session, points.back(), points.front());
        if (!h) return std::unexpected(std::move(h.error()));
        lines.push_back(*h);
      }
      return Step::Done;
    }
  }
  if (input.is<CommandInput::Enter>()) return Step::Done;
  return std::unexpected(failed("Point or option keyword required."));
}

std::vector<TransientItem> LineCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (!first_end) {
    if (points.empty()) return {};
    return {line_kind(points.back(), cursor)};
  }
  const auto ends = resolve_line_ends(*first_end, cursor);
  if (!ends) return {};
  return {line_kind(ends->first, ends->second)};
}

MachinePtr new_line_command() { return std::make_unique<LineCommand>(); }

}  // namespace ovik::engine
