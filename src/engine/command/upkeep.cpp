#include "engine/command/upkeep.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <variant>

#include "doc/drawing.hpp"
#include "doc/entity/curves.hpp"
#include "doc/entity/grips.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

void prune_group_members(Session& session, const std::shared_ptr<const doc::Drawing>&) {
  DocumentSlot* slot = active_slot(session);
  if (!slot || !slot->drawing) return;
  auto gone = [&](doc::Handle h) { return !doc::find_entity(*slot->drawing, h); };
  const bool any = std::any_of(slot->drawing->groups.begin(), slot->drawing->groups.end(), [&](const doc::Group& g) {
    return std::any_of(g.members.begin(), g.members.end(), gone);
  });
  if (!any) return;
  doc::Drawing& d = drawing_make_mut(*slot);
  for (doc::Group& g : d.groups) {
    std::erase_if(g.members, [&](doc::Handle h) { return !doc::find_entity(d, h); });
  }
}

// The drawing keeps no constraint geometry yet, so there is nothing to solve.
void resolve_constraints_after_command(Session&, const std::shared_ptr<const doc::Drawing>&, bool) {}

// Hatches keep no boundary associations yet, so there is nothing to update.
void update_associative_hatches(Session&, const std::shared_ptr<const doc::Drawing>&, bool, std::uint64_t) {}

// In-place reference editing keeps no rules of its own yet: every command's changes stand.
std::optional<std::string> refedit_command_allowed(const Session&, const std::shared_ptr<const doc::Drawing>&,
                                                   std::string_view) {
  return std::nullopt;
}

namespace {

bool finite2(geom::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite_values(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool finite_points(std::span<const geom::Vec2> points) { return std::all_of(points.begin(), points.end(), finite2); }

struct PrimitiveFinite {
  bool operator()(const doc::prim::Segment& s) const {
    return std::visit(
        [](const auto& seg) {
          using T = std::decay_t<decltype(seg)>;
          if constexpr (std::is_same_v<T, geom::LineSegment>) {
            return finite2(seg.start) && finite2(seg.end);
          } else {
            return finite2(seg.arc.center) && std::isfinite(seg.arc.radius) && std::isfinite(seg.arc.start_angle) &&
                   std::isfinite(seg.arc.end_angle);
          }
        },
        s.segment);
  }
  bool operator()(const doc::prim::Circle& c) const { return finite2(c.center) && std::isfinite(c.radius); }
  bool operator()(const doc::prim::Ellipse& e) const {
    return finite2(e.center) && finite2(e.major) && std::isfinite(e.ratio) && std::isfinite(e.start) &&
           std::isfinite(e.end);
  }
  bool operator()(const doc::prim::Spline& s) const {
    return finite_points(s.spline.control) && finite_points(s.spline.fit) && finite_values(s.spline.knots) &&
           finite_values(s.spline.weights);
  }
  bool operator()(const doc::prim::Point& p) const { return finite2(p.p); }
  bool operator()(const doc::prim::InfiniteLine& l) const { return finite2(l.base) && finite2(l.dir); }
  bool operator()(const doc::prim::Polygon& p) const { return finite_points(p.points); }
};

// Whether every coordinate of the entity's geometry and grips is finite.
bool entity_geometry_finite(const doc::Entity& e) {
  for (const doc::CurvePrimitive& prim : doc::entity_curves(e)) {
    if (!std::visit(PrimitiveFinite{}, prim)) return false;
  }
  return finite_points(doc::entity_grip_points(e.kind));
}

}  // namespace

std::optional<doc::Handle> find_non_finite_change(const doc::EntityStore& after, const doc::EntityStore& before) {
  if (after.chunks() == before.chunks()) return std::nullopt;
  const auto& earlier = before.chunks();
  std::unordered_set<const doc::EntityStore::Chunk*> shared;
  shared.reserve(earlier.size());
  for (const auto& chunk : earlier) shared.insert(chunk.get());
  for (std::size_t c = 0; c < after.chunks().size(); ++c) {
    const auto& chunk = after.chunks()[c];
    if (shared.contains(chunk.get())) continue;
    // A copied chunk still shares the objects the command did not touch. Only the objects it
    // changed or added are tested: an object that was already there as it is would not "get"
    // bad coordinates from this command, and must not make it fail.
    const doc::EntityStore::Chunk* same_place = c < earlier.size() ? earlier[c].get() : nullptr;
    const auto entities = chunk->entities();
    for (std::size_t i = 0; i < entities.size(); ++i) {
      const auto& entity = entities[i];
      if (same_place && i < same_place->size() && same_place->entities()[i] == entity) continue;
      if (doc::store_find(before, entity->handle) == entity.get()) continue;
      if (!entity_geometry_finite(*entity)) return entity->handle;
    }
  }
  return std::nullopt;
}

}  // namespace ovik::engine
