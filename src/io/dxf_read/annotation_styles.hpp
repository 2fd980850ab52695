#pragma once
// The late steps of a DXF read for tables and multileaders: table styles and multileader styles
// from the OBJECTS section (replacing the new drawing's styles of the same name), the style of
// each table, the block contents of multileaders that the file wrote as block references, and
// the styles and attributes of multileaders that their records name by handle.

#include <string>
#include <unordered_map>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// TABLESTYLE records that a dictionary lists, then every table's style name and text height.
// A table the reader kept whole is named in the notes.
void apply_table_styles(doc::Drawing& drawing, const DxfObjectIndex& index, const DxfReadState& state,
                        std::vector<std::string>& notes);

// The table style a TABLESTYLE record describes (groups 40, 41, 140, 170, 280 and 281 after its
// marker); missing values take the standard style's.
doc::TableStyle table_style_from_record(std::string name, Groups groups);

// MLEADERSTYLE records that a dictionary lists; a style of the same name (ASCII case) is
// replaced, and a name listed twice keeps the later record.
void apply_mleader_styles(doc::Drawing& drawing, const DxfObjectIndex& index, const DxfReadState& state);

// The multileader style a MLEADERSTYLE record describes, under the listed name.
doc::MLeaderStyle mleader_style_from_record(std::string name, Groups groups, const DxfReadState& state);

// Block references that the program wrote for a multileader's further block contents go back
// into their multileader, in the store that holds both.
void attach_leader_block_refs(doc::Drawing& drawing, const std::vector<CollectionInsert>& refs);

// Resolves the style handles and content attributes of the multileaders read.
void fix_multileaders(doc::Drawing& drawing, const std::vector<PendingMultileader>& pending,
                      const std::unordered_map<std::string, std::string>& entry_names);

}  // namespace ovik::io
