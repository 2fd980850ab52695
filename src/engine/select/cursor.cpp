#include "engine/select/cursor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/entity/grips.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/unknown.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/select/area.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using geom::Vec2;

bool cursor_same_space(const doc::SpaceRef& a, const doc::SpaceRef& b) {
  if (a.is_model() || b.is_model()) return a.is_model() && b.is_model();
  return std::get<doc::SpaceRef::Paper>(a.kind).layout == std::get<doc::SpaceRef::Paper>(b.kind).layout;
}

}  // namespace

CommandResult<std::optional<doc::Handle>> pick_object_at(const Session& session, const doc::SpaceRef& space, Vec2 point,
                                                         double radius) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  if (const auto& handed = session.selection_entry->pick_override; handed && handed->second == point) {
    const auto where = doc::entity_space(*d, handed->first);
    if (where && cursor_same_space(*where, space)) return std::optional<doc::Handle>(handed->first);
    return std::optional<doc::Handle>();
  }
  const std::vector<std::string> frozen = space.is_model() ? viewport_frozen_layers(session) : std::vector<std::string>{};
  return pick_at_point(*d, space, frozen, point.x, point.y, radius);
}

double cursor_pick_radius(const Session& session) {
  return std::max(session.settings->profile.pickbox, 1.0) * pixel_size(session) * 1.5;
}

std::optional<doc::Handle> pick_at_cursor(const Session& session, Vec2 point) {
  if (!active_drawing(session)) return std::nullopt;
  auto picked = pick_object_at(session, current_space(session), point, cursor_pick_radius(session));
  return picked ? *picked : std::nullopt;
}

std::optional<geom::PolylineSegment> segment_at(const Session& session, doc::Handle handle, Vec2 point) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::nullopt;
  const auto e = doc::find_entity(*d, handle);
  if (!e) return std::nullopt;
  if (const auto* l = doc::kind_if<doc::Line>(e->kind)) return geom::LineSegment{l->a.xy(), l->b.xy()};
  if (const auto* a = doc::kind_if<doc::Arc>(e->kind)) {
    return geom::ArcSegment{geom::CircularArc{a->center.xy(), std::fabs(a->radius), geom::normalize_angle(a->start),
                                              geom::normalize_angle(a->end)},
                            true};
  }
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(e->kind)) {
    std::optional<geom::PolylineSegment> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (const geom::PolylineSegment& s : geom::polyline_segments({pl->vertices, pl->closed})) {
      const double dist = (geom::segment_nearest_point(s, point) - point).length();
      if (!best || dist < best_d) {
        best = s;
        best_d = dist;
      }
    }
    return best;
  }
  return std::nullopt;
}

std::optional<Vec2> entity_anchor_point(const doc::Entity& entity) {
  const std::vector<Vec2> grips = doc::entity_grip_points(entity.kind);
  if (!grips.empty()) return grips.front();
  const auto* proxy = doc::kind_if<doc::Unknown>(entity.kind);
  if (!proxy) return std::nullopt;
  const auto& tags = proxy->tags;
  for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
    if (tags[i].code != 10 || tags[i + 1].code != 20) continue;
    auto coordinate = [](const doc::DxfGroup& g) {
      const auto v = base::parse_real_text(base::trim(g.value));
      return v && std::isfinite(*v) ? *v : 0.0;
    };
    return Vec2{coordinate(tags[i]), coordinate(tags[i + 1])};
  }
  return std::nullopt;
}

}  // namespace ovik::engine
