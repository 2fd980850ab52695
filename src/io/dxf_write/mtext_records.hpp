#pragma once
// MTEXT records with their columns in the form of the release, and the multiline part of
// multiline ATTDEF and ATTRIB records.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/text.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

void write_mtext_record(DxfTagWriter& w, const doc::Entity& e, const doc::MText& m, std::string_view owner,
                        bool paper_space, const DxfWriteContext& ctx);

// The multiline part after an attribute record's body; nothing for a single-line attribute.
// `tilted` is the extrusion of an attribute in a tilted plane.
void write_attribute_mtext(DxfTagWriter& w, const doc::Attrib& a, bool definition,
                           const std::optional<geom::Vec3>& tilted = std::nullopt);

// MTEXT contents as group text: tab "^I", line feed "^J", "^" as "^ "; other control
// characters (below U+0020 and U+007F to U+009F) dropped.
std::string escape_mtext_text(std::string_view text);

// The column groups: the embedded object (2018 files) or the groups 75 and on of earlier ones.
std::vector<DxfTag> write_mtext_columns(const doc::MText& m, bool embedded);

// The multiline texts in columns in the form of the release written. A 2018 file holds a text's
// columns in its one record, where earlier releases link the records of the further columns from
// the ACAD extended data of the first one. At 2018 (`target` 5) each such text takes the column
// settings of that extended data and the contents of its further column records, which are
// removed with the column data; a further record that keeps data of its own (other extended
// data, an extension dictionary) leaves its text as it is. Before 2018 a text's own column
// settings are written into that extended data as well. A copy of the drawing, or none when no
// text changes.
std::optional<doc::Drawing> prepare_mtext_columns(const doc::Drawing& d, std::uint8_t target);

}  // namespace ovik::io
