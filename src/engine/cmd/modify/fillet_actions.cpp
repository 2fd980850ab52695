#include <nlohmann/json.hpp>

#include <cmath>
#include <string_view>

#include "doc/handle.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"

namespace ovik::engine {

namespace fillet_actions_impl {

using nlohmann::json;

constexpr double kChamferDegree = 0.017453292519943295;

std::optional<doc::Handle> handle_at(const json& args, std::string_view key) {
  const json* v = arg_value(args, key);
  return v ? json_handle(*v) : std::nullopt;
}

bool polyline_form(const json& args) {
  const json* v = arg_value(args, "polyline");
  return v && v->is_boolean() && v->get<bool>();
}

CommandResult<doc::Handle> polyline_handle(std::string_view command, const json& args) {
  if (std::optional<doc::Handle> h = handle_at(args, "handle")) return *h;
  if (std::optional<doc::Handle> h = handle_at(args, "h1")) return *h;
  return std::unexpected(invalid_params(command, "`handle` (polyline) is required"));
}

// The two objects and where they were picked ((0, 0) when a pick is missing).
struct PairArgs {
  doc::Handle first, second;
  geom::Vec2 first_pick, second_pick;
  bool trim = true;
};

CommandResult<PairArgs> pair_args(Session& session, std::string_view command, const json& args) {
  const std::optional<doc::Handle> h1 = handle_at(args, "h1");
  if (!h1) return std::unexpected(invalid_params(command, "`h1` is required"));
  const std::optional<doc::Handle> h2 = handle_at(args, "h2");
  if (!h2) return std::unexpected(invalid_params(command, "`h2` is required"));
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  const PointTextReader reader = typed_point_reader(session);
  return PairArgs{*h1, *h2, opt_point_arg(args, "p1", reader).value_or(geom::Vec2{}),
                  opt_point_arg(args, "p2", reader).value_or(geom::Vec2{}), bool_arg(args, "trim", true)};
}

json handle_or_null(const std::optional<doc::Handle>& h) { return h ? json(doc::handle_hex(*h)) : json(nullptr); }

bool is_number(const json& args, std::string_view key) {
  const json* v = arg_value(args, key);
  return v && v->is_number();
}

CommandResult<ChamferParams> chamfer_params(Session& session, const json& args) {
  const bool has_length = is_number(args, "length");
  const bool has_angle = is_number(args, "angle");
  if (has_length || has_angle) {
    const double length = has_length ? arg_value(args, "length")->get<double>() : NAN;
    const double angle = has_angle ? arg_value(args, "angle")->get<double>() : NAN;
    if (!has_length || !has_angle || !std::isfinite(length) || length < 0.0 || !std::isfinite(angle) ||
        angle < 0.0 || angle >= 180.0) {
      return std::unexpected(
          invalid_params("chamfer", "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"));
    }
    return ChamferLengthAngle{length, angle * kChamferDegree};
  }
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  const double d1 = number_arg_or(args, "d1", draw_setting_real(session, "CHAMFERA", 0.0));
  const double d2 = number_arg_or(args, "d2", d1);
  if (d1 < 0.0 || d2 < 0.0) return std::unexpected(invalid_params("chamfer", "`d1` and `d2` must be >= 0"));
  return ChamferDistances{d1, d2};
}

}  // namespace fillet_actions_impl

using namespace fillet_actions_impl;

CommandResult<json> fillet_action(Session& session, const json& args) {
  if (polyline_form(args)) {
    CommandResult<doc::Handle> h = polyline_handle("fillet", args);
    if (!h) return std::unexpected(std::move(h.error()));
    if (!active_drawing(session)) return std::unexpected(no_active_document());
    const double radius = number_arg_or(args, "radius", draw_setting_real(session, "FILLETRAD", 0.0));
    CommandResult<std::size_t> n = fillet_polyline_vertices(session, *h, radius);
    if (!n) return std::unexpected(std::move(n.error()));
    return json{{"filleted", *n}};
  }
  CommandResult<PairArgs> pair = pair_args(session, "fillet", args);
  if (!pair) return std::unexpected(std::move(pair.error()));
  const double radius = number_arg_or(args, "radius", draw_setting_real(session, "FILLETRAD", 0.0));
  CommandResult<std::optional<doc::Handle>> made = fillet_or_chamfer_objects(
      session, pair->first, pair->first_pick, pair->second, pair->second_pick, radius, std::nullopt, pair->trim);
  if (!made) return std::unexpected(std::move(made.error()));
  return json{{"arc", handle_or_null(*made)}};
}

CommandResult<json> chamfer_action(Session& session, const json& args) {
  CommandResult<ChamferParams> params = chamfer_params(session, args);
  if (!params) return std::unexpected(std::move(params.error()));
  if (polyline_form(args)) {
    CommandResult<doc::Handle> h = polyline_handle("chamfer", args);
    if (!h) return std::unexpected(std::move(h.error()));
    CommandResult<std::size_t> n = chamfer_polyline(session, *h, *params);
    if (!n) return std::unexpected(std::move(n.error()));
    return json{{"chamfered", *n}};
  }
  CommandResult<PairArgs> pair = pair_args(session, "chamfer", args);
  if (!pair) return std::unexpected(std::move(pair.error()));
  CommandResult<std::optional<doc::Handle>> made = fillet_or_chamfer_objects(
      session, pair->first, pair->first_pick, pair->second, pair->second_pick, 0.0, *params, pair->trim);
  if (!made) return std::unexpected(std::move(made.error()));
  return json{{"line", handle_or_null(*made)}};
}

}  // namespace ovik::engine
