#pragma once
// Repairs of a codec document read from DWG before it is written as DXF: what the DWG reader
// fills in and the DXF writer reads differ in a few places.

#include <optional>
#include <string>

#include "dravelin/src/document/cad_document.hpp"

namespace dravelin {

// The header's $TEXTSTYLE and $DIMSTYLE names from the current style handles, which is how DWG
// stores them: a handle of 0, or one no record has, leaves the name as it was.
void set_header_style_names(CadDocument& document);

// Newer releases keep merged table cells as ranges beside the cells; the DXF writer reads the
// spans of the cells. Tables whose cells already span are left alone. One budget of 16,777,216
// cells serves the whole document, so a range that claims billions of cells is skipped.
void apply_merged_table_cells(CadDocument& document);

// A cell's text height from its first content's format when that sets one (giving the cell a
// default override record when it has none); else 0, unless the cell has no override record or
// one that sets its own height.
void set_table_cell_text_heights(CadDocument& document);

// From release 2010 on the table style's title and header switches are bits 0 and 1 of its
// flags word.
void unpack_table_style_flags(CadDocument& document);

// Every sort table is written from groups made of its decoded form.
void sort_tables_as_groups(CadDocument& document);

// Removes the compound DGN line-style components that no line-style definition uses, directly
// or through other compound components, from the objects, every table keyed by object handle
// and every dictionary. The note of what was removed; none when nothing was.
std::optional<std::string> prune_unused_line_style_components(CadDocument& document);

// Drops an object from the objects map and from every other table of the document keyed by
// object handle.
void remove_object_record(CadDocument& document, Handle handle);

}  // namespace dravelin
