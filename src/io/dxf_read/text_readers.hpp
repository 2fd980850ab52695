#pragma once
// The text kind readers: TEXT, MTEXT, ATTDEF, and the ATTRIB records that follow an INSERT.
// Nothing here fails: a missing or unusable group takes its default.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "doc/kinds/text.hpp"
#include "dxf/sections.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// A TEXT record, or the single-line part of an attribute record (the groups before its first
// group 101). A text seen from below (extrusion (0, 0, -1)) is brought into the world XY plane;
// any other extrusion keeps the points as written, in the object's own coordinates.
doc::Text read_dxf_text(Groups tags);

// An MTEXT record, or the multiline text embedded in an attribute record. `common` gives the
// extrusion: seen from below, the attachment's sides swap and the rotation turns half a turn.
doc::MText read_dxf_mtext(Groups tags, const doc::EntityCommon& common);

// An ATTDEF record with its common properties.
doc::AttDef read_dxf_attdef(Groups tags, const doc::EntityCommon& common);

// The ATTRIB records from `position` on, and the SEQEND that ends them; `position` leaves on the
// first record not taken. `insert_layer` is the layer of the block reference they belong to.
std::vector<doc::Attrib> read_insert_attributes(std::span<const dxf::DxfRecord> records, std::size_t& position,
                                                std::string_view insert_layer);

// Verify, preset (group 70) and lock position (a group 280 after the tag).
doc::AttribModes read_attrib_modes(Groups tags);
// The properties an ATTRIB record sets itself, against its block reference's layer.
doc::AttribProps read_attrib_props(Groups tags, std::string_view insert_layer);
// The multiline text after an attribute record's group 101; none when nothing follows it.
std::optional<doc::AttribMultiline> read_embedded_mtext(Groups embedded, const doc::EntityCommon& common);

// Column settings in the form of groups 75 and on (with 46, the defined height), and the column
// width of their group 48 (0 when absent): none without a usable group 75. Earlier releases keep
// this form in the ACAD extended data of a multiline text's first record.
struct MTextColumnsRead {
  doc::MTextColumns columns;
  double width = 0.0;
};
std::optional<MTextColumnsRead> read_main_form_mtext_columns(Groups tags);

// The groups that are not inside a group-102 application group (the 102 groups dropped).
std::vector<dxf::DxfTag> tags_outside_app_groups(Groups tags);
// Column heights: the groups 50 of `tags` (the first skipped when asked), at most `limit`; a
// value that is not a finite number above 0 is 0.
std::vector<double> mtext_column_heights(Groups tags, bool skip_first, std::size_t limit);
// The same from the groups 46 of an embedded object.
std::vector<double> embedded_column_heights(Groups tags, std::size_t limit);

}  // namespace ovik::io
