#include "engine/cmd/draw/pline.hpp"

#include <algorithm>
#include <cmath>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/draw/chain.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

constexpr std::string_view kPlinePointOrKeyword = "Point or option keyword required.";

// The polyline as stored: with a constant width the vertices carry none.
geom::BulgeVertex stored_vertex(const geom::BulgeVertex& v, bool uniform) {
  return uniform ? geom::BulgeVertex{v.p, v.bulge, 0.0, 0.0} : v;
}

bool width_matches(const geom::BulgeVertex& v, double w) { return v.start_width == w && v.end_width == w; }

// The drawing's polyline with that handle, for changing in place.
CommandResult<doc::LwPolyline*> pline_in_drawing(Session& session, doc::Handle handle) {
  CommandResult<doc::Entity*> e = entity_for_editing(session, handle);
  if (!e) return std::unexpected(std::move(e.error()));
  doc::LwPolyline* pl = doc::kind_if<doc::LwPolyline>((*e)->kind);
  if (!pl) return std::unexpected(failed("the polyline drawn so far is no longer a polyline"));
  return pl;
}

// The bulge of the tangent arc from the last vertex to the point; none straight behind, where
// no arc leaves tangentially.
std::optional<double> pline_tangent_bulge(const std::vector<geom::BulgeVertex>& vertices, geom::Vec2 p) {
  const double bulge = tangent_arc_bulge(vertices, p);
  if (!std::isfinite(bulge) || std::fabs(bulge) > 1e9) return std::nullopt;
  return bulge;
}

}  // namespace

std::string PlineCommand::machine_name() const { return "PLINE"; }

geom::Vec2 PlineCommand::end_direction() const {
  const std::size_t n = vertices.size();
  if (n < 2) return {1.0, 0.0};
  return polyline_piece_end_direction(vertices[n - 2].p, vertices[n - 1].p, vertices[n - 2].bulge);
}

StepResult PlineCommand::machine_start(Session& session) {
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  elevation = draw_setting_real(session, "ELEVATION", 0.0);
  const double plinewid = draw_setting_real(session, "PLINEWID", 0.0);
  start_width = end_width = plinewid < 0.0 ? 0.0 : plinewid;
  return Step::Continue;
}

Prompt PlineCommand::machine_prompt(const Session& session) const {
  const PromptAccepts point{.point = true, .enter = true};
  if (width_step != WidthStep::None) {
    const bool start = width_step == WidthStep::Start;
    std::string message = start ? "Specify starting " : "Specify ending ";
    message += half_width ? "half-width" : "width";
    const double w = (start ? start_width : end_width) / (half_width ? 2.0 : 1.0);
    return Prompt(message, PromptAccepts{.number = true, .enter = true}).with_default_string(four_decimals(w));
  }
  if (vertices.empty()) return Prompt("Specify start point", point);
  if (option_step) return pline_arc_prompt(*option_step, vertices.back().p, end_direction(), session);
  Prompt prompt;
  if (arc_mode) {
    prompt = Prompt("Specify endpoint of arc", point)
                 .with_keywords({"Angle", "CEnter", "CLose", "Direction", "Halfwidth", "Line", "Radius", "Second pt",
                                 "Undo", "Width"});
  } else if (vertices.size() >= 2) {
    prompt = Prompt("Specify next point", point).with_keywords({"Arc", "Close", "Halfwidth", "Length", "Undo", "Width"});
  } else {
    prompt = Prompt("Specify next point", point).with_keywords({"Arc", "Halfwidth", "Length", "Undo", "Width"});
  }
  prompt.base_point = vertices.back().p;
  return prompt;
}

