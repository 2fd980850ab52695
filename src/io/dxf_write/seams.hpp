#pragma once
// The services the DXF writer calls whose own implementations are not built yet. Each answers
// here with the neutral result stated beside it, which keeps the written file complete and
// consistent; the notes of a save say what was left out because of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/tables.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// ---- the document's own steps ----------------------------------------------------------------

// The drawing a save writes, or an owned prepared copy. Until the preparation exists: null,
// meaning the drawing itself.
std::optional<doc::Drawing> prepare_drawing_for_export(const doc::Drawing& d);

// The current dimension style with the DIMxxx header variables that differ from it applied.
// Until the document provides them: the style as it is, and no overrides.
doc::DimStyle style_with_dimvar_overrides(const doc::Drawing& d, const doc::DimStyle& style);
bool has_dimvar_overrides(const doc::Drawing& d);

// Record name -> count of objects a save at AC1015 or AC1018 cannot write. Until the document
// provides it: empty.
std::vector<std::pair<std::string, std::uint64_t>> estimate_unwritable_objects(const doc::Drawing& d);

// ---- other services ---------------------------------------------------------------------------

// A TrueType family name as a font file name. Until the font catalogue exists: none.
std::optional<std::string> style_font_for_file(std::string_view font);

// The associative-array parameters as compact JSON. Until their JSON form exists: none.
std::optional<std::string> array_params_json(const doc::ArrayParams& params);

// The cell-style payload texts of a table style. Until the payload exists: none.
std::vector<std::string> table_style_payload_texts(const doc::TableStyle& style);

// ---- preparation steps of the driver --------------------------------------------------------

// Clipped block references' spatial filters (clip_filters.cpp): a copy of the drawing whose
// kept records hold them, or none when no block reference is clipped.
std::optional<doc::Drawing> add_clip_filters(const doc::Drawing& d);
// A copy without the symbols that come from external references (bar-named blocks and styles
// that no written entity uses) and with reference blocks emptied; none when nothing changes
// (xref_symbols.cpp).
std::optional<doc::Drawing> strip_xref_dependent_symbols(const doc::Drawing& d);

// Dimension graphics blocks and table blocks (generated_blocks.cpp); the arrowhead blocks are
// planned after the user blocks (`plan_arrowhead_blocks`), which they may name.
struct GeneratedPlans {
  std::vector<GeneratedBlock> dimension_blocks;
  std::vector<GeneratedBlock> arrowhead_blocks;
  std::vector<GeneratedBlock> table_blocks;
  std::vector<std::string> dimension_only_names;  // upper-cased names of blocks only a dimension uses
};
GeneratedPlans plan_generated_blocks(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx);

// A program payload record: an XRECORD entry of the named object dictionary.
struct PayloadRecord {
  std::string handle;
  std::string name;
  std::vector<std::string> chunks;
};

// The payload records and the layer-state plan, handles taken in their order (payloads.cpp).
std::vector<PayloadRecord> payload_records(const doc::Drawing& d, bool for_dwg, DxfTagWriter& w,
                                           LayerStatePlan& layer_states);

// One LAYOUT handle per paper-space block record, in order.
std::vector<std::string> layout_object_handles(std::size_t layouts, DxfTagWriter& w);


// ---- records of the OBJECTS section ------------------------------------------------------------

// DIMASSOC records of the associative dimensions: dim_assoc_records.cpp.
// Image and PDF definition records: sheet_records.hpp; layer-state records: layer_state_records.hpp.
std::vector<DxfTag> write_dim_assoc_records(const DxfWriteContext& ctx);

// ---- end passes ------------------------------------------------------------------------------

// Old handle text -> new handle text of kept objects written under new handles.
using HandleRemap = std::vector<std::pair<std::string, std::string>>;

// Puts back the records the drawing kept from the file it was read from (kept_merge.hpp); what
// the release cannot carry is counted as left out.
struct KeptMergeOptions;
HandleRemap merge_raw_dxf_records(std::vector<DxfTag>& tags, const doc::Drawing& d, DxfTagWriter& w,
                                  const KeptMergeOptions& options);

// Size groups of proxy records for the release (clip_filters.cpp).
void adapt_proxy_groups_for_version(std::vector<DxfTag>& tags, std::uint8_t release);

}  // namespace ovik::io
