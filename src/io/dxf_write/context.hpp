#pragma once
// The read-only context of one DXF write that the entity, block and object writers receive,
// with the plans the driver makes before the first section is written.
//
// There is one context type (`DxfWriteContext`, also called `DxfWriteContext` by the entity
// and object writers).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/kinds/mline_style.hpp"
#include "doc/tables.hpp"
#include "geom/vec.hpp"

namespace ovik::io {

// Upper-cased name -> handle text.
using NameHandleMap = std::unordered_map<std::string, std::string>;

struct MlineStyleEntry {
  doc::MLineStyle style;
  std::string handle;
};

// The multiline styles written, each with its handle, and their dictionary's handle.
struct MLineStylePlan {
  std::string dictionary_handle;
  std::vector<MlineStyleEntry> planned_styles;
};

// The handles of the saved layer states' objects; all empty when no layer state is written.
struct LayerStatePlan {
  std::string layer_table_handle;
  std::string layer_table_xdict;
  std::string layer_states_dictionary;
  std::vector<std::pair<std::size_t, std::string>> state_records;  // (position in the list, handle)
};

// A generated block: its name, the handle of its BLOCK_RECORD and its entities.
struct GeneratedBlock {
  std::string name;
  std::string record_handle;
  std::vector<doc::Entity> entities;
};

// A raster image definition or a PDF underlay definition the OBJECTS section writes, with the
// entities that use it: (reactor handle text, image handle) for an image definition, (empty,
// underlay handle) for an underlay definition.
struct DefinitionEntry {
  std::string handle;
  std::string path;
  std::string name;
  std::vector<std::pair<std::string, std::uint64_t>> users;
  double size_u = 0.0, size_v = 0.0;    // image size in pixels
  double pixel_u = 1.0, pixel_v = 1.0;  // one pixel in drawing units
  std::uint8_t resolution_unit = 0;
  std::uint32_t page = 1;
};

// One definition point of an associative dimension tied to an object: the object snap type, the
// object (and for an intersection the second one), the sub-entity marker (a polyline's segment
// number, else 0), the geometry parameter and the point.
struct OsnapPointRefEntry {
  std::optional<std::uint64_t> intersection;
  std::int64_t osnap_type = 0;
  std::uint64_t object = 0;
  std::int64_t gs_marker = 0;
  double parameter = 0.0;
  geom::Vec3 point;
};

// The DIMASSOC objects of one associative dimension.
struct DimAssocEntry {
  std::string dictionary_handle;
  std::string record_handle;
  std::vector<OsnapPointRefEntry> point_refs;
  std::int64_t flags = 0;  // bit i: the i-th definition point of the kind is tied
};

struct DxfWriteContext {
  // Flags, in this order.
  bool new_forms = false;     // release AC1021 or later and not for the DWG conversion
  bool ac1015_forms = false;  // tags for an AC1015 file
  bool entity_query = false;  // groups for the one-entity query hook; the driver leaves it false
  std::uint8_t target = 5;    // the release index of the file finally made
  bool for_dwg = false;       // groups for the DWG conversion

  // Filled by the TABLES writer.
  NameHandleMap text_style_handles;
  NameHandleMap linetype_handles;
  // Filled by the driver before the TABLES section.
  NameHandleMap block_record_handles;  // arrowhead block names
  NameHandleMap user_block_handles;    // user block records
  std::string layer_table_handle;
  std::optional<std::string> layer_table_xdict;

  MLineStylePlan mline_styles;
  LayerStatePlan layer_states;
  std::vector<std::pair<std::string, std::string>> table_styles;    // (name, handle)
  std::vector<std::pair<std::string, std::string>> mleader_styles;  // (name, handle)

  // Plans of generated records, keyed by the entity handle they serve.
  std::unordered_map<std::uint64_t, std::string> dimension_blocks;  // dimension -> "*D" block name
  std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> table_blocks;  // table -> (block, record)
  // image -> (definition handle, reactor handle)
  std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> image_map;
  std::vector<DefinitionEntry> image_definitions;
  std::string image_dictionary;
  std::string image_variables;
  std::unordered_map<std::uint64_t, std::string> underlay_map;  // underlay -> definition handle
  std::vector<DefinitionEntry> pdf_definitions;
  std::string pdf_dictionary;
  std::unordered_map<std::uint64_t, DimAssocEntry> dim_assoc;

  // Viewport handle -> layout position, for layouts without a viewport numbered 1.
  std::unordered_map<std::uint64_t, std::size_t> fallback_overall_viewports;
};

}  // namespace ovik::io
