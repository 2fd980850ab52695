#include "engine/document/edit.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include "doc/drawing.hpp"
#include "doc/entity/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "engine/document/props.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

const DocumentSlot* active_slot(const Session& session) noexcept {
  return session.active < session.documents.size() ? &session.documents[session.active] : nullptr;
}

DocumentSlot* active_slot(Session& session) noexcept {
  return session.active < session.documents.size() ? &session.documents[session.active] : nullptr;
}

const doc::Drawing* active_drawing(const Session& session) noexcept {
  const DocumentSlot* slot = active_slot(session);
  return slot ? slot->drawing.get() : nullptr;
}

DocumentSlot* find_document(Session& session, std::uint64_t id) noexcept {
  for (DocumentSlot& slot : session.documents) {
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

doc::Drawing& drawing_make_mut(std::shared_ptr<const doc::Drawing>& drawing) {
  if (!drawing) drawing = std::make_shared<doc::Drawing>();
  if (drawing.use_count() != 1) drawing = std::make_shared<doc::Drawing>(*drawing);
  // Every drawing a slot holds was made non-const (make_shared<Drawing>), so with no other
  // holder it may be changed in place.
  return const_cast<doc::Drawing&>(*drawing);
}

doc::Drawing& drawing_make_mut(DocumentSlot& slot) { return drawing_make_mut(slot.drawing); }

CommandResult<doc::Drawing*> active_drawing_mut(Session& session) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  return &drawing_make_mut(*slot);
}

void bump_change_counter(Session& session) {
  if (DocumentSlot* slot = active_slot(session)) ++slot->change_counter;
}

// ---- adding objects ----------------------------------------------------------------------

namespace {

// Adds to a space known to exist; the store's own failures (no free handle) as Failed.
CommandResult<doc::Handle> edit_add_to_space(DocumentSlot& slot, const doc::SpaceRef& space, doc::EntityCommon common,
                                             doc::EntityKind kind) {
  doc::Drawing& d = drawing_make_mut(slot);
  auto added = doc::add_entity(d, space, std::move(common), std::move(kind));
  if (!added) return std::unexpected(failed(doc::store_error_text(added.error())));
  return *added;
}

}  // namespace

CommandResult<doc::Handle> session_add_entity(Session& session, doc::EntityKind kind) {
  doc::EntityCommon common = current_entity_props(session);
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::SpaceRef space = slot_current_space(*slot);
  const doc::Drawing& d = *slot->drawing;
  // A layout that no longer exists is refused before the drawing is taken for editing, so the
  // refusal copies nothing, creates no layer and uses no handle.
  if (!doc::space_store(d, space)) return std::unexpected(failed("no such space " + doc::space_ref_debug(space)));
  apply_new_object_settings(d, kind, common);
  return edit_add_to_space(*slot, space, std::move(common), std::move(kind));
}

CommandResult<doc::Handle> insert_entity_into_space(Session& session, const doc::SpaceRef& space,
                                                    doc::EntityCommon common, doc::EntityKind kind) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  if (!doc::space_store(*slot->drawing, space)) return std::unexpected(failed("no such space"));
  return edit_add_to_space(*slot, space, std::move(common), std::move(kind));
}

// ---- replacing geometry --------------------------------------------------------------------

bool store_replace_kind(doc::EntityStore& store, doc::Handle handle, doc::EntityKind kind) {
  doc::Entity* e = doc::store_get_mut(store, handle);
  if (!e) return false;
  e->kind = std::move(kind);
  return true;
}

bool store_replace_dimension_records(doc::EntityStore& store, doc::Handle handle,
                                     std::vector<doc::DimAssoc> records) {
  doc::Entity* e = doc::store_get_mut(store, handle);
  if (!e) return false;
  if (auto* dim = doc::kind_if<doc::Dimension>(e->kind)) dim->assoc = std::move(records);
  return true;
}

bool store_set_layer(doc::EntityStore& store, doc::Handle handle, std::string_view layer) {
  doc::Entity* e = doc::store_get_mut(store, handle);
  if (!e) return false;
  e->common.layer = std::string(layer);
  return true;
}

bool store_set_polyline(doc::EntityStore& store, doc::Handle handle, doc::LwPolyline polyline) {
  return store_replace_kind(store, handle, doc::make_kind(std::move(polyline)));
}

doc::StoreResult<void> replace_kind_in_space(doc::Drawing& d, doc::Handle handle, doc::EntityKind kind) {
  const std::optional<doc::SpaceRef> space = doc::entity_space(d, handle);
  doc::EntityStore* store = space ? doc::space_store_mut(d, *space) : nullptr;
  if (!store || !store_replace_kind(*store, handle, std::move(kind))) {
    return std::unexpected(doc::StoreError::no_such_entity(handle));
  }
  return {};
}

CommandResult<void> replace_entity(Session& session, doc::Handle handle, doc::EntityKind kind) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  doc::Drawing& d = drawing_make_mut(*slot);
  if (auto r = replace_kind_in_space(d, handle, std::move(kind)); !r) {
    return std::unexpected(failed(doc::store_error_text(r.error())));
  }
  return {};
}

