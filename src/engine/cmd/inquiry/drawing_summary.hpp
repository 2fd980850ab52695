#pragma once
// Drawing inspection and entity descriptions.
//
// `drawing.inspect` ("Inspect Drawing") is the summary of the active document that clients read
// first: title and path, unsaved changes, current space, object counts by kind, extents, the
// named tables, the selection, the recent undo steps, the view, what reading the file left out,
// and on request the objects of the current space. It reads and changes nothing else.
//
//   arguments: {entities?: bool, limit?: n}. The entity list is left out only when `entities`
//   is exactly false; `limit` (default 200) counts only as a JSON integer of 0 or more.
//   result keys (printed in byte order): blockEditor, blocks, counts, currentLayer, dimStyles,
//   dirty, entities?, entityCount, extents, layers, layouts, linetypes, path, readNotes,
//   selection, skipped {count, sections}, space, textStyles, title, undo, view {center, height}.
//
// Entities are described in three forms: the two names of their kind (a display name such as
// "Block Reference" and the DXF type name such as "INSERT"), the entity summary (a small JSON
// object), and the entity description that LIST prints, with distances and angles in the
// drawing's units.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "doc/tables.hpp"
#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"

namespace ovik::doc {
class EntityStore;
struct Drawing;
}  // namespace ovik::doc

namespace ovik::engine {

struct Session;

// "Line", ..., "Block Reference", ..., "Proxy".
std::string_view entity_display_name(const doc::EntityKind& kind);
// "LINE", ..., "INSERT", ...; both 3D polylines and polyface meshes are "POLYLINE", and a proxy
// gives the record name it keeps.
std::string_view entity_dxf_type_name(const doc::EntityKind& kind);

// {color, geometry, handle, layer, transparency, type}: the colour as display text, the JSON
// object form, the handle as upper-case hexadecimal, the layer name, "ByLayer", "ByBlock" or
// the stored percentage, and the display name.
nlohmann::json entity_summary(const doc::Entity& entity);

// The text block LIST prints for the object with this handle in the active drawing (model
// space first, then each layout); empty without an active document or when no object has it.
std::string describe_entity(const Session& session, doc::Handle handle);

// The store of the current space: model space without a layout, else the layout of exactly
// that name; null when no layout has it.
const doc::EntityStore* current_space_store(const doc::Drawing& d, const std::optional<std::string>& layout);

// A distance in the active drawing's LUNITS and LUPREC (2 and 4 when missing, unreadable, or
// without an active document).
std::string format_active_distance(const Session& session, double value);

// One {color, frozen, linetype, locked, name, on} object per layer, in order.
nlohmann::json layer_summaries(std::span<const doc::Layer> layers);

CommandResult<nlohmann::json> inspect_drawing_tool(Session& session, const nlohmann::json& args);

// The descriptor of "drawing.inspect": an automation tool with no menu, alias or machine,
// available with a drawing open.
ActionDescriptor inspect_action_descriptor();

// The inquiry family's registrar: list, drawing.inspect, entities and texts so far.
std::vector<ActionDescriptor> register_inquiry_commands();

}  // namespace ovik::engine
