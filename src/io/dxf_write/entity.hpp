#pragma once
// The DXF entity writer: one drawing entity as its DXF record (or records), with the common
// head every entity record shares.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// An extension dictionary an entity record points at, with the reactors it adds.
struct ExtensionDictionaryRef {
  std::string handle;
  std::vector<std::string> reactors;
};

// Whether this build writes entities of the kind. An entity of a kind without a writer is
// left out of the file and counted in the writer's `unwritten` list, never dropped silently.
bool entity_kind_has_writer(doc::KindIndex kind) noexcept;

// Appends the entity's records. The owner is the handle text of the block record that owns the
// entity's space; the paper-space flag adds group 67.
void write_dxf_entity(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner,
                      bool paper_space, const DxfWriteContext& ctx);

// 5, the reactors, the extension dictionary, 330, 100 "AcDbEntity", 67, the properties, 48,
// 60, 440, 380, 390 and the subclass marker.
void write_entity_head(DxfTagWriter& w, const doc::Entity& e, std::string_view owner, bool paper_space,
                       std::string_view subclass, const ExtensionDictionaryRef* xdict);

// Group 0 with the record type, then the head (write_entity_head) without an extension
// dictionary.
void begin_entity_record(DxfTagWriter& w, std::string_view type, const doc::Entity& e, std::string_view owner,
                         bool paper_space, std::string_view subclass);

// The property block of a record: its own properties and, for a sub-record, its parent's.
struct EntityProperties {
  std::string_view layer;
  std::string_view linetype;
  doc::Color color;
  doc::Lineweight lineweight;
};
EntityProperties entity_properties_of(const doc::EntityCommon& c);

// 8, 6, 62, 420 and 370.
void write_entity_properties(DxfTagWriter& w, const EntityProperties& props, const EntityProperties* parent);

// Group 39 of the kinds whose thickness follows the extrusion's side: negated when the
// extrusion points down; nothing for a thickness of 0.
void write_signed_thickness(DxfTagWriter& w, const doc::EntityCommon& c);

// The extrusion, as a unit vector, of an entity that lies in a plane other than the world XY
// plane: its record then carries the extrusion and its own coordinates, or the plane would be
// lost. Up and down along Z give none: those keep the flat form (world coordinates, the side
// as the thickness's sign).
std::optional<geom::Vec3> tilted_extrusion(const geom::Vec3& v);

// A world point in the object coordinate system of the unit normal `n` (the axes are
// orthonormal, so the inverse is the transpose).
geom::Vec3 world_point_to_ocs(const geom::Vec3& n, const geom::Vec3& p);

// Transparency group 440: ByBlock 0x1000000, a percentage p 0x2000000 + (100 - min(p, 90)) * 255 / 100.
std::int64_t transparency_code(std::uint8_t percent) noexcept;

}  // namespace ovik::io
