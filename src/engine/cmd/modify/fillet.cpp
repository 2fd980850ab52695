#include "engine/cmd/modify/fillet.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/fillet_curves.hpp"
#include "engine/cmd/modify/fillet_pline.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "geom/fillet.hpp"
#include "geom/intersect.hpp"

namespace ovik::engine {

namespace fillet_impl {

using geom::Vec2;

constexpr std::string_view kChamferKinds =
    "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, ellipses or "
    "splines.";
constexpr std::string_view kParallel = "Lines are parallel.";
constexpr std::string_view kLocked = "The object is on a locked layer.";

Vec2 flat(const doc::Vec3& p) { return {p.x, p.y}; }

std::optional<doc::Line> line_in(const std::shared_ptr<const doc::Entity>& e) {
  if (!e) return std::nullopt;
  const doc::Line* l = doc::kind_if<doc::Line>(e->kind);
  return l ? std::optional<doc::Line>(*l) : std::nullopt;
}

// The end of the line on the pick's side of the corner (the start on a tie).
Vec2 kept_end(Vec2 corner, Vec2 start, Vec2 end, Vec2 pick) {
  const Vec2 towards = pick - corner;
  return (end - corner).dot(towards) > (start - corner).dot(towards) ? end : start;
}

Vec2 kept_direction(Vec2 corner, Vec2 start, Vec2 end, Vec2 pick) {
  return geom::vec2_normalize(kept_end(corner, start, end, pick) - corner);
}

doc::EntityKind flat_line(Vec2 p, Vec2 q) { return doc::make_kind(doc::Line{{p.x, p.y, 0.0}, {q.x, q.y, 0.0}}); }

}  // namespace fillet_impl

using namespace fillet_impl;

CommandResult<std::pair<double, double>> chamfer_distances(const ChamferParams& params, Vec2 first, Vec2 second) {
  if (const auto* d = std::get_if<ChamferDistances>(&params)) return std::pair{d->d1, d->d2};
  const auto& la = std::get<ChamferLengthAngle>(params);
  const double theta = std::acos(std::clamp(first.dot(second), -1.0, 1.0));
  const double sum = la.angle + theta;
  const double d2 = la.length * std::sin(la.angle) / std::sin(sum);
  if (!(sum < 3.141592652589793) || !(std::abs(std::sin(sum)) >= 1e-12) || !std::isfinite(d2) || d2 < 0.0) {
    return std::unexpected(failed("The chamfer angle does not fit this corner."));
  }
  return std::pair{la.length, d2};
}

CommandResult<std::optional<doc::Handle>> fillet_or_chamfer_objects(Session& session, doc::Handle first,
                                                                    Vec2 first_pick, doc::Handle second,
                                                                    Vec2 second_pick, double radius,
                                                                    const std::optional<ChamferParams>& chamfer,
                                                                    bool trim) {
  if (auto pline = fillet_polyline_segment(session, first, first_pick, second, second_pick, radius, chamfer,
                                           chamfer_distances, trim)) {
    return std::move(*pline);
  }
  const doc::Drawing* now = active_drawing(session);
  if (!now) return std::unexpected(no_active_document());
  const std::shared_ptr<const doc::Entity> a = doc::find_entity(*now, first);
  const std::shared_ptr<const doc::Entity> b = doc::find_entity(*now, second);
  if (!a || !b) return std::unexpected(failed("no such object"));
  // The objects as they were, for putting back when trimming is off.
  const doc::Entity snapshot_a = *a;
  const doc::Entity snapshot_b = *b;
  const std::optional<doc::Line> la = line_in(a);
  const std::optional<doc::Line> lb = line_in(b);

  std::pair<double, double> cuts{0.0, 0.0};
  if (chamfer) {
    if (!la || !lb) return std::unexpected(failed(kChamferKinds));
    const std::optional<geom::LinesHit> hit = geom::intersect_lines(flat(la->a), flat(la->b), flat(lb->a), flat(lb->b));
    if (!hit) return std::unexpected(failed(kParallel));
    CommandResult<std::pair<double, double>> d =
        chamfer_distances(*chamfer, kept_direction(hit->point, flat(la->a), flat(la->b), first_pick),
                          kept_direction(hit->point, flat(lb->a), flat(lb->b), second_pick));
    if (!d) return std::unexpected(std::move(d.error()));
    cuts = *d;
  }
  if (entity_is_locked(session, first) || entity_is_locked(session, second)) return std::unexpected(failed(kLocked));
  if (!chamfer && first == second) return std::unexpected(failed("Cannot fillet an object to itself."));

  std::optional<doc::Handle> made;
  if (!la || !lb) {
    if (chamfer) return std::unexpected(failed(kChamferKinds));
    CommandResult<std::optional<doc::Handle>> r =
        fillet_simple_objects(session, first, first_pick, second, second_pick, radius);
    if (!r) return r;
    made = *r;
  } else {
    const std::optional<geom::LinesHit> hit = geom::intersect_lines(flat(la->a), flat(la->b), flat(lb->a), flat(lb->b));
    if (!hit) return std::unexpected(failed(kParallel));
    const Vec2 corner = hit->point;
    const Vec2 keep_a = kept_end(corner, flat(la->a), flat(la->b), first_pick);
    const Vec2 keep_b = kept_end(corner, flat(lb->a), flat(lb->b), second_pick);
    const Vec2 dir_a = geom::vec2_normalize(keep_a - corner);
    const Vec2 dir_b = geom::vec2_normalize(keep_b - corner);
    Vec2 end_a = corner;
    Vec2 end_b = corner;
    std::optional<doc::EntityKind> joint;
    if (chamfer) {
      end_a = corner + dir_a * cuts.first;
      end_b = corner + dir_b * cuts.second;
      if (end_a.distance(end_b) > 1e-12) joint = flat_line(end_a, end_b);
    } else if (radius > 1e-12) {
      const std::optional<geom::CornerFillet> f = geom::fillet_corner(corner, dir_a, dir_b, radius);
      if (!f) return std::unexpected(failed(kParallel));
      end_a = f->tangent1;
      end_b = f->tangent2;
      joint = doc::make_kind(doc::Arc{{f->centre.x, f->centre.y, 0.0}, f->radius, f->start_angle, f->end_angle});
    }
    // The stored start of each line becomes its kept end.
    if (CommandResult<void> r = replace_entity(session, first, flat_line(keep_a, end_a)); !r) {
      return std::unexpected(std::move(r.error()));
    }
    if (CommandResult<void> r = replace_entity(session, second, flat_line(keep_b, end_b)); !r) {
      return std::unexpected(std::move(r.error()));
    }
    if (joint) {
      // The joint belongs with the first object: its space, layer, colour and the rest.
      const std::optional<doc::SpaceRef> space = doc::entity_space(*active_drawing(session), first);
      CommandResult<doc::Handle> h =
          insert_entity_into_space(session, space ? *space : current_space(session), snapshot_a.common, *joint);
      if (!h) return std::unexpected(std::move(h.error()));
      made = *h;
    }
  }

  if (!trim) {
    CommandResult<doc::Drawing*> d = active_drawing_mut(session);
    if (!d) return std::unexpected(std::move(d.error()));
    for (const doc::Entity* old : {&snapshot_a, &snapshot_b}) {
      if (doc::StoreResult<void> put = replace_kind_in_space(**d, old->handle, old->kind); !put) {
        return std::unexpected(failed(doc::store_error_text(put.error())));
      }
    }
  }
  return made;
}

}  // namespace ovik::engine