CommandResult<doc::Entity*> entity_for_editing(Session& session, doc::Handle handle) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  doc::Drawing& d = drawing_make_mut(*slot);
  const std::optional<doc::SpaceRef> space = doc::entity_space(d, handle);
  doc::EntityStore* store = space ? doc::space_store_mut(d, *space) : nullptr;
  doc::Entity* e = store ? doc::store_get_mut(*store, handle) : nullptr;
  if (!e) return std::unexpected(failed(doc::store_error_text(doc::StoreError::no_such_entity(handle))));
  return e;
}

CommandResult<void> replace_with_polyline(Session& session, doc::Handle handle, PolylineForm form) {
  CommandResult<doc::Entity*> e = entity_for_editing(session, handle);
  if (!e) return std::unexpected(std::move(e.error()));
  (*e)->kind = doc::make_kind(std::move(form.polyline));
  (*e)->common.extrusion = form.extrusion;
  return {};
}

std::optional<doc::LwPolyline> polyline_of_kind(const doc::EntityKind& kind) {
  if (const auto* p = doc::kind_if<doc::LwPolyline>(kind)) return *p;
  if (!doc::kind_if<doc::Line>(kind) && !doc::kind_if<doc::Arc>(kind)) return std::nullopt;
  doc::LwPolyline out;
  std::optional<geom::Vec2> last;
  for (const doc::CurvePrimitive& c : doc::entity_curves(kind)) {
    const auto* seg = std::get_if<doc::prim::Segment>(&c);
    if (!seg) continue;
    double bulge = 0.0;
    if (const auto* arc = std::get_if<geom::ArcSegment>(&seg->segment)) {
      const double b = geom::bulge_from_angle(geom::ccw_sweep(arc->arc.start_angle, arc->arc.end_angle));
      bulge = arc->ccw ? b : -b;
    }
    out.vertices.push_back(geom::BulgeVertex{geom::segment_point_at(seg->segment, 0.0), bulge, 0.0, 0.0});
    last = geom::segment_point_at(seg->segment, 1.0);
  }
  if (last) out.vertices.push_back(geom::BulgeVertex{*last, 0.0, 0.0, 0.0});
  return out;
}

std::optional<PolylineForm> polyline_of_entity(const doc::Entity& entity) {
  std::optional<doc::LwPolyline> poly = polyline_of_kind(entity.kind);
  if (!poly) return std::nullopt;
  PolylineForm form{std::move(*poly), entity.common.extrusion};
  if (const auto* line = doc::kind_if<doc::Line>(entity.kind)) {
    form.polyline.elevation = std::fabs(line->a.z - line->b.z) < 1e-9 ? line->a.z : 0.0;
    form.extrusion = geom::Vec3{0.0, 0.0, 1.0};
  } else if (const auto* arc = doc::kind_if<doc::Arc>(entity.kind)) {
    form.polyline.elevation = arc->center.z;
    if (form.extrusion.z < 0.0) {
      // Seen from below the arc runs the other way: the one segment is walked from its end,
      // its bulge negated.
      auto& v = form.polyline.vertices;
      if (v.size() == 2) {
        const double bulge = v[0].bulge;
        v = {geom::BulgeVertex{v[1].p, -bulge, 0.0, 0.0}, geom::BulgeVertex{v[0].p, 0.0, 0.0, 0.0}};
      }
      form.polyline.elevation = -arc->center.z;
    }
  }
  return form;
}

// ---- finding objects -----------------------------------------------------------------------

CommandResult<doc::Entity> entity_by_handle_cloned(const Session& session, doc::Handle handle) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, handle);
  if (!e) return std::unexpected(failed("no such object"));
  return *e;
}

EditBlock entity_edit_block(const doc::Drawing& d, const doc::Entity& entity) {
  return EditLockTest(d).block(entity);
}

bool entity_is_locked(const Session& session, doc::Handle handle) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return false;
  return EditLockTest(*d).locked(handle);
}

EditLockTest::EditLockTest(const doc::Drawing& drawing) : drawing_(drawing) {
  if (!drawing.ref_edit) return;
  working_ = std::make_unique<std::unordered_set<doc::Handle>>();
  for (const doc::RefEditState::WorkingEntry& w : drawing.ref_edit->working) working_->insert(w.handle);
}

EditLockTest::~EditLockTest() = default;

bool EditLockTest::outside_working_set(doc::Handle handle) const { return working_ && !working_->contains(handle); }

EditBlock EditLockTest::block(const doc::Entity& entity) {
  if (outside_working_set(entity.handle)) return EditBlock::OutsideWorkingSet;
  if (!has_last_ || entity.common.layer != last_layer_) {
    const doc::Layer* layer = doc::find_layer(drawing_.layers, entity.common.layer);
    last_layer_ = entity.common.layer;
    last_locked_ = layer && layer->locked;
    has_last_ = true;
  }
  return last_locked_ ? EditBlock::LockedLayer : EditBlock::None;
}

bool EditLockTest::locked(doc::Handle handle) {
  if (const std::shared_ptr<const doc::Entity> e = doc::find_entity(drawing_, handle)) return locked(*e);
  return outside_working_set(handle);
}

// ---- selection -----------------------------------------------------------------------------

void set_selection(Session& session, std::vector<doc::Handle> handles) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return;
  std::unordered_set<doc::Handle> seen;
  seen.reserve(handles.size());
  std::erase_if(handles, [&](doc::Handle h) { return !seen.insert(h).second; });
  slot->selection = std::move(handles);
}

std::vector<doc::Handle> current_selection(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  return slot ? slot->selection : std::vector<doc::Handle>{};
}

}  // namespace ovik::engine