StepResult PlineCommand::machine_on_input(Session& session, CommandInput input) {
  if (width_step != WidthStep::None) {
    std::optional<double> value;
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      const auto typed = parse_distance(t->text);
      if (!typed || !std::isfinite(*typed)) return std::unexpected(failed("Requires a distance."));
      value = std::max(*typed, 0.0) * (half_width ? 2.0 : 1.0);
    } else if (!input.is<CommandInput::Enter>()) {
      return Step::Continue;
    }
    if (width_step == WidthStep::Start) {
      if (value) start_width = *value;
      end_width = start_width;
      width_step = WidthStep::End;
      return Step::Continue;
    }
    CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
    if (!drawing) return std::unexpected(std::move(drawing.error()));
    if (value) end_width = *value;
    width_step = WidthStep::None;
    doc::set_header_real((*drawing)->header, "PLINEWID", end_width);
    return Step::Continue;
  }

  // The last vertex starts the new segment: it takes the current widths and the bulge, and the
  // point ends the segment.
  auto append = [&](geom::Vec2 p, double bulge) -> StepResult {
    geom::BulgeVertex& last = vertices.back();
    last.start_width = start_width;
    last.end_width = end_width;
    last.bulge = bulge;
    start_width = end_width;
    vertices.push_back(geom::BulgeVertex{p});
    CommandResult<void> synced = sync_pline_entity(session, false);
    if (!synced) return std::unexpected(std::move(synced.error()));
    return Step::Continue;
  };

  if (option_step && !vertices.empty()) {
    CommandResult<PlineArcOutcome> outcome =
        pline_arc_input(*option_step, vertices.back().p, end_direction(), session, input);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (const auto* next = std::get_if<PlineArcStep>(&*outcome)) {
      option_step = *next;
      return Step::Continue;
    }
    option_step.reset();
    if (const auto* segment = std::get_if<BulgeStep>(&*outcome)) return append(segment->end, segment->bulge);
    return Step::Continue;
  }

  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (vertices.empty()) {
      print_line(session, "Current line-width is " + four_decimals(start_width));
      vertices.push_back(geom::BulgeVertex{p->point});
      return Step::Continue;
    }
    double bulge = 0.0;
    if (arc_mode) {
      const auto tangent = pline_tangent_bulge(vertices, p->point);
      if (!tangent) return std::unexpected(failed("Invalid arc for these values."));
      bulge = *tangent;
    }
    return append(p->point, bulge);
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    const std::string& w = k->keyword;
    if (w == "Arc" || w == "Line") {
      arc_mode = w == "Arc";
      return Step::Continue;
    }
    if (w == "Undo") {
      if (!vertices.empty()) {
        vertices.pop_back();
        if (!vertices.empty()) vertices.back() = geom::BulgeVertex{vertices.back().p};
        const std::size_t n = vertices.size();
        arc_mode = n >= 2 && vertices[n - 2].bulge != 0.0;
        CommandResult<void> synced = sync_pline_entity(session, false);
        if (!synced) return std::unexpected(std::move(synced.error()));
      }
      return Step::Continue;
    }
    if (w == "Close" || w == "CLose") {
      if (!vertices.empty()) {
        geom::BulgeVertex& last = vertices.back();
        if (arc_mode) {
          const auto tangent = pline_tangent_bulge(vertices, vertices.front().p);
          if (!tangent) return std::unexpected(failed("Invalid arc for these values."));
          last.bulge = *tangent;
        }
        last.start_width = start_width;
        last.end_width = end_width;
        start_width = end_width;
      }
      CommandResult<void> synced = sync_pline_entity(session, true);
      if (!synced) return std::unexpected(std::move(synced.error()));
      return Step::Done;
    }
    if (w == "Width" || w == "Halfwidth") {
      width_step = WidthStep::Start;
      half_width = w == "Halfwidth";
      return Step::Continue;
    }
    if (const auto step = pline_arc_keyword_step(w, arc_mode); step && !vertices.empty()) {
      option_step = *step;
      return Step::Continue;
    }
    return std::unexpected(failed(std::string(kPlinePointOrKeyword)));
  }
  if (input.is<CommandInput::Enter>()) return Step::Done;
  return std::unexpected(failed(std::string(kPlinePointOrKeyword)));
}

std::optional<double> PlineCommand::uniform_width(bool closed) {
  const std::size_t segments = closed ? vertices.size() : vertices.size() - 1;
  const double w = vertices.front().start_width;
  if (w != counted_width_ || counted_ > segments) {
    counted_ = 0;
    mismatches_ = 0;
    counted_width_ = w;
  }
  for (; counted_ < segments; ++counted_) mismatches_ += !width_matches(vertices[counted_], w);
  if (mismatches_ != 0) return std::nullopt;
  return w;
}

CommandResult<void> PlineCommand::sync_pline_entity(Session& session, bool closed) {
  if (vertices.size() < 2) {
    if (handle) {
      CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
      if (!drawing) return std::unexpected(std::move(drawing.error()));
      doc::remove_entity(**drawing, *handle);
      handle.reset();
      synced_count_ = 0;
    }
    return {};
  }
  const std::optional<double> uniform = uniform_width(closed);
  if (!handle) {
    doc::LwPolyline pl;
    pl.vertices.reserve(vertices.size());
    for (const geom::BulgeVertex& v : vertices) pl.vertices.push_back(stored_vertex(v, uniform.has_value()));
    pl.closed = closed;
    pl.const_width = uniform.value_or(0.0);
    pl.elevation = elevation;
    pl.plinegen = false;
    CommandResult<doc::Handle> added = session_add_entity(session, doc::make_kind(std::move(pl)));
    if (!added) return std::unexpected(std::move(added.error()));
    handle = *added;
  } else {
    CommandResult<doc::LwPolyline*> found = pline_in_drawing(session, *handle);
    if (!found) return std::unexpected(std::move(found.error()));
    doc::LwPolyline& pl = **found;
    // Only the vertices from the one before the old end on can have changed, unless the width
    // form or the closed flag did.
    std::size_t from = std::min(synced_count_, vertices.size());
    from = from == 0 ? 0 : from - 1;
    if (uniform != synced_uniform_ || closed != synced_closed_ || pl.vertices.size() != synced_count_) from = 0;
    pl.vertices.resize(vertices.size());
    for (std::size_t i = from; i < vertices.size(); ++i) pl.vertices[i] = stored_vertex(vertices[i], uniform.has_value());
    pl.closed = closed;
    pl.const_width = uniform.value_or(0.0);
    pl.elevation = elevation;
    pl.plinegen = false;
  }
  synced_count_ = vertices.size();
  synced_closed_ = closed;
  synced_uniform_ = uniform;
  return {};
}

std::vector<TransientItem> PlineCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (vertices.empty()) return {};
  const geom::Vec2 last = vertices.back().p;
  auto two_vertex = [&](geom::Vec2 end, double bulge) -> std::vector<TransientItem> {
    doc::LwPolyline pl;
    pl.vertices = {geom::BulgeVertex{last, bulge}, geom::BulgeVertex{end}};
    return {doc::make_kind(std::move(pl))};
  };
  if (option_step) {
    const auto segment = pline_arc_from_point(*option_step, last, end_direction(), cursor);
    if (!segment) return {};
    return two_vertex(segment->end, segment->bulge);
  }
  if (!arc_mode) return {doc::make_kind(doc::Line{{last.x, last.y, 0.0}, {cursor.x, cursor.y, 0.0}})};
  const auto bulge = pline_tangent_bulge(vertices, cursor);
  if (!bulge) return {};
  return two_vertex(cursor, *bulge);
}

MachinePtr new_pline_command() { return std::make_unique<PlineCommand>(); }

}  // namespace ovik::engine
