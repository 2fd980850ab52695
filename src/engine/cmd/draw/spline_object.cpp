// Straight polylines turned into fit splines through their vertices, keeping their handles and
// properties: the core, the `spline` tool's object form and the fit options of the tool.

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"
#include "engine/cmd/draw/spline.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "geom/spline_fit.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kConvertToolId = "spline";

CommandResult<std::optional<geom::Vec2>> tangent_arg(const json& args, std::string_view key) {
  const json* v = arg_value(args, key);
  if (!v || v->is_null()) return std::nullopt;
  const std::optional<geom::Vec2> p = json_point(*v, PointTextReader{});
  const double len = p ? p->length() : 0.0;
  if (!p || !(len > 1e-12)) {
    return std::unexpected(invalid_params_string(kConvertToolId, fmt::format("`{}` must be a non-zero direction [dx, dy]", key)));
  }
  return len > 1e-9 ? *p / len : geom::Vec2{};
}

CommandError not_converted_error(doc::Handle handle, std::string_view reason) {
  return failed(fmt::format("Object {} not converted: {}.", doc::handle_hex(handle), reason));
}

}  // namespace

std::expected<geom::Spline, std::string> polyline_to_spline(const doc::EntityKind& kind,
                                                            const geom::FitOptions& options) {
  std::vector<geom::Vec2> points;
  bool closed = false;
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind)) {
    for (const geom::BulgeVertex& v : pl->vertices) {
      if (std::fabs(v.bulge) > 1e-12) return std::unexpected("it has arc segments");
      points.push_back(v.p);
    }
    closed = pl->closed;
  } else if (const auto* p3 = doc::kind_if<doc::Polyline3d>(kind)) {
    for (const geom::Vec3& v : p3->points) {
      if (std::fabs(v.z - p3->points.front().z) > 1e-9) return std::unexpected("it is not planar");
      points.push_back(v.xy());
    }
    closed = p3->closed;
  } else {
    return std::unexpected("it is not a polyline");
  }
  points = dedupe_consecutive_points(points);
  geom::FitOptions data;
  data.knots = options.knots;
  data.tolerance = options.tolerance;
  if (closed) {
    if (points.size() > 2 && points.back().distance(points.front()) <= 1e-12) points.pop_back();
    if (points.size() < 2 || points.size() > kMaxSplinePoints) return std::unexpected("it has too few or too many vertices");
    if (points.size() == 2) return std::unexpected("it has too few vertices to close");
  } else {
    if (points.size() < 2 || points.size() > kMaxSplinePoints) return std::unexpected("it has too few or too many vertices");
    data.start_tangent = options.start_tangent;
    data.end_tangent = options.end_tangent;
  }
  return geom::fit_spline(points, closed, geom::normalize_fit_data(data));
}

CommandResult<void> replace_with_spline(Session& session, doc::Handle handle, geom::Spline spline) {
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  if (doc::StoreResult<void> done = replace_kind_in_space(**d, handle, doc::make_kind(std::move(spline))); !done) {
    return std::unexpected(failed(doc::store_error_text(done.error())));
  }
  return {};
}

CommandResult<geom::FitOptions> spline_options_from_args(const Session& session, const json& args) {
  geom::FitOptions out;
  const json* knots = arg_value(args, "knots");
  if (!knots || knots->is_null()) {
    out.knots = current_spline_knots(session);
  } else {
    std::optional<geom::KnotParam> read;
    if (knots->is_string()) {
      read = geom::parse_knot_param(knots->get_ref<const std::string&>());
    } else if (knots->is_number_unsigned()) {
      read = geom::parse_knot_param(std::to_string(knots->get<std::uint64_t>()));
    } else if (knots->is_number_integer() && knots->get<std::int64_t>() >= 0) {
      read = geom::parse_knot_param(std::to_string(knots->get<std::int64_t>()));
    }
    if (!read) return std::unexpected(invalid_params(kConvertToolId, "`knots` must be \"chord\", \"sqrt\" or \"uniform\""));
    out.knots = *read;
  }
  if (const json* tol = arg_value(args, "tolerance"); tol && tol->is_number()) {
    const double v = tol->get<double>();
    if (v < 0.0) return std::unexpected(invalid_params(kConvertToolId, "`tolerance` must be zero or positive"));
    out.tolerance = std::isfinite(v) ? v : 0.0;
  }
  CommandResult<std::optional<geom::Vec2>> start = tangent_arg(args, "startTangent");
  if (!start) return std::unexpected(std::move(start.error()));
  CommandResult<std::optional<geom::Vec2>> end = tangent_arg(args, "endTangent");
  if (!end) return std::unexpected(std::move(end.error()));
  out.start_tangent = *start;
  out.end_tangent = *end;
  return out;
}

CommandResult<json> spline_from_objects_action(Session& session, const json& args) {
  const json* object = arg_value(args, "object");
  if (!object) return std::unexpected(invalid_params(kConvertToolId, "`object` is required"));
  std::vector<doc::Handle> handles;
  if (object->is_boolean() && object->get<bool>()) {
    const DocumentSlot* slot = active_slot(session);
    const std::vector<doc::Handle> selection = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
    CommandResult<std::vector<doc::Handle>> listed = handles_arg(args, selection);
    if (!listed) return std::unexpected(std::move(listed.error()));
    if (listed->empty()) {
      return std::unexpected(
          invalid_params(kConvertToolId, "no polyline to convert: give `object` a handle or select polylines"));
    }
    handles = std::move(*listed);
  } else if (const auto h = object->is_string() || object->is_number_unsigned() || object->is_number_integer()
                                ? json_handle(*object)
                                : std::nullopt) {
    handles.push_back(*h);
  } else {
    return std::unexpected(invalid_params(kConvertToolId, "`object` must be a handle or true"));
  }
  CommandResult<geom::FitOptions> options = spline_options_from_args(session, args);
  if (!options) return std::unexpected(std::move(options.error()));

  json converted = json::array();
  for (const doc::Handle h : handles) {
    CommandResult<doc::Entity> entity = entity_by_handle_cloned(session, h);
    if (!entity) return std::unexpected(std::move(entity.error()));
    if (entity_is_locked(session, h)) return std::unexpected(failed("The object is on a locked layer."));
    std::expected<geom::Spline, std::string> spline = polyline_to_spline(entity->kind, *options);
    if (!spline) return std::unexpected(not_converted_error(h, spline.error()));
    if (CommandResult<void> done = replace_with_spline(session, h, std::move(*spline)); !done) {
      return std::unexpected(std::move(done.error()));
    }
    converted.push_back(doc::handle_hex(h));
  }
  return json{{"handles", std::move(converted)}};
}

}  // namespace ovik::engine
