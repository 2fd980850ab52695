#include "engine/cmd/draw/revcloud.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string_view>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/draw/revcloud_geometry.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kRevcloudId = "revcloud";
constexpr std::string_view kMaxLengthVar = "OVIK_REVCLOUDMAXARCLEN";
constexpr std::string_view kOldMaxLengthVar = "TESSARON_REVCLOUDMAXARCLEN";
// Previews of more vertices than this show the outline instead of the cloud.
constexpr std::size_t kPreviewCloudLimit = 1999;

std::optional<double> finite_header_real(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  const std::optional<double> r = v ? doc::header_value_as_real(*v) : std::nullopt;
  return r && std::isfinite(*r) ? r : std::nullopt;
}

double max_arc_length(const Session& session, double min_length) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return 0.5;
  const std::string_view name = doc::header_var(d->header, kMaxLengthVar) ? kMaxLengthVar : kOldMaxLengthVar;
  const std::optional<double> v = finite_header_real(*d, name);
  return v ? std::max(*v, min_length) : min_length;
}

std::string_view mode_name(RevcloudMode mode) {
  switch (mode) {
    case RevcloudMode::Rectangular: return "Rectangular";
    case RevcloudMode::Polygonal: return "Polygonal";
    case RevcloudMode::Freehand: return "Freehand";
  }
  return "Rectangular";
}

constexpr std::string_view kOutlineKeywords[] = {"Arc length", "Object", "Rectangular", "Polygonal", "Freehand", "Style"};

// The first character of the entry, ASCII lower-cased; none for empty text and other entries.
std::optional<char> first_letter(const CommandInput& input) {
  std::string_view s;
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    s = k->keyword;
  } else if (const auto* t = input.get_if<CommandInput::Text>()) {
    s = t->text;
  } else {
    return std::nullopt;
  }
  if (s.empty()) return '\0';
  return base::to_ascii_lower(s.substr(0, 1)).front();
}

std::vector<geom::Vec2> box_corners(geom::Vec2 a, geom::Vec2 b) { return {a, {b.x, a.y}, b, {a.x, b.y}}; }

doc::EntityKind open_outline(std::vector<geom::Vec2> pts) {
  doc::LwPolyline pl;
  pl.vertices.reserve(pts.size());
  for (const geom::Vec2 p : pts) pl.vertices.push_back({p, 0.0, 0.0, 0.0});
  return doc::make_kind(std::move(pl));
}

}  // namespace

double revcloud_min_arc_length(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return 0.5;
  double v = 0.0;
  if (const auto given = finite_header_real(*d, "REVCLOUDARCLEN")) {
    v = *given;
  } else {
    v = doc::header_int(d->header, "MEASUREMENT", 0) == 1 ? 15.0 : 0.5;
  }
  return std::max(v, 1e-6);
}

MachinePtr new_revcloud_command(const Session& session, RevcloudMode mode) {
  auto c = std::make_unique<RevcloudCommand>();
  c->mode = mode;
  c->min_length = revcloud_min_arc_length(session);
  c->max_length = max_arc_length(session, c->min_length);
  return c;
}

std::string RevcloudCommand::machine_name() const { return "REVCLOUD"; }

StepResult RevcloudCommand::machine_start(Session& session) {
  print_line(session, fmt::format("Minimum arc length: {}   Maximum arc length: {}   Style: Normal   Type: {}",
                                  four_decimals(min_length), four_decimals(max_length), mode_name(mode)));
  return Step::Continue;
}

std::vector<geom::Vec2> RevcloudCommand::path_points(std::optional<geom::Vec2> extra) const {
  std::vector<geom::Vec2> out = points;
  if (extra) out.push_back(*extra);
  if (mode == RevcloudMode::Rectangular && out.size() >= 2) return box_corners(out[0], out[1]);
  return out;
}

