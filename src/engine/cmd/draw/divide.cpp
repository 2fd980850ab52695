#include "engine/cmd/draw/divide.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "geom/spline.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::int64_t kMinSegments = 2;
constexpr std::int64_t kMaxSegments = 32767;
constexpr std::string_view kDivideId = "divide";
constexpr std::string_view kMeasureId = "measure";

// ---- the tools' pieces ------------------------------------------------------------------------

// The object the tool works on: the first of `handles`, `handle` or the current selection.
CommandResult<doc::Handle> object_arg(const Session& session, std::string_view id, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  const std::vector<doc::Handle> selection = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
  CommandResult<std::vector<doc::Handle>> handles = handles_arg(args, selection);
  if (!handles) return std::unexpected(std::move(handles.error()));
  if (handles->empty()) return std::unexpected(invalid_params(id, "`handle` is required"));
  return handles->front();
}

struct PathObject {
  doc::Entity entity;
  SegmentPath path;
};

CommandResult<PathObject> object_segment_path(const Session& session, doc::Handle handle) {
  CommandResult<doc::Entity> entity = entity_by_handle_cloned(session, handle);
  if (!entity) return std::unexpected(std::move(entity.error()));
  std::optional<SegmentPath> path = entity_to_segments(entity->kind);
  if (!path) return std::unexpected(failed("Cannot divide/measure that object."));
  return PathObject{std::move(*entity), std::move(*path)};
}

CommandError block_not_found(std::string_view name) { return failed(fmt::format("Block \"{}\" not found.", name)); }

CommandResult<void> require_block(const Session& session, const std::optional<std::string_view>& name) {
  if (!name) return {};
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  if (!doc::drawing_find_block(*d, *name)) return std::unexpected(block_not_found(*name));
  return {};
}

// The angle of the mark's tangent in [0, 2π); 0 when it is not finite.
double marker_rotation(geom::Vec2 tangent) {
  const double a = geom::normalize_angle(std::atan2(tangent.y, tangent.x));
  return std::isfinite(a) ? a : 0.0;
}

// A reference to the block at the mark, turned by `rotation`. Block references are placed by
// the block commands, which this build does not have yet.
CommandResult<doc::Handle> insert_marker_block(Session&, std::string_view, geom::Vec2, double) {
  return std::unexpected(failed("inserting blocks is not available in this build"));
}

CommandResult<json> place_path_markers(Session& session, const std::vector<PathPoint>& stations,
                                       const std::optional<std::string_view>& block, bool align) {
  json handles = json::array();
  for (const PathPoint& s : stations) {
    CommandResult<doc::Handle> h =
        block ? insert_marker_block(session, *block, s.point, align ? marker_rotation(s.tangent) : 0.0)
              : session_add_entity(session, doc::make_kind(doc::Point{{s.point.x, s.point.y, 0.0}}));
    if (!h) return std::unexpected(std::move(h.error()));
    handles.push_back(doc::handle_hex(*h));
  }
  return json{{"handles", std::move(handles)}};
}

// The middle of a spline's parameter range, missing knots counting as 0 and 1.
double spline_middle(const geom::Spline& s) {
  const double lo = s.degree < s.knots.size() ? s.knots[s.degree] : 0.0;
  const double hi = s.control.size() < s.knots.size() ? s.knots[s.control.size()] : 1.0;
  return (lo + hi) / 2.0;
}

template <class VertexAt>
bool far_end_of_edges(std::size_t n, bool closed, geom::Vec2 from, VertexAt&& vertex_at) {
  const std::size_t count = closed ? n : (n == 0 ? 0 : n - 1);
  std::vector<PolylineEdge> edges;
  edges.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto [start, bulge] = vertex_at(i);
    edges.push_back({start, vertex_at((i + 1) % n).first, bulge});
  }
  return edges_nearest_param(edges, from) >= static_cast<double>(count) * 0.5;
}

// Whether MEASURE starts from the far end of the path: the end nearer to `from` in parameter
// terms, by kind. A circle always starts at its angle 0.
bool measure_from_far_end(const doc::EntityKind& kind, const SegmentPath& path, geom::Vec2 from) {
  if (doc::kind_if<doc::Circle>(kind)) return false;
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) {
    if (from.distance(arc->center.xy()) <= std::fabs(arc->radius) * 1e-9) return true;
  } else if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind)) {
    return far_end_of_edges(pl->vertices.size(), pl->closed, from, [&](std::size_t i) {
      return std::pair{pl->vertices[i].p, pl->vertices[i].bulge};
    });
  } else if (const auto* p3 = doc::kind_if<doc::Polyline3d>(kind)) {
    return far_end_of_edges(p3->points.size(), p3->closed, from,
                            [&](std::size_t i) { return std::pair{p3->points[i].xy(), 0.0}; });
  } else if (const auto* spline = doc::kind_if<doc::Spline>(kind)) {
    return spline_param_near(*spline, from) >= spline_middle(*spline);
  }
  return path_nearest_param(path, from) >= static_cast<double>(path.segments.size()) * 0.5;
}


