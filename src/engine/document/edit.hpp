#pragma once
// Access to the active document for commands: the slot, the drawing for editing (copied only
// when someone else still holds it), the change counter, adding objects with the current
// properties, replacing an object's geometry, finding objects by handle, the lock test and the
// current selection.
//
// An edit reads what it needs first, then takes the drawing for editing, then changes it: taking
// it may switch the slot to a copy, so a reference read earlier must not be kept across the call.
// The change counter and undo are the caller's business.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/handle.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"
#include "engine/command/error.hpp"

namespace ovik::doc {
struct DimAssoc;
struct Drawing;
struct SpaceRef;
}  // namespace ovik::doc

namespace ovik::engine {

struct Session;
struct DocumentSlot;

// The active document, or null when none is active.
const DocumentSlot* active_slot(const Session& session) noexcept;
DocumentSlot* active_slot(Session& session) noexcept;
// The active document's drawing, or null.
const doc::Drawing* active_drawing(const Session& session) noexcept;
// The document with this id, or null.
DocumentSlot* find_document(Session& session, std::uint64_t id) noexcept;

// The drawing for editing: edited in place when this reference is its only holder, otherwise
// copied first and the reference switched to the copy. The copy is one of the drawing record
// and its tables; every entity store keeps sharing its chunks and shards, and the blocks stay
// shared, until each is written. Nothing in the program keeps weak references to drawings, so
// the only holders that count are the shared ones. The drawings a slot holds are made as
// non-const values (std::make_shared<doc::Drawing>).
doc::Drawing& drawing_make_mut(std::shared_ptr<const doc::Drawing>& drawing);
doc::Drawing& drawing_make_mut(DocumentSlot& slot);
// The active document's drawing for editing, or NoActiveDocument.
CommandResult<doc::Drawing*> active_drawing_mut(Session& session);

// +1 on the active document's change counter; nothing without a document.
void bump_change_counter(Session& session);

// Adds an object to the space the active document works in, with the current properties
// (`current_entity_props` and `apply_new_object_settings`): a new handle from the handle seed,
// its layer created when missing. NoActiveDocument; Failed with the store's text ("no such
// space Paper(\"L\")" when the current layout no longer exists: then the drawing is left as it
// was, no layer is created and no handle used).
// This is the one call a drawing command needs to place what it made:
//   session_add_entity(session, doc::make_kind(doc::Line{a, b}))
// The change counter and undo stay the caller's. The properties alone: engine/document/props.hpp.
CommandResult<doc::Handle> session_add_entity(Session& session, doc::EntityKind kind);
// Adds an object with exactly the given properties to a chosen space (model space, or the
// layout of exactly that name). NoActiveDocument; Failed "no such space" when the layout does
// not exist (the drawing left as it was).
CommandResult<doc::Handle> insert_entity_into_space(Session& session, const doc::SpaceRef& space,
                                                    doc::EntityCommon common, doc::EntityKind kind);

// Replaces the kind data of the object with that handle in whichever space holds it (model
// space, then the layouts), keeping its handle and common properties. The drawing is taken for
// editing first, even when the handle turns out to be unknown. NoActiveDocument; Failed with
// "no such entity Handle(N)".
CommandResult<void> replace_entity(Session& session, doc::Handle handle, doc::EntityKind kind);
// The same on a drawing: the space that holds the handle, then its store. Only the chunk and
// the entity that change are copied when shared, so a snapshot of the drawing (an undo step, a
// command's own undo list) keeps the old kind data. NoSuchEntity when no space holds the
// handle; nothing changes then.
doc::StoreResult<void> replace_kind_in_space(doc::Drawing& d, doc::Handle handle, doc::EntityKind kind);
// One store: true when it held the handle and the kind data (or the layer name, or the kind as
// a polyline) was replaced; false, the new value dropped, otherwise. A shared chunk and entity
// are copied before they change.
bool store_replace_kind(doc::EntityStore& store, doc::Handle handle, doc::EntityKind kind);
// One store: the association records of the dimension with that handle replaced as a whole.
// True when the store holds the handle, whatever its kind (another kind is left as it was and
// the records dropped); false otherwise. Copy-on-write as store_replace_kind.
bool store_replace_dimension_records(doc::EntityStore& store, doc::Handle handle,
                                     std::vector<doc::DimAssoc> records);
bool store_set_layer(doc::EntityStore& store, doc::Handle handle, std::string_view layer);
bool store_set_polyline(doc::EntityStore& store, doc::Handle handle, doc::LwPolyline polyline);

// The object with that handle in whichever space of the active drawing holds it, for changing
// in place: the drawing is taken for editing first, and the object's chunk and the object are
// copied only while someone else (an undo step, a snapshot) still shares them. NoActiveDocument;
// Failed with "no such entity Handle(N)". The pointer lasts until the drawing changes again.
CommandResult<doc::Entity*> entity_for_editing(Session& session, doc::Handle handle);

// A 2D polyline (with its elevation) and the extrusion vector of its plane.
struct PolylineForm {
  doc::LwPolyline polyline;
  geom::Vec3 extrusion{0.0, 0.0, 1.0};
  friend bool operator==(const PolylineForm&, const PolylineForm&) = default;
};
// Turns the object into that polyline and sets its extrusion, in one step; the other common
// properties stay. NoActiveDocument; Failed with "no such entity Handle(N)".
CommandResult<void> replace_with_polyline(Session& session, doc::Handle handle, PolylineForm form);
// A line or an arc as an open polyline through its segments (elevation 0); a copy of a
// polyline's vertices and flags; none for every other kind.
std::optional<doc::LwPolyline> polyline_of_kind(const doc::EntityKind& kind);
// The polyline form of a line, an arc or a polyline, as `replace_with_polyline` installs it:
//   line      elevation the start's z when both ends' z differ by less than 1e-9, else 0;
//             extrusion (0, 0, 1) whatever the line's own;
//   arc       elevation the centre's z and the arc's own extrusion; when that extrusion points
//             down (z below 0) the vertices run the other way and the elevation is negated;
//   polyline  as stored, with its own extrusion.
// None for every other kind.
std::optional<PolylineForm> polyline_of_entity(const doc::Entity& entity);

// A copy of the object with that handle from model space or a layout (blocks are not
// searched). NoActiveDocument; Failed "no such object".
CommandResult<doc::Entity> entity_by_handle_cloned(const Session& session, doc::Handle handle);
// Why an object may not be edited: an in-place reference edit is open and the object is not in
// its working set (an open edit with an empty set leaves every object out), or it lies on a
// layer of the table (ASCII case ignored) that is locked. The one lock test of every edit.
enum class EditBlock : std::uint8_t { None, OutsideWorkingSet, LockedLayer };
EditBlock entity_edit_block(const doc::Drawing& d, const doc::Entity& entity);
// Whether the object may not be edited (entity_edit_block); a handle that names no object only
// when a reference edit is open and the handle is not in its working set. False without a
// document.
bool entity_is_locked(const Session& session, doc::Handle handle);

// The same test for many objects of one drawing: the reference edit's working set is gathered
// once and the last layer looked up is remembered. The drawing must outlive it unchanged.
class EditLockTest {
 public:
  explicit EditLockTest(const doc::Drawing& drawing);
  ~EditLockTest();
  // Why the object found in the drawing may not be edited (its handle and layer are what count).
  EditBlock block(const doc::Entity& entity);
  bool locked(const doc::Entity& entity) { return block(entity) != EditBlock::None; }
  // An object no space holds is locked only by the reference-edit rule.
  bool locked(doc::Handle handle);

 private:
  bool outside_working_set(doc::Handle handle) const;

  const doc::Drawing& drawing_;
  std::unique_ptr<std::unordered_set<doc::Handle>> working_;  // only while a reference edit is open
  std::string last_layer_;
  bool last_locked_ = false;
  bool has_last_ = false;
};

// Replaces the active document's selection, duplicates removed in input order; nothing without
// a document.
void set_selection(Session& session, std::vector<doc::Handle> handles);
// A copy of the active document's selection; empty without a document.
std::vector<doc::Handle> current_selection(const Session& session);

}  // namespace ovik::engine
