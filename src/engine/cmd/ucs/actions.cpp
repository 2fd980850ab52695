#include "engine/cmd/ucs/actions.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <utility>

#include "base/strings.hpp"
#include "engine/cmd/descriptor.hpp"
#include "engine/cmd/ucs/command.hpp"
#include "engine/cmd/ucs/construct.hpp"
#include "engine/cmd/ucs/icon.hpp"
#include "engine/cmd/ucs/named.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;
using geom::Vec3;

constexpr std::string_view kUcs = "ucs";

CommandError ucs_invalid(std::string message) { return invalid_params_string(kUcs, std::move(message)); }

json point3_to_json(Vec3 v) {
  json a = json::array();
  for (const double c : {v.x, v.y, v.z}) a.push_back(std::isfinite(c) ? json(c) : json());
  return a;
}

CommandResult<json> with_ucs(const Session& session, CommandResult<void> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  json result = json::object();
  result["ucs"] = current_ucs_json(session);
  return result;
}

CommandResult<json> with_ucs(const Session& session, UcsOutcome done) {
  if (!done) return std::unexpected(ucs_invalid(std::move(done.error())));
  return with_ucs(session, CommandResult<void>{});
}

CommandResult<json> origin_option(Session& session, const json& args) {
  CommandResult<std::optional<Vec3>> origin = point3_arg(args, "origin");
  if (!origin) return std::unexpected(std::move(origin.error()));
  CommandResult<std::optional<Vec3>> x_point = point3_arg(args, "xPoint");
  if (!x_point) return std::unexpected(std::move(x_point.error()));
  CommandResult<std::optional<Vec3>> xy_point = point3_arg(args, "xyPoint");
  if (!xy_point) return std::unexpected(std::move(xy_point.error()));
  if (!*origin) return std::unexpected(ucs_invalid("`origin` ([x, y] or [x, y, z]) is required"));
  if (*xy_point && !*x_point) return std::unexpected(ucs_invalid("`xyPoint` needs `xPoint`"));
  return with_ucs(session, set_ucs_from_points(session, **origin, *x_point, *xy_point));
}

CommandResult<json> named_option(Session& session, const json& args) {
  const std::string action = base::to_ascii_lower(base::trim(string_arg(args, "action").value_or("restore")));
  const std::string name(base::trim(string_arg(args, "name").value_or("")));
  if (action == "restore" || action == "r") return with_ucs(session, restore_named_ucs(session, name));
  if (action == "save" || action == "s") return with_ucs(session, save_named_ucs(session, name, bool_arg(args, "replace", false)));
  if (action == "delete" || action == "d") {
    CommandResult<std::size_t> deleted = delete_named_ucs(session, name);
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    CommandResult<json> result = with_ucs(session, CommandResult<void>{});
    (*result)["deleted"] = *deleted;
    return result;
  }
  if (action == "list" || action == "?") {
    CommandResult<json> result = with_ucs(session, CommandResult<void>{});
    (*result)["list"] = list_named_ucs(session, name.empty() ? std::string_view("*") : std::string_view(name));
    return result;
  }
  return std::unexpected(ucs_invalid(fmt::format("unknown named action `{}` (restore, save, delete or list)", action)));
}

CommandResult<json> object_option(Session& session, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  const std::vector<doc::Handle> visible = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
  CommandResult<std::vector<doc::Handle>> handles = handles_arg(args, visible);
  if (!handles) return std::unexpected(std::move(handles.error()));
  if (handles->empty()) return std::unexpected(ucs_invalid("`handle` (the object) is required"));
  std::optional<geom::Vec2> at;
  if (const json* v = arg_value(args, "at")) at = json_point(*v, PointTextReader{});
  return with_ucs(session, set_ucs_from_object(session, handles->front(), at));
}

CommandResult<json> z_option(Session& session, const json& args) {
  double degrees = 0.0;
  const json* a = arg_value(args, "angle");
  if (!a || a->is_null()) {
    degrees = ucs_axis_angle_default(session);
  } else if (a->is_number() && std::isfinite(a->get<double>())) {
    degrees = a->get<double>();
  } else {
    return std::unexpected(ucs_invalid("`angle` must be a finite number of degrees"));
  }
  return with_ucs(session, rotate_ucs_about_z(session, degrees * kRadiansPerDegree));
}

ActionHandler with_option(std::string_view option) {
  return [option](Session& session, const json& args) { return ucs_action(session, args_with_option(args, option)); };
}

MachineFactory ucs_factory(UcsStart start) {
  return [start](Session&) -> CommandResult<MachinePtr> { return new_ucs_command(start); };
}

}  // namespace