Prompt RevcloudCommand::machine_prompt(const Session&) const {
  const PromptAccepts point{.point = true, .enter = true};
  if (pending) return Prompt("Reverse direction", PromptAccepts{.enter = true}).with_keywords({"Yes", "No"}).with_default("No");
  switch (ask) {
    case Ask::MinLength:
      return Prompt("Specify minimum length of arc", PromptAccepts{.number = true, .enter = true})
          .with_default_string(four_decimals(min_length));
    case Ask::MaxLength:
      return Prompt("Specify maximum length of arc", PromptAccepts{.number = true, .enter = true})
          .with_default_string(four_decimals(max_length));
    case Ask::Style:
      return Prompt("Select arc style", PromptAccepts{.enter = true}).with_keywords({"Normal", "Calligraphy"}).with_default("Normal");
    case Ask::None:
      break;
  }
  if (selecting_object) {
    Prompt p("Select object", point);
    p.own_picks = true;  // the command finds the object under the pick itself
    return p;
  }
  if (points.empty()) {
    const std::string_view first = mode == RevcloudMode::Rectangular ? "Specify first corner point"
                                   : mode == RevcloudMode::Polygonal ? "Specify start point"
                                                                     : "Specify first point";
    return Prompt(first, point).with_keywords(std::span<const std::string_view>(kOutlineKeywords)).with_default("Object");
  }
  switch (mode) {
    case RevcloudMode::Rectangular: {
      Prompt p("Specify opposite corner", point);
      p.base_point = points.front();
      p.rectangle = true;
      return p;
    }
    case RevcloudMode::Polygonal: {
      Prompt p("Specify next point", point);
      if (points.size() >= 2) p = std::move(p).with_keywords({"Undo"});
      p.base_point = points.size() == 1 ? points.front() : points.back();
      return p;
    }
    case RevcloudMode::Freehand: {
      Prompt p("Guide crosshairs along cloud path", point);
      p.base_point = points.back();
      return p;
    }
  }
  return Prompt("Specify first corner point", point);
}

std::vector<TransientItem> RevcloudCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (points.empty() || selecting_object) return {};
  std::vector<geom::Vec2> outline = path_points(cursor);
  if (auto cloud = revcloud_arcs(outline, min_length, mode != RevcloudMode::Freehand, false);
      cloud && cloud->size() <= kPreviewCloudLimit) {
    doc::LwPolyline pl;
    pl.vertices = std::move(*cloud);
    pl.closed = true;
    return {doc::make_kind(std::move(pl))};
  }
  std::vector<geom::Vec2> run = points;
  run.push_back(cursor);
  return {open_outline(std::move(run))};
}

StepResult RevcloudCommand::finish(Session& session) {
  const std::vector<geom::Vec2> outline = path_points(std::nullopt);
  auto cloud = revcloud_arcs(outline, min_length, mode != RevcloudMode::Freehand, false);
  if (!cloud) return std::unexpected(failed("The revision cloud needs at least three points enclosing an area."));
  CommandResult<json> made = edit_whole(session, [&]() -> CommandResult<json> {
    CommandResult<doc::Handle> h = add_revision_cloud(session, std::move(*cloud), calligraphy, min_length, std::nullopt);
    if (!h) return std::unexpected(std::move(h.error()));
    return json{};
  });
  if (!made) return std::unexpected(std::move(made.error()));
  print_line(session, "Revision cloud finished.");
  return Step::Done;
}

StepResult RevcloudCommand::step_pending(Session& session, const CommandInput& input) {
  auto [handle, outline] = std::move(*pending);
  pending.reset();
  const bool reverse = first_letter(input) == 'y';
  auto cloud = revcloud_arcs(outline, min_length, false, reverse);
  if (!cloud) return std::unexpected(failed("The object has no area."));
  CommandResult<json> made = edit_whole(session, [&]() -> CommandResult<json> {
    CommandResult<doc::Handle> h = add_revision_cloud(session, std::move(*cloud), calligraphy, min_length, handle);
    if (!h) return std::unexpected(std::move(h.error()));
    return json{};
  });
  if (!made) return std::unexpected(std::move(made.error()));
  print_line(session, "Revision cloud finished.");
  return Step::Done;
}

StepResult RevcloudCommand::step_object(Session& session, const CommandInput& input) {
  std::optional<doc::Handle> object;
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    object = pick_at_cursor(session, p->point);
    if (!object) return std::unexpected(failed("*Invalid selection*"));
  } else if (const auto* s = input.get_if<CommandInput::Selection>()) {
    if (s->handles.empty()) return std::unexpected(failed("*Invalid selection*"));
    object = s->handles.front();
  } else if (input.is<CommandInput::Enter>()) {
    return Step::Cancelled;
  } else {
    return Step::Continue;
  }
  CommandResult<std::vector<geom::Vec2>> outline = revcloud_boundary_of(session, *object);
  if (!outline) return std::unexpected(std::move(outline.error()));
  if (entity_is_locked(session, *object)) return std::unexpected(failed("The object is on a locked layer."));
  if (!revcloud_arcs(*outline, min_length, false, false)) return std::unexpected(failed("The object has no area."));
  pending = std::pair{*object, std::move(*outline)};
  selecting_object = false;
  return Step::Continue;
}

