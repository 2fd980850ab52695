#pragma once
// The pass of a DXF read that runs once every section has been read and the entities placed:
// the program's own payloads and the document settings that hang on the OBJECTS section's
// dictionaries. What it refuses is named in the read notes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// Applies the payloads and settings of the index, in a fixed order, each step reading the
// drawing as the ones before left it. Appends to `notes` what was not read.
void apply_objects_and_payloads(DxfObjectIndex index, doc::Drawing& drawing, const DxfReadState& state,
                                std::vector<std::string>& notes);

// A signed 64-bit decimal after trimming: an optional sign and at least one digit, nothing else.
std::optional<std::int64_t> parse_payload_integer(std::string_view text);

// The "NAME=value;" entries of the dimension-variable payload that name DIMALTTD (0-8),
// DIMALTTZ (0-15), DIMUPT or DIMTXTDIRECTION (0-1) set that header variable; others are skipped.
void apply_dimvars_payload(doc::Drawing& drawing, std::string_view text);

}  // namespace ovik::io
