#pragma once
// Repairs of a codec document read from DWG before it is written as DXF: what the DWG reader
// fills in and the DXF writer reads differ in a few places.

#include "dravelin/src/document/cad_document.hpp"

namespace dravelin {

// The header's $TEXTSTYLE and $DIMSTYLE names from the current style handles, which is how DWG
// stores them: a handle of 0, or one no record has, leaves the name as it was.
void set_header_style_names(CadDocument& document);

}  // namespace dravelin
