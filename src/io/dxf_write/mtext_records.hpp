#pragma once
// MTEXT records with their columns in the form of the release, and the multiline part of
// multiline ATTDEF and ATTRIB records.

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace ovik::io
