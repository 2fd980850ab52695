#pragma once
// The TABLES section: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID and DIMSTYLE in this order,
// then (written by the driver) the BLOCK_RECORD table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// Model-space extents; empty extents have the minimum above the maximum.
struct SpaceExtents {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
  bool valid() const noexcept { return min_x <= max_x && min_y <= max_y; }
};

struct TablesRequest {
  bool cap_linetype_elements = false;  // set for the DXF of the DWG conversion
  std::uint64_t element_cap = 255;
  const doc::Drawing* drawing = nullptr;
  DxfWriteContext* context = nullptr;
  SpaceExtents extents;
  std::uint8_t version = 5;  // release index
};

struct TablesResult {
  NameHandleMap linetype_handles;
  std::uint64_t capped_linetypes = 0;
};

// Appends the TABLES section up to, not including, the BLOCK_RECORD table.
TablesResult write_dxf_tables(DxfTagWriter& w, const TablesRequest& request);

// Opens a table: (0 TABLE) (2 name) (5 handle) [extension dictionary] (330 0)
// (100 AcDbSymbolTable) (70 count); returns the table's handle text.
std::string write_table_head(DxfTagWriter& w, std::string_view name, std::int64_t count,
                             const std::optional<std::string>& xdict);

// Opens a record: (0 type) (5 or, for DIMSTYLE, 105 handle) (330 owner)
// (100 AcDbSymbolTableRecord) (100 subclass); returns the record's handle text.
std::string write_table_record_head(DxfTagWriter& w, std::string_view type, std::string_view owner,
                                    std::string_view subclass);

// The separate tables, in the order `write_dxf_tables` calls them.
void write_vport_table(DxfTagWriter& w, const doc::Drawing& d, const SpaceExtents& extents);

// A linetype element's pointer to a text style or shape file, filled after the STYLE table.
struct LinetypeStyleRef {
  std::optional<std::string> style;
  std::size_t tag_index = 0;
  bool is_shape = false;
};
void write_ltype_table(DxfTagWriter& w, const TablesRequest& request, TablesResult& result,
                       std::vector<LinetypeStyleRef>& style_refs);
void write_layer_table(DxfTagWriter& w, const doc::Drawing& d, DxfWriteContext& ctx);
void write_style_table(DxfTagWriter& w, const doc::Drawing& d, DxfWriteContext& ctx,
                       const std::vector<LinetypeStyleRef>& style_refs);
void write_view_table(DxfTagWriter& w, const doc::Drawing& d);
void write_ucs_table(DxfTagWriter& w, const doc::Drawing& d);
// The registered applications every file is written with.
inline constexpr std::string_view kWrittenAppNames[] = {"ACAD", "OVIK", "AcadAnnotative", "AcCmTransparency",
                                                        "AcAecLayerStandard"};
// ACAD first, then the program's own applications; a drawing read from a file only ACAD here.
void write_appid_table(DxfTagWriter& w, const doc::Drawing& d);
void write_dimstyle_table(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, std::uint8_t version);

// (1001 "AcadAnnotative") (1000 "AnnotativeData") (1002 "{") (1070 1) (1070 1) (1002 "}").
void write_annotative_xdata(DxfTagWriter& w);

// Twist normalisation of viewports and views: reduced into [0, 2pi); not finite gives 0.
double normalize_twist(double t) noexcept;

// ---- BLOCK_RECORD table ------------------------------------------------------------------

struct BlockRecordEntry {
  std::string name;
  std::string handle;
  const doc::Block* block = nullptr;  // the block definition, when there is one
};

struct PaperRecordEntry {
  std::string name;
  std::string handle;
  std::string layout_handle;  // empty: none
};

struct BlockRecordTableInput {
  std::string model_handle;
  std::string model_layout_handle;
  std::vector<PaperRecordEntry> layouts;
  std::vector<BlockRecordEntry> blocks;
  std::vector<BlockRecordEntry> dimension_blocks;
  std::vector<BlockRecordEntry> arrowhead_blocks;
  std::vector<BlockRecordEntry> table_blocks;
};

// The BLOCK_RECORD table with its ENDTAB, then the ENDSEC of the TABLES section.
void write_block_record_table(DxfTagWriter& w, const doc::Drawing& d, const BlockRecordTableInput& in);

// One BLOCK_RECORD record; with block data, its units, explodability and array payload.
void push_block_record(DxfTagWriter& w, std::string_view table_handle, std::string_view handle,
                       std::string_view name, const doc::Block* block);

// (1000 "ARRAY") (1002 "{") the JSON text in pieces of at most 240 weight units (1002 "}");
// empty when the parameters cannot be written as JSON.
std::vector<DxfTag> array_payload_xdata(const doc::ArrayParams& params);
// The payload text with each escaped backslash as \u005c, cut into (1000, piece) groups of at most
// 240 weight units (1 below U+0080, 7 below U+10000, 14 above).
std::vector<DxfTag> payload_xdata_pieces(std::string_view json_text);

}  // namespace ovik::io