StepResult RevcloudCommand::step_outline(Session& session, const CommandInput& input) {
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    points.push_back(p->point);
    if ((mode == RevcloudMode::Rectangular && points.size() == 2) || points.size() > kMaxCloudArcs) return finish(session);
    return Step::Continue;
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    const std::string_view word = k->keyword;
    if (word == "Undo") {
      if (!points.empty()) points.pop_back();
    } else if (word == "Style") {
      ask = Ask::Style;
    } else if (word == "Object") {
      selecting_object = true;
    } else if (word == "Rectangular") {
      mode = RevcloudMode::Rectangular;
    } else if (word == "Polygonal") {
      mode = RevcloudMode::Polygonal;
    } else if (word == "Freehand") {
      mode = RevcloudMode::Freehand;
    } else if (word == "Arc length") {
      ask = Ask::MinLength;
    }
    return Step::Continue;
  }
  if (input.is<CommandInput::Enter>()) {
    if (!points.empty()) return finish(session);
    selecting_object = true;
  }
  return Step::Continue;
}

StepResult RevcloudCommand::machine_on_input(Session& session, CommandInput input) {
  if (pending) return step_pending(session, input);
  switch (ask) {
    case Ask::MinLength: {
      if (const auto* t = input.get_if<CommandInput::Text>()) {
        const std::optional<double> v = parse_distance(t->text);
        if (!v || !(*v > 0.0)) return std::unexpected(failed("Requires a positive value."));
        CommandResult<doc::Drawing*> d = active_drawing_mut(session);
        if (!d) return std::unexpected(std::move(d.error()));
        min_length = *v;
        max_length = std::max(max_length, min_length);
        doc::set_header_real((*d)->header, "REVCLOUDARCLEN", min_length);
        doc::set_header_real((*d)->header, kMaxLengthVar, max_length);
      }
      ask = Ask::MaxLength;
      return Step::Continue;
    }
    case Ask::MaxLength: {
      if (const auto* t = input.get_if<CommandInput::Text>()) {
        const std::optional<double> v = parse_distance(t->text);
        if (!v || !(*v >= min_length)) return std::unexpected(failed("Requires a value not less than the minimum arc length."));
        CommandResult<doc::Drawing*> d = active_drawing_mut(session);
        if (!d) return std::unexpected(std::move(d.error()));
        max_length = *v;
        doc::set_header_real((*d)->header, kMaxLengthVar, max_length);
      }
      ask = Ask::None;
      return Step::Continue;
    }
    case Ask::Style: {
      if (const auto c = first_letter(input)) calligraphy = *c == 'c';
      ask = Ask::None;
      return Step::Continue;
    }
    case Ask::None:
      break;
  }
  if (selecting_object) return step_object(session, input);
  return step_outline(session, input);
}

// ---------------------------------------------------------------------------------------------
// The tool

CommandResult<json> revcloud_action(Session& session, const json& args) {
  double arc_length = revcloud_min_arc_length(session);
  if (const json* given = arg_value(args, "arcLength"); given && given->is_number()) {
    const double v = given->get<double>();
    if (v > 0.0 && std::isfinite(v)) arc_length = v;
  }
  const bool reverse = bool_arg(args, "reverse", false);
  const std::optional<std::string_view> style = string_arg(args, "style");
  const bool calligraphy = style && base::iequals_ascii(*style, "calligraphy");

  const PointTextReader reader = typed_point_reader(session);
  std::vector<geom::Vec2> outline;
  bool per_edge = true;
  std::optional<doc::Handle> source;
  const json* p1 = arg_value(args, "p1");
  const json* p2 = arg_value(args, "p2");
  const std::optional<geom::Vec2> a = p1 ? json_point(*p1, reader) : std::nullopt;
  const std::optional<geom::Vec2> b = p2 ? json_point(*p2, reader) : std::nullopt;
  if (a && b) {
    outline = box_corners(*a, *b);
  } else if (auto pts = points_arg(args, "points", reader)) {
    outline = std::move(*pts);
  } else if (auto free = points_arg(args, "freehand", reader)) {
    outline = std::move(*free);
    per_edge = false;
  } else if (const json* h = arg_value(args, "handle"); h && json_handle(*h)) {
    source = json_handle(*h);
    CommandResult<std::vector<geom::Vec2>> boundary = revcloud_boundary_of(session, *source);
    if (!boundary) return std::unexpected(std::move(boundary.error()));
    outline = std::move(*boundary);
    per_edge = false;
  } else {
    return std::unexpected(invalid_params(kRevcloudId, "give {p1, p2}, {points}, {freehand} or {handle}"));
  }
  if (outline.size() > kMaxCloudArcs) return std::unexpected(invalid_params(kRevcloudId, "too many points"));
  auto cloud = revcloud_arcs(outline, arc_length, per_edge, reverse);
  if (!cloud) return std::unexpected(invalid_params(kRevcloudId, "the boundary needs an area"));
  CommandResult<doc::Handle> h = add_revision_cloud(session, std::move(*cloud), calligraphy, arc_length, source);
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace ovik::engine