CommandResult<std::optional<Vec3>> point3_arg(const json& args, std::string_view key) {
  const json* v = arg_value(args, key);
  if (!v || v->is_null()) return std::optional<Vec3>{};
  auto bad = [&] { return ucs_invalid(fmt::format("`{}` must be a finite point [x, y] or [x, y, z]", key)); };
  const json* x = nullptr;
  const json* y = nullptr;
  const json* z = nullptr;
  if (v->is_array()) {
    if (v->size() < 2) return std::unexpected(bad());
    x = &(*v)[0];
    y = &(*v)[1];
    if (v->size() > 2) z = &(*v)[2];
  } else if (v->is_object()) {
    x = arg_value(*v, "x");
    y = arg_value(*v, "y");
    z = arg_value(*v, "z");
  } else {
    return std::unexpected(bad());
  }
  if (!x || !y || !x->is_number() || !y->is_number()) return std::unexpected(bad());
  if (z && !z->is_null() && !z->is_number()) return std::unexpected(bad());
  const Vec3 p{x->get<double>(), y->get<double>(), z && z->is_number() ? z->get<double>() : 0.0};
  if (!p.is_finite()) return std::unexpected(bad());
  return std::optional<Vec3>(p);
}

json args_with_option(const json& args, std::string_view option) {
  json out = args.is_object() ? args : json::object();
  out["option"] = std::string(option);
  return out;
}

json current_ucs_json(const Session& session) {
  const NamedUcs named = current_named_ucs(session);
  const Ucs u = current_ucs(session);
  json j = json::object();
  j["name"] = std::string(base::trim(named.name));
  j["origin"] = point3_to_json(u.origin);
  j["xAxis"] = point3_to_json(u.x_axis);
  j["yAxis"] = point3_to_json(u.y_axis);
  j["world"] = is_world_ucs(u);
  return j;
}

CommandResult<json> ucs_action(Session& session, const json& args) {
  const std::string option = base::to_ascii_lower(base::trim(string_arg(args, "option").value_or("origin")));
  if (option == "origin" || option == "3point") return origin_option(session, args);
  if (option == "world" || option == "w") return with_ucs(session, set_current_ucs(session, world_ucs(), ""));
  if (option == "previous" || option == "p") {
    if (!restore_previous_ucs(session)) return std::unexpected(ucs_invalid("there is no previous UCS"));
    return with_ucs(session, CommandResult<void>{});
  }
  if (option == "named" || option == "na") return named_option(session, args);
  if (option == "object" || option == "ob") return object_option(session, args);
  if (option == "view" || option == "v") return with_ucs(session, set_current_ucs(session, view_ucs(session), ""));
  if (option == "z") return z_option(session, args);
  if (option == "x" || option == "y" || option == "zaxis" || option == "za" || option == "face" || option == "f")
    return std::unexpected(ucs_invalid(tilt_unavailable_message(option)));
  return std::unexpected(ucs_invalid(fmt::format("unknown option `{}`", option)));
}

std::vector<ActionDescriptor> register_ucs_actions() {
  std::vector<ActionDescriptor> out;
  out.push_back(editing_descriptor(
      "ucs", "UCS", {}, {},
      "{option?: origin|world|previous|named|object|view|z|x|y|zaxis|face (default origin), origin?: [x,y(,z)], "
      "xPoint?, xyPoint? (origin: the new origin, and points on its positive X axis and on the positive-Y side of its "
      "XY plane; without them the axes stay), angle? (z: degrees counterclockwise about Z, default UCSAXISANG), "
      "action?: restore|save|delete|list (named), name? (named; delete and list take wildcards and commas), replace?: "
      "bool (save over an existing name), handle?, at? (object: the object and the point it is picked at)} → {ucs: "
      "{name, origin, xAxis, yAxis}}. Points are world coordinates. x, y, zaxis and face tilt the UCS out of the XY "
      "plane and are not available yet.",
      ucs_factory(UcsStart::Full), ucs_action));
  out.push_back(editing_descriptor("ucs.world", "World", {"Tools", "New UCS", "World"}, {}, "{} (the World UCS)",
                                   nullptr, with_option("world")));
  out.push_back(editing_descriptor("ucs.origin", "Origin", {"Tools", "New UCS", "Origin"}, {},
                                   "{origin: [x,y(,z)]} (moves the UCS, keeping its axes)",
                                   ucs_factory(UcsStart::Origin), with_option("origin")));
  out.push_back(editing_descriptor("ucs.3point", "3 Point", {"Tools", "New UCS", "3 Point"}, {},
                                   "{origin, xPoint?, xyPoint?} (as `ucs` origin)", ucs_factory(UcsStart::ThreePoint),
                                   with_option("origin")));
  out.push_back(editing_descriptor(
      "ucs.view", "View", {"Tools", "New UCS", "View"}, {},
      "{} (XY plane square to the view, X along the screen's horizontal so it follows the view twist, origin kept)",
      nullptr, with_option("view")));
  out.push_back(editing_descriptor("ucs.z", "Z", {"Tools", "New UCS", "Z"}, {},
                                   "{angle?} (degrees counterclockwise about Z, default UCSAXISANG)",
                                   ucs_factory(UcsStart::ZRotation), with_option("z")));
  out.push_back(editing_descriptor("ucsicon", "UCS Icon", {}, {},
                                   "{on?: bool, origin?: bool} (UCSICON: the icon shown, and at the UCS origin when "
                                   "that is on screen) → {on, origin}",
                                   machine_of(new_ucsicon_command), ucsicon_action));
  return out;
}

}  // namespace ovik::engine
