#pragma once
// The BLOCKS and ENTITIES sections, and the end pass that marks external-reference blocks.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// One BLOCK ... ENDBLK pair with the block's entities between them; takes two handles.
void write_dxf_block(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, std::string_view name,
                     std::string_view description, std::string_view owner, const geom::Vec3& base, std::int64_t flags,
                     std::span<const doc::Entity* const> entities, bool paper_space);

struct PaperSpaceBlock {
  std::string name;    // *Paper_Space, *Paper_Space0, ...
  std::string handle;  // its BLOCK_RECORD
  const doc::Layout* layout = nullptr;
};

struct UserBlock {
  std::string name;
  std::string handle;
  const doc::Block* block = nullptr;
};

struct BlocksInput {
  std::string model_handle;
  std::vector<PaperSpaceBlock> layouts;  // tab order
  std::vector<UserBlock> blocks;         // name order
};

void write_blocks_section(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, const BlocksInput& in,
                          GeneratedPlans& generated);
void write_entities_section(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, const BlocksInput& in);

// BLOCK records of external references get the path in group 1 and 4 (+8 for an overlay) in 70.
void mark_xref_blocks(std::vector<DxfTag>& tags, const doc::Drawing& d);

}  // namespace ovik::io