// `segments` written as a non-negative whole JSON number (4.0 and 4e0 are not).
CommandResult<std::int64_t> segments_arg(const json& args) {
  const json* given = arg_value(args, "segments");
  const bool whole = given && (given->is_number_unsigned() || (given->is_number_integer() && given->get<std::int64_t>() >= 0));
  if (!whole) return std::unexpected(invalid_params(kDivideId, "`segments` (2..32767) is required"));
  const std::uint64_t n = given->is_number_unsigned() ? given->get<std::uint64_t>()
                                                      : static_cast<std::uint64_t>(given->get<std::int64_t>());
  if (n < static_cast<std::uint64_t>(kMinSegments) || n > static_cast<std::uint64_t>(kMaxSegments)) {
    return std::unexpected(invalid_params(kDivideId, "segments must be 2..32767"));
  }
  return static_cast<std::int64_t>(n);
}

json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

}  // namespace

// ---- stations ---------------------------------------------------------------------------------

std::vector<PathPoint> divide_stations(const SegmentPath& path, std::int64_t n) {
  std::vector<PathPoint> out;
  if (n < 1) return out;
  const std::vector<double> cum = path_cumulative_lengths(path);
  const double total = cum.empty() ? 0.0 : cum.back();
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = path.closed ? 0 : 1; i < n; ++i) {
    const double d = static_cast<double>(i) * total / static_cast<double>(n);
    if (const auto p = path_point_at_distance(path, cum, d)) out.push_back(*p);
  }
  return out;
}

std::vector<PathPoint> measure_stations(const SegmentPath& path, double length) {
  std::vector<PathPoint> out;
  if (!(length > 0.0) || !std::isfinite(length)) return out;
  const std::vector<double> cum = path_cumulative_lengths(path);
  const double total = cum.empty() ? 0.0 : cum.back();
  for (std::size_t k = 1; out.size() < kMaxMeasureMarks; ++k) {
    const double d = static_cast<double>(k) * length;
    if (!(d < total - 1e-9)) break;
    if (const auto p = path_point_at_distance(path, cum, d)) out.push_back(*p);
  }
  return out;
}

// ---- the tools --------------------------------------------------------------------------------

CommandResult<json> divide_action(Session& session, const json& args) {
  CommandResult<doc::Handle> handle = object_arg(session, kDivideId, args);
  if (!handle) return std::unexpected(std::move(handle.error()));
  CommandResult<std::int64_t> segments = segments_arg(args);
  if (!segments) return std::unexpected(std::move(segments.error()));
  const std::optional<std::string_view> block = string_arg(args, "block");
  if (CommandResult<void> ok = require_block(session, block); !ok) return std::unexpected(std::move(ok.error()));
  CommandResult<PathObject> object = object_segment_path(session, *handle);
  if (!object) return std::unexpected(std::move(object.error()));
  return place_path_markers(session, divide_stations(object->path, *segments), block, bool_arg(args, "align", true));
}

CommandResult<json> measure_action(Session& session, const json& args) {
  CommandResult<doc::Handle> handle = object_arg(session, kMeasureId, args);
  if (!handle) return std::unexpected(std::move(handle.error()));
  CommandResult<double> length = number_arg(kMeasureId, args, "length");
  if (!length) return std::unexpected(std::move(length.error()));
  CommandResult<PathObject> object = object_segment_path(session, *handle);
  if (!object) return std::unexpected(std::move(object.error()));
  const double total = path_length(object->path);
  if (!(*length > 0.0) || !(total / *length <= static_cast<double>(kMaxMeasureMarks))) {
    return std::unexpected(invalid_params(kMeasureId, "length must be positive (and not tiny)"));
  }
  const std::optional<std::string_view> block = string_arg(args, "block");
  if (CommandResult<void> ok = require_block(session, block); !ok) return std::unexpected(std::move(ok.error()));
  if (const auto from = opt_point_arg(args, "from", typed_point_reader(session))) {
    if (measure_from_far_end(object->entity.kind, object->path, *from)) object->path = reverse_path(std::move(object->path));
  }
  return place_path_markers(session, measure_stations(object->path, *length), block, bool_arg(args, "align", true));
}

// ---- the command ------------------------------------------------------------------------------

std::string DivideMeasureCommand::machine_name() const { return measure ? "MEASURE" : "DIVIDE"; }

