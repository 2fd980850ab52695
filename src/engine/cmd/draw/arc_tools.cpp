// The automation twins of the arc variants and of the continued arc.

#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/entity.hpp"
#include "engine/cmd/draw/arc.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point_state.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kArcVariantId = "arc";
constexpr std::string_view kArcContinueId = "arc.continue";

// A number under the key, absent when missing or not a number.
std::optional<double> arc_number(const json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// `direction`: degrees, or a vector longer than 1e-12; its angle in radians.
std::optional<double> direction_arg(const json& args) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find("direction");
  if (it == args.end()) return std::nullopt;
  if (it->is_number()) {
    const double degrees = it->get<double>();
    if (!std::isfinite(degrees)) return std::nullopt;
    return degrees * kRadiansPerDegree;
  }
  const auto v = json_point(*it, PointTextReader{});
  if (!v || !(v->length() > 1e-12)) return std::nullopt;
  return geom::vec2_angle(*v);
}

CommandResult<json> add_arc_answer(Session& session, const ArcGeom& arc) {
  CommandResult<doc::Handle> h = session_add_entity(session, arc_entity_kind(arc));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace

CommandResult<json> arc_variant_action(Session& session, const json& args) {
  const PointTextReader reader = typed_point_reader(session);
  const auto start = opt_point_arg(args, "start", reader);
  const auto centre = opt_point_arg(args, "center", reader);
  const auto end = opt_point_arg(args, "end", reader);
  if (!start || (!centre && !end)) {
    return std::unexpected(invalid_params(kArcVariantId, "give start with center and/or end (see params)"));
  }
  std::optional<ArcGeom> arc;
  if (centre) {
    if (end) {
      arc = geom::arc_from_start_center_end(*start, *centre, *end);
    } else if (const auto angle = arc_number(args, "angle")) {
      arc = arc_start_centre_angle(*start, *centre, *angle * kRadiansPerDegree);
    } else if (const auto length = arc_number(args, "length")) {
      arc = arc_start_centre_chord(*start, *centre, *length);
    } else {
      return std::unexpected(invalid_params(kArcVariantId, "start+center needs `end`, `angle` or `length`"));
    }
  } else if (const auto angle = arc_number(args, "angle")) {
    arc = arc_start_end_angle(*start, *end, *angle * kRadiansPerDegree);
  } else if (const auto direction = direction_arg(args)) {
    arc = arc_start_tangent_end(*start, geom::Vec2{std::cos(*direction), std::sin(*direction)}, *end);
  } else if (const auto radius = arc_number(args, "radius")) {
    arc = arc_start_end_radius(*start, *end, *radius);
  } else {
    return std::unexpected(invalid_params(kArcVariantId, "start+end needs `angle`, `direction` or `radius`"));
  }
  if (!arc || !arc_is_storable(*arc)) {
    return std::unexpected(invalid_params(kArcVariantId, "these values do not define an arc"));
  }
  return add_arc_answer(session, *arc);
}

CommandResult<json> arc_continue_action(Session& session, const json& args) {
  const PointTextReader reader = typed_point_reader(session);
  CommandResult<geom::Vec2> end = point_arg(kArcContinueId, args, "end", reader);
  if (!end) return std::unexpected(std::move(end.error()));
  std::optional<ArcContinuation> from;
  const auto start = opt_point_arg(args, "start", reader);
  const auto direction = direction_arg(args);
  if (start && direction) {
    from = ArcContinuation{*start, geom::Vec2{std::cos(*direction), std::sin(*direction)}};
  } else {
    from = last_line_or_arc(session);
    if (!from) return std::unexpected(invalid_params(kArcContinueId, "no line or arc to continue from"));
  }
  const auto arc = arc_start_tangent_end(from->start, from->tangent, *end);
  if (!arc || !arc_is_storable(*arc)) {
    return std::unexpected(invalid_params(kArcContinueId, "end point is on the tangent line"));
  }
  CommandResult<json> answer = add_arc_answer(session, *arc);
  if (answer) session.point_entry->last_point = *end;
  return answer;
}

}  // namespace ovik::engine
