#pragma once
// The drawing every new codec document starts from: table objects, layer "0", the three basic
// line types, text and dimension style "Standard", the two space blocks, four registered
// applications, the active viewport, the named dictionaries with their default styles, two
// layouts and the classes. The handles are fixed, the same in every new document.

#include <string>

#include "dravelin/src/objects/object_type.hpp"
#include "dravelin/src/tables/records.hpp"

namespace dravelin {

class CadDocument;

// Fills a fresh document (empty tables and maps, counter 16, $HANDSEED 1); leaves both counters
// at 49. Called once by the document's constructor.
void create_default_content(CadDocument& document);

// The starting values of records and objects, for new documents and for the readers.
VPortRecord new_vport(std::string name);
DimStyleRecord new_dim_style(std::string name);
LineTypeRecord new_continuous_line_type();
LayerRecord new_default_layer();
TextStyleRecord new_standard_text_style();
MultiLeaderStyle new_multileader_style(std::string name);
TableStyle new_table_style(std::string name);
// A layout as a new document's "Model" layout is, apart from its handles, name and flags.
Layout new_layout(std::string name, Handle block_record, std::int16_t tab_order, std::int16_t layout_flags);

}  // namespace dravelin
