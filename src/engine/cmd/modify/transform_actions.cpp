#include "engine/cmd/modify/transform_actions.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "doc/handle.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/modify/erase.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr double kDegree = 0.017453292519943295;

bool copy_flag(const json& args, std::string_view key) { return bool_arg(args, key, false); }

}  // namespace

CommandResult<std::vector<doc::Handle>> modify_objects_arg(const Session& session, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  const std::vector<doc::Handle> selection = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
  return handles_arg(args, selection);
}

json handles_json(const std::vector<doc::Handle>& handles) {
  json list = json::array();
  for (doc::Handle h : handles) list.push_back(doc::handle_hex(h));
  return json{{"handles", std::move(list)}};
}

std::string copy_limit_message(std::uint64_t objects) {
  return fmt::format("The array would create {} objects; the limit is {}. Use fewer items or select fewer objects.",
                     objects, kCopyObjectLimit);
}

CommandResult<geom::Vec2> displacement_arg(const Session& session, std::string_view command, const json& args) {
  const PointTextReader reader = typed_point_reader(session);
  if (const auto delta = opt_point_arg(args, "delta", reader)) return *delta;
  CommandResult<geom::Vec2> from = point_arg(command, args, "from", reader);
  if (!from) return from;
  CommandResult<geom::Vec2> to = point_arg(command, args, "to", reader);
  if (!to) return to;
  return *to - *from;
}

geom::Vec3 point_at_elevation(const Session& session, double x, double y) {
  return {x, y, draw_setting_real(session, "ELEVATION", 0.0)};
}

geom::Affine2 mirror_transform(geom::Vec2 p1, geom::Vec2 p2) {
  const geom::Vec2 d = p2 - p1;
  const double len = std::hypot(d.x, d.y);
  const double ux = d.x / len;
  const double uy = d.y / len;
  geom::Affine2 m{ux * ux - uy * uy, 2.0 * ux * uy, 2.0 * ux * uy, uy * uy - ux * ux, 0.0, 0.0};
  m.e = p1.x - (m.a * p1.x + m.c * p1.y);
  m.f = p1.y - (m.b * p1.x + m.d * p1.y);
  return m;
}

geom::Affine2 rotation_transform(geom::Vec2 base, double radians) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {c, s, -s, c, base.x - (c * base.x - s * base.y), base.y - (s * base.x + c * base.y)};
}

CommandResult<json> erase_action(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<std::size_t> n = erase_unlocked(session, *handles);
  if (!n) return std::unexpected(std::move(n.error()));
  return json{{"erased", *n}};
}

CommandResult<json> move_action(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<geom::Vec2> delta = displacement_arg(session, "move", args);
  if (!delta) return std::unexpected(std::move(delta.error()));
  CommandResult<std::vector<doc::Handle>> moved =
      transform_objects(session, *handles, geom::Affine2::translation(*delta), false);
  if (!moved) return std::unexpected(std::move(moved.error()));
  return json{{"moved", moved->size()}};
}

CommandResult<json> copy_action(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<geom::Vec2> delta = displacement_arg(session, "copy", args);
  if (!delta) return std::unexpected(std::move(delta.error()));
  std::uint64_t count = 1;
  if (const json* c = arg_value(args, "count")) {
    const bool whole = c->is_number_integer();
    const std::int64_t n = whole ? (c->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                                  c->get<std::uint64_t>(), 1u << 20))
                                                            : c->get<std::int64_t>())
                                 : 0;
    if (n < 1 || n > 10000) return std::unexpected(invalid_params("copy", "`count` must be an integer from 1 to 10000"));
    count = static_cast<std::uint64_t>(n);
  }
  // Every step copies all the objects again: the whole run is refused before it begins when
  // it would make more objects than one placement may.
  const std::uint64_t total = count * handles->size();
  if (total > kCopyObjectLimit) return std::unexpected(invalid_params_string("copy", copy_limit_message(total)));
  std::vector<doc::Handle> copies;
  for (std::uint64_t i = 1; i <= count; ++i) {
    const geom::Vec2 step = *delta * static_cast<double>(i);
    CommandResult<std::vector<doc::Handle>> made =
        transform_objects(session, *handles, geom::Affine2::translation(step), true);
    if (!made) return std::unexpected(std::move(made.error()));
    copies.insert(copies.end(), made->begin(), made->end());
  }
  return handles_json(copies);
}

CommandResult<json> rotate_action(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<geom::Vec2> base = point_arg("rotate", args, "base", typed_point_reader(session));
  if (!base) return std::unexpected(std::move(base.error()));
  CommandResult<double> angle = number_arg("rotate", args, "angle");
  if (!angle) return std::unexpected(std::move(angle.error()));
  CommandResult<std::vector<doc::Handle>> done =
      transform_objects(session, *handles, rotation_transform(*base, *angle * kDegree), copy_flag(args, "copy"));
  if (!done) return std::unexpected(std::move(done.error()));
  return handles_json(*done);
}

CommandResult<json> scale_action(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<geom::Vec2> base = point_arg("scale", args, "base", typed_point_reader(session));
  if (!base) return std::unexpected(std::move(base.error()));
  CommandResult<double> factor = number_arg("scale", args, "factor");
  if (!factor) return std::unexpected(std::move(factor.error()));
  if (*factor <= 0.0) return std::unexpected(invalid_params("scale", "factor must be positive"));
  geom::Vec3 base3 = point_at_elevation(session, base->x, base->y);
  if (const json* b = arg_value(args, "base"); b && b->is_array() && b->size() >= 3) {
    const json& z = (*b)[2];
    if (!z.is_number()) return std::unexpected(invalid_params("scale", "`base` Z must be a number"));
    base3.z = z.get<double>();
  }
  CommandResult<std::vector<doc::Handle>> done = scale_objects(session, *handles, base3, *factor, copy_flag(args, "copy"));
  if (!done) return std::unexpected(std::move(done.error()));
  return handles_json(*done);
}

CommandResult<json> mirror_action(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  const PointTextReader reader = typed_point_reader(session);
  CommandResult<geom::Vec2> p1 = point_arg("mirror", args, "p1", reader);
  if (!p1) return std::unexpected(std::move(p1.error()));
  CommandResult<geom::Vec2> p2 = point_arg("mirror", args, "p2", reader);
  if (!p2) return std::unexpected(std::move(p2.error()));
  if (std::hypot(p2->x - p1->x, p2->y - p1->y) <= 1e-9) {
    return std::unexpected(invalid_params("mirror", "mirror line points coincide"));
  }
  const bool copy = !copy_flag(args, "erase");
  CommandResult<std::vector<doc::Handle>> done = transform_selection(session, *handles, mirror_transform(*p1, *p2), copy);
  if (!done) return std::unexpected(std::move(done.error()));
  return handles_json(*done);
}

}  // namespace ovik::engine
