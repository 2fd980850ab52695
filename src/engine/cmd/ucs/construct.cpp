#include "engine/cmd/ucs/construct.hpp"

#include <fmt/core.h>

#include <cmath>
#include <memory>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using geom::Vec2;
using geom::Vec3;

constexpr std::string_view kCannotLineUp =
    "The UCS can't be lined up with that kind of object (lines, arcs, circles, polylines, points, text, blocks, 2D "
    "solids, 3D faces and dimensions can).";

Vec3 at_z(Vec2 p, double z) { return {p.x, p.y, z}; }

// The origin and X direction an object gives the UCS, or the refusal.
struct ObjectFrame {
  Vec3 origin;
  Vec2 direction;
};

CommandResult<ObjectFrame> object_frame(const doc::Entity& e, std::optional<Vec2> q, Vec2 xc) {
  const doc::EntityKind& k = e.kind;
  if (const auto* l = doc::kind_if<doc::Line>(k)) {
    const bool end_nearer = q && (*q - l->b.xy()).length() < (*q - l->a.xy()).length();
    const Vec3 o = end_nearer ? l->b : l->a;
    const Vec3 other = end_nearer ? l->a : l->b;
    return ObjectFrame{o, other.xy() - o.xy()};
  }
  if (const auto* p = doc::kind_if<doc::Point>(k)) return ObjectFrame{p->p, xc};
  if (const auto* c = doc::kind_if<doc::Circle>(k)) {
    const bool toward_pick = q && (*q - c->center.xy()).length() > 1e-12;
    return ObjectFrame{c->center, toward_pick ? *q - c->center.xy() : xc};
  }
  if (const auto* a = doc::kind_if<doc::Arc>(k)) {
    const Vec2 c = a->center.xy();
    const Vec2 s = c + Vec2{std::cos(a->start), std::sin(a->start)} * a->radius;
    const Vec2 t = c + Vec2{std::cos(a->end), std::sin(a->end)} * a->radius;
    const bool end_nearer = q && (*q - t).length() < (*q - s).length();
    return ObjectFrame{a->center, (end_nearer ? t : s) - c};
  }
  if (const auto* p = doc::kind_if<doc::LwPolyline>(k)) {
    if (p->vertices.empty()) return std::unexpected(failed("That polyline has no vertices."));
    const Vec2 first = p->vertices.front().p;
    for (std::size_t i = 1; i < p->vertices.size(); ++i) {
      const Vec2 d = p->vertices[i].p - first;
      if (d.length() > 1e-12) return ObjectFrame{at_z(first, p->elevation), d};
    }
    return std::unexpected(failed("That polyline has no length."));
  }
  if (const auto* t = doc::kind_if<doc::Text>(k))
    return ObjectFrame{t->insert, {std::cos(t->rotation), std::sin(t->rotation)}};
  if (const auto* a = doc::kind_if<doc::AttDef>(k))
    return ObjectFrame{a->text.insert, {std::cos(a->text.rotation), std::sin(a->text.rotation)}};
  if (const auto* i = doc::kind_if<doc::Insert>(k))
    return ObjectFrame{i->insert, {std::cos(i->rotation), std::sin(i->rotation)}};
  if (const auto* d = doc::kind_if<doc::Dimension>(k)) return ObjectFrame{d->textMid, xc};
  if (const auto* s = doc::kind_if<doc::Solid>(k))
    return ObjectFrame{s->corners[0], s->corners[1].xy() - s->corners[0].xy()};
  if (const auto* t = doc::kind_if<doc::Trace>(k))
    return ObjectFrame{t->corners[0], t->corners[1].xy() - t->corners[0].xy()};
  return std::unexpected(failed(kCannotLineUp));
}

}  // namespace

