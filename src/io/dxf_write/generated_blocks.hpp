#pragma once
// The blocks a DXF file needs that the drawing does not hold: the graphics block of every
// dimension, and a block for every arrowhead a dimension setting names (tables plan their own
// blocks, table_records.hpp). The driver
// plans them (`plan_generated_blocks`, seams.hpp) before the first section; the steps are here.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/dimension.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// Which block definitions the top-level dimensions may take over as their graphics, and which
// exist only as dimension graphics (upper-cased names), so that they are not also written as
// ordinary blocks.
struct DimensionBlockPlan {
  std::unordered_map<std::uint64_t, std::shared_ptr<const doc::Block>> reuse;
  std::unordered_set<std::string> dimension_only;
};

// Adds the upper-cased names of the blocks the entity references; `in_block` says the entity
// lies inside a block definition.
void collect_referenced_block_names(const doc::Entity& e, bool in_block, std::unordered_set<std::string>& out);

DimensionBlockPlan plan_dimension_blocks(const doc::Drawing& d);

// The entities of a dimension's generated graphics block. The drawing does not compute the
// graphics of a dimension in this build: the list is empty, and the writer names it in the notes.
std::vector<doc::Entity> dimension_block_entities(const doc::Drawing& d, const doc::Dimension& dim,
                                                  std::string_view layer);

// The steps of the plan, in the order the driver runs them; each allocates its handles.
void plan_dimension_graphics(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx,
                             std::vector<GeneratedBlock>& out, std::vector<std::string>& dimension_only);
// `entities`: every entity of the drawing in `all_drawing_entities` order.
void plan_arrowhead_blocks(const doc::Drawing& d, const std::vector<const doc::Entity*>& entities, DxfTagWriter& w,
                           DxfWriteContext& ctx, std::vector<GeneratedBlock>& out);

// The kinds of generated records a save names in its notes when their contents are left out.
inline constexpr std::string_view kEmptyDimensionGraphics = "DIMENSION record's graphics";

}  // namespace ovik::io
