#pragma once
// The codec's table records made from the decoded LTYPE, VIEW, VPORT and DIMSTYLE records: the
// DWG bit layouts' values under the names and units the DXF records use.

#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"
#include "dravelin/src/tables/records.hpp"

namespace dravelin {

LineTypeRecord line_type_record_of(const DecodedLtype& decoded, Handle handle);
ViewRecord view_record_of(const DecodedView& decoded, Handle handle);
// The stored aspect ratio is the view's width; the record keeps width over height.
VPortRecord vport_record_of(const DecodedVPort& decoded, Handle handle);
// Text style and arrow block names are found by their handles in `names`.
DimStyleRecord dim_style_record_of(const DecodedDimStyle& decoded, Handle handle, const DwgHandleNames& names);

}  // namespace dravelin
