#pragma once
// The drawing's preview picture as a DXF file keeps it.

#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// The THUMBNAILIMAGE section, inserted as the last section before EOF: the byte count (group 90)
// and the bytes as hexadecimal digits, 127 bytes a group 310. Nothing when the drawing has no
// preview picture.
void write_preview_section(std::vector<DxfTag>& tags, const doc::Drawing& d);

}  // namespace ovik::io
