#pragma once
// The DXF groups of one entity and the entity of a list of groups, for the engine's entity-groups
// hooks (Lisp entity lists, arrays), and the drawing's tables, blocks and objects as group lists
// for its object-groups hook. All three go through the file reader and writer.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "dxf/value.hpp"

namespace ovik::io {

// Caret-encodes (or decodes) the texts of the kinds whose single-line texts use caret codes:
// groups 1 of DIMENSION, ATTRIB, ATTDEF and TEXT, and an ATTDEF's groups 3, up to a group 101.
enum class CaretDirection { Encode, Decode };
void transform_text_groups(std::string_view kind, std::vector<dxf::DxfTag>& tags, CaretDirection direction);

// The entity a list of groups (without group 0) makes, read as a file's record of that kind is:
// without a handle, owner, space, attributes or vertices; an unknown kind as an Unknown entity.
std::optional<doc::Entity> entity_from_dxf_groups(std::string_view kind, std::span<const dxf::DxfTag> tags);

// The record type and the groups of the entity's main record as a 2018 file holds them, without
// group 0 and the 330 groups, texts without caret codes.
std::pair<std::string, std::vector<dxf::DxfTag>> entity_to_dxf_groups(const doc::Drawing& d, const doc::Entity& e);

// One record of the tables, blocks and objects a 2018 save of the drawing writes.
struct ObjectGroup {
  std::string kind;
  std::vector<dxf::DxfTag> groups;  // after group 0
  std::optional<doc::HandleContext> context;
};
// The TABLES records but ENDTAB, the BLOCK records, then every OBJECTS record, kept objects
// included.
std::vector<ObjectGroup> read_object_groups(const doc::Drawing& d);

}  // namespace ovik::io