std::optional<Ucs> ucs_from_three_points(const Ucs& current, Vec3 origin, std::optional<Vec3> x_point,
                                         std::optional<Vec3> xy_point) {
  if (!x_point) {
    if (!origin.is_finite()) return std::nullopt;
    return Ucs{origin, current.x_axis, current.y_axis};
  }
  if (xy_point) return ucs_from_axes(origin, *x_point - origin, *xy_point - origin);
  const Vec3 d = *x_point - origin;
  const double len = d.length();
  if (!std::isfinite(len) || !(len > 1e-9)) return std::nullopt;
  return ucs_from_axes(origin, d, current.z_axis().cross(d * (1.0 / len)));
}

CommandResult<void> set_ucs_from_points(Session& session, Vec3 origin, std::optional<Vec3> x_point,
                                        std::optional<Vec3> xy_point) {
  const std::optional<Ucs> u = ucs_from_three_points(current_ucs(session), origin, x_point, xy_point);
  if (!u) return std::unexpected(failed("Those points don't define a UCS: they lie on one line."));
  if (x_point && !is_planar_ucs(*u))
    return std::unexpected(
        failed("That UCS is tilted out of the XY plane (or turned over), which is not available yet."));
  return set_current_ucs(session, *u, "");
}

CommandResult<void> set_ucs_from_object(Session& session, doc::Handle handle, std::optional<Vec2> pick) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, handle);
  if (!e) return std::unexpected(failed("No such object."));
  const Vec3 z = e->common.extrusion;
  if (z.is_finite() && (z.z < 0.0 || std::fabs(z.x) > 1e-9 || std::fabs(z.y) > 1e-9))
    return std::unexpected(failed("That object lies in a tilted plane; a UCS out of the XY plane is not available yet."));
  const Ucs current = current_ucs(session);
  const Vec2 xc = current.x_axis.xy();
  std::optional<Ucs> u;
  if (const auto* f = doc::kind_if<doc::Face3d>(e->kind)) {
    const auto& c = f->corners;
    u = ucs_from_axes(c[0], c[1] - c[0], c[3] - c[0]);
    if (!u) return std::unexpected(failed("That face has no area to line the UCS up with."));
    if (!is_planar_ucs(*u))
      return std::unexpected(failed("That face lies out of the XY plane; a UCS out of it is not available yet."));
  } else {
    CommandResult<ObjectFrame> frame = object_frame(*e, pick, xc);
    if (!frame) return std::unexpected(std::move(frame.error()));
    const Vec2 dir = frame->direction;
    u = ucs_from_axes(frame->origin, {dir.x, dir.y, 0.0}, {-dir.y, dir.x, 0.0});
    if (!u) return std::unexpected(failed("That object has no direction to line the UCS up with."));
  }
  return set_current_ucs(session, *u, "");
}

Ucs view_ucs(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  const double t = normalized_twist(slot ? current_view(*slot).twist : 0.0);
  return Ucs{current_ucs(session).origin, {std::cos(t), -std::sin(t), 0.0}, {std::sin(t), std::cos(t), 0.0}};
}

CommandResult<void> rotate_ucs_about_z(Session& session, double radians) {
  const Ucs c = current_ucs(session);
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  const Ucs u{c.origin, c.x_axis * cs + c.y_axis * sn, c.y_axis * cs - c.x_axis * sn};
  return set_current_ucs(session, u, "");
}

double ucs_axis_angle_default(const Session& session) {
  if (const doc::Drawing* d = active_drawing(session))
    if (const doc::HeaderValue* v = doc::header_var(d->header, "UCSAXISANG"))
      if (const auto i = doc::header_value_as_int(*v)) return static_cast<double>(*i);
  return 90.0;
}

std::string tilt_unavailable_message(std::string_view option) {
  const std::string word = base::to_ascii_lower(option);
  std::string_view name = "UCS Face";
  if (word == "x") name = "UCS X";
  else if (word == "y") name = "UCS Y";
  else if (word == "zaxis" || word == "za") name = "UCS ZAxis";
  return fmt::format("{} tilts the UCS out of the XY plane, which is not available yet.", name);
}

}  // namespace ovik::engine