Prompt DivideMeasureCommand::machine_prompt(const Session&) const {
  switch (step) {
    case 0: {
      Prompt p(measure ? "Select object to measure" : "Select object to divide", PromptAccepts{.point = true, .enter = true});
      p.own_picks = true;  // the command finds the object under the pick itself
      return p;
    }
    case 1: {
      Prompt p = measure ? Prompt("Specify length of segment", PromptAccepts{.point = true, .number = true, .enter = true})
                         : Prompt("Enter the number of segments", PromptAccepts{.number = true, .enter = true});
      if (!block) p = std::move(p).with_keywords({"Block"});
      if (measure && picked) p.base_point = picked->second;
      return p;
    }
    case 2: {
      Prompt p("Enter name of block to insert", PromptAccepts{.text = true, .enter = true});
      p.block_name = true;
      return p;
    }
    default:
      return Prompt("Align block with object?", PromptAccepts{.enter = true}).with_keywords({"Yes", "No"}).with_default("Y");
  }
}

json DivideMeasureCommand::tool_args() const {
  json args = json::object();
  if (picked) {
    args["handle"] = doc::handle_hex(picked->first);
    args["from"] = json::array({finite_or_null(picked->second.x), finite_or_null(picked->second.y)});
  }
  args["align"] = align;
  if (block) args["block"] = *block;
  return args;
}

StepResult DivideMeasureCommand::pick(Session& session, doc::Handle handle, geom::Vec2 point) {
  CommandResult<PathObject> object = object_segment_path(session, handle);
  if (!object) return std::unexpected(std::move(object.error()));
  picked = std::pair{handle, point};
  step = 1;
  return Step::Continue;
}

StepResult DivideMeasureCommand::run_tool(Session& session, json args) {
  // A failure part way keeps none of the marks placed before it.
  CommandResult<json> done = edit_whole(session, [&] {
    return measure ? measure_action(session, args) : divide_action(session, args);
  });
  if (!done) return std::unexpected(std::move(done.error()));
  return Step::Done;
}

StepResult DivideMeasureCommand::machine_on_input(Session& session, CommandInput input) {
  const auto invalid = [] { return StepResult(std::unexpected(failed("Invalid input."))); };
  switch (step) {
    case 0: {
      if (const auto* p = input.get_if<CommandInput::Point>()) {
        const std::optional<doc::Handle> hit = pick_at_cursor(session, p->point);
        if (!hit) return std::unexpected(failed("*Invalid selection*"));
        return pick(session, *hit, p->point);
      }
      if (input.is<CommandInput::Enter>()) return Step::Cancelled;
      return invalid();
    }
    case 1: {
      if (const auto* k = input.get_if<CommandInput::Keyword>(); k && k->keyword == "Block") {
        step = 2;
        return Step::Continue;
      }
      if (!measure) {
        const auto* t = input.get_if<CommandInput::Text>();
        const std::optional<std::int64_t> n = t ? typed_count(t->text, kMinSegments, kMaxSegments) : std::nullopt;
        if (!n) {
          return std::unexpected(failed(block ? "Requires an integer between 2 and 32767."
                                              : "Requires an integer between 2 and 32767, or option keyword."));
        }
        json args = tool_args();
        args["segments"] = *n;
        return run_tool(session, std::move(args));
      }
      std::optional<double> length;
      if (const auto* p = input.get_if<CommandInput::Point>()) {
        length = picked ? picked->second.distance(p->point) : 0.0;
      } else if (const auto* t = input.get_if<CommandInput::Text>()) {
        length = parse_distance(t->text);
        if (!length) return std::unexpected(failed("Requires a number."));
      } else if (input.is<CommandInput::Enter>()) {
        return Step::Cancelled;
      } else {
        return invalid();
      }
      json args = tool_args();
      args["length"] = finite_or_null(*length);
      return run_tool(session, std::move(args));
    }
    case 2: {
      std::string name;
      if (const auto* k = input.get_if<CommandInput::Keyword>()) {
        name = std::string(base::trim(k->keyword));
      } else if (const auto* t = input.get_if<CommandInput::Text>()) {
        name = std::string(base::trim(t->text));
      } else if (input.is<CommandInput::Enter>()) {
        return Step::Cancelled;
      } else {
        return invalid();
      }
      if (CommandResult<void> ok = require_block(session, std::string_view(name)); !ok) {
        return std::unexpected(std::move(ok.error()));
      }
      block = std::move(name);
      step = 3;
      return Step::Continue;
    }
    default: {
      std::string answer;
      if (const auto* k = input.get_if<CommandInput::Keyword>()) {
        answer = base::to_ascii_lower(k->keyword);
      } else if (const auto* t = input.get_if<CommandInput::Text>()) {
        answer = base::to_ascii_lower(base::trim(t->text));
      } else if (input.is<CommandInput::Enter>()) {
        step = 1;
        return Step::Continue;
      } else {
        return invalid();
      }
      align = answer.empty() || answer.front() != 'n';
      step = 1;
      return Step::Continue;
    }
  }
}

MachinePtr new_divide_command() { return std::make_unique<DivideMeasureCommand>(false); }
MachinePtr new_measure_command() { return std::make_unique<DivideMeasureCommand>(true); }

}  // namespace ovik::engine
