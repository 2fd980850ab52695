#include "engine/cmd/modify/explode.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/transform_actions.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

doc::Entity piece_of(const doc::Entity& whole, doc::EntityKind kind) {
  doc::Entity piece;
  piece.common = whole.common;
  piece.kind = std::move(kind);
  return piece;
}

// The world point of a point of the polyline's plane.
doc::Vec3 to_world(const geom::Mat4& m, geom::Vec2 p, double z) {
  return {m[0] * p.x + m[1] * p.y + m[2] * z + m[3], m[4] * p.x + m[5] * p.y + m[6] * z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * z + m[11]};
}

std::vector<doc::Entity> polyline_pieces(const doc::Entity& whole, const doc::LwPolyline& pline) {
  std::vector<doc::Entity> out;
  const geom::Mat4 ocs = geom::ocs_axes(whole.common.extrusion);
  const double z = pline.elevation;
  for (const geom::PolylineSegment& segment : geom::polyline_segments(geom::BulgePolyline{pline.vertices, pline.closed})) {
    if (const auto* line = std::get_if<geom::LineSegment>(&segment)) {
      // Lines are kept in world coordinates, arcs in the plane of their extrusion.
      out.push_back(piece_of(whole, doc::make_kind(doc::Line{to_world(ocs, line->start, z), to_world(ocs, line->end, z)})));
    } else {
      const geom::CircularArc& a = std::get<geom::ArcSegment>(segment).arc;
      out.push_back(piece_of(whole, doc::make_kind(doc::Arc{{a.center.x, a.center.y, z}, a.radius, a.start_angle,
                                                            a.end_angle})));
    }
  }
  return out;
}

std::vector<doc::Entity> polyline3d_pieces(const doc::Entity& whole, const doc::Polyline3d& pline) {
  std::vector<doc::Entity> out;
  const std::size_t n = pline.points.size();
  if (n < 2) return out;
  const std::size_t count = pline.closed ? n : n - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const doc::Vec3 a = pline.points[i];
    const doc::Vec3 b = pline.points[(i + 1) % n];
    if (a == b) continue;
    out.push_back(piece_of(whole, doc::make_kind(doc::Line{a, b})));
  }
  return out;
}

bool compound_kind(doc::KindIndex k) {
  switch (k) {
    case doc::KindIndex::Insert:
    case doc::KindIndex::Dimension:
    case doc::KindIndex::MText:
    case doc::KindIndex::MLine:
    case doc::KindIndex::Leader:
    case doc::KindIndex::MLeader:
    case doc::KindIndex::Hatch:
    case doc::KindIndex::MPolygon:
    case doc::KindIndex::Region:
    case doc::KindIndex::PolyfaceMesh:
    case doc::KindIndex::Table:
    case doc::KindIndex::Tolerance:
    case doc::KindIndex::Helix:
      return true;
    default:
      return false;
  }
}

bool is_minsert(const doc::Entity& e) {
  const auto* ref = doc::kind_if<doc::Insert>(e.kind);
  return ref && (ref->rows >= 2 || ref->cols >= 2);
}

doc::SpaceRef space_or_model(const std::optional<doc::SpaceRef>& s) { return s ? *s : doc::SpaceRef::model(); }

}  // namespace

ExplodePieces explode_block_reference(const doc::Entity& entity, const doc::Drawing&) {
  if (const auto* p = doc::kind_if<doc::LwPolyline>(entity.kind)) {
    return {ExplodePieces::Kind::Pieces, polyline_pieces(entity, *p)};
  }
  if (const auto* p = doc::kind_if<doc::Polyline3d>(entity.kind)) {
    return {ExplodePieces::Kind::Pieces, polyline3d_pieces(entity, *p)};
  }
  if (is_minsert(entity) || !compound_kind(doc::kind_index(entity.kind))) return {ExplodePieces::Kind::Whole, {}};
  return {ExplodePieces::Kind::NotBuilt, {}};
}

CommandResult<std::vector<doc::Handle>> explode_objects(Session& session, std::span<const doc::Handle> handles) {
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  for (doc::Handle h : handles) {
    if (entity_is_locked(session, h)) continue;
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(*active_drawing(session), h);
    if (e && is_minsert(*e)) print_line(session, "The object is minserted.");
  }

  std::vector<doc::Handle> out;
  std::set<doc::KindIndex> noted;
  for (doc::Handle h : handles) {
    if (entity_is_locked(session, h)) continue;
    const doc::Drawing& now = *active_drawing(session);
    const std::shared_ptr<const doc::Entity> found = doc::find_entity(now, h);
    if (!found) continue;
    const doc::Entity whole = *found;
    const doc::SpaceRef space = space_or_model(doc::entity_space(now, h));
    ExplodePieces result = explode_block_reference(whole, now);
    if (result.kind == ExplodePieces::Kind::NotBuilt) {
      if (noted.insert(doc::kind_index(whole.kind)).second) {
        print_line(session, fmt::format("Exploding {} objects is not available in this build.",
                                        doc::kind_display_name(whole.kind)));
      }
      continue;
    }
    if (result.kind == ExplodePieces::Kind::Whole || result.pieces.empty()) continue;

    CommandResult<doc::Drawing*> d = active_drawing_mut(session);
    if (!d) return std::unexpected(std::move(d.error()));
    doc::EntityStore* store = doc::space_store_mut(**d, space);
    if (!store || !doc::store_remove(*store, h)) continue;
    const bool keep_xdata = doc::kind_if<doc::Insert>(whole.kind) != nullptr;
    for (doc::Entity& piece : result.pieces) {
      if (!keep_xdata && !piece.common.xdata().empty()) piece.common.xdata_mut().clear();
      const std::optional<doc::Handle> fresh = doc::next_handle(**d);
      if (!fresh) return std::unexpected(failed("no free handle is left in this drawing"));
      piece.handle = *fresh;
      if (doc::StoreResult<void> put = doc::store_insert(*store, std::move(piece)); !put) {
        return std::unexpected(failed(doc::store_error_text(put.error())));
      }
      out.push_back(*fresh);
    }
  }
  set_selection(session, {});
  return out;
}

CommandResult<json> explode_action(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<std::vector<doc::Handle>> made = explode_objects(session, *handles);
  if (!made) return std::unexpected(std::move(made.error()));
  return handles_json(*made);
}

}  // namespace ovik::engine
