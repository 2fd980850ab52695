#include <cmath>
#include <memory>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/document/edit.hpp"
#include "geom/fillet.hpp"

namespace ovik::engine {

namespace fillet_polyline_impl {

// The polyline with that handle, once it may be edited; NoActiveDocument, "no such object",
// "The object is on a locked layer." or "Select a 2D polyline.".
CommandResult<doc::LwPolyline> editable_polyline(Session& session, doc::Handle handle) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, handle);
  if (!e) return std::unexpected(failed("no such object"));
  if (entity_is_locked(session, handle)) return std::unexpected(failed("The object is on a locked layer."));
  const doc::LwPolyline* p = doc::kind_if<doc::LwPolyline>(e->kind);
  if (!p) return std::unexpected(failed("Select a 2D polyline."));
  return *p;
}

CommandResult<std::size_t> store_corners(Session& session, doc::Handle handle, doc::LwPolyline pline,
                                         geom::CornerRounding rounded) {
  pline.vertices = std::move(rounded.vertices);
  if (CommandResult<void> r = replace_entity(session, handle, doc::make_kind(std::move(pline))); !r) {
    return std::unexpected(std::move(r.error()));
  }
  return rounded.count;
}

}  // namespace fillet_polyline_impl

using namespace fillet_polyline_impl;

CommandResult<std::size_t> fillet_polyline_vertices(Session& session, doc::Handle handle, double radius) {
  CommandResult<doc::LwPolyline> p = editable_polyline(session, handle);
  if (!p) return std::unexpected(std::move(p.error()));
  if (p->vertices.size() <= 2) return 0;
  geom::CornerRounding rounded = geom::fillet_polyline_corners(p->vertices, p->closed, radius);
  return store_corners(session, handle, std::move(*p), std::move(rounded));
}

CommandResult<std::size_t> chamfer_polyline(Session& session, doc::Handle handle, const ChamferParams& params) {
  CommandResult<doc::LwPolyline> p = editable_polyline(session, handle);
  if (!p) return std::unexpected(std::move(p.error()));
  if (p->vertices.size() < 3) return 0;
  // A bevel that does not fit a corner leaves that corner sharp rather than failing the whole.
  auto cuts = [&](geom::Vec2 u, geom::Vec2 v) -> std::optional<geom::CornerCuts> {
    CommandResult<std::pair<double, double>> d = chamfer_distances(params, u, v);
    if (!d) return std::nullopt;
    return geom::CornerCuts{d->first, d->second};
  };
  geom::CornerRounding cut = geom::chamfer_polyline_corners(p->vertices, p->closed, cuts);
  return store_corners(session, handle, std::move(*p), std::move(cut));
}

}  // namespace ovik::engine
