#pragma once
// The writer's driver: a drawing as the complete group list of a DXF file.

#include <cstdint>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

struct DxfTagsOutput {
  std::vector<DxfTag> tags;
  HandleRemap handle_remap;
  std::uint64_t capped_linetypes = 0;
  // What the file leaves out: entities of kinds without a writer, kept records not merged back.
  std::vector<UnwrittenRecords> unwritten;
};

// `release` and `target_release` are release indexes 0 (AC1015) to 5 (AC1032). The drawing is
// only read.
DxfTagsOutput document_to_dxf_tags(const doc::Drawing& drawing, std::uint8_t release, std::uint8_t target_release,
                                   bool ac1015_forms, bool for_dwg);

}  // namespace ovik::io
