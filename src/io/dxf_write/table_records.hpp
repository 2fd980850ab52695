#pragma once
// The table as an ACAD_TABLE record in the classic layout (a reference to the table's graphics
// block, the grid, one run of groups per cell, the program's extended data), and the plan of
// those graphics blocks.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/table.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// Writes nothing (and counts the table as not written) when the context has no graphics block
// for the table.
void write_table_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Table& t,
                        std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

// For every table (model space, layouts, blocks) that came with the graphics block of the file it
// was read from: a generated block with those graphics, its record handle taken here, entered in
// `ctx.table_blocks`. The first table of a block keeps its name and its entities' handles; a
// further table naming the same block gets a fresh "*T" name and fresh handles. Gives the
// upper-cased names of the drawing's blocks that the plan took over, which are not written again
// as ordinary blocks.
std::unordered_set<std::string> plan_table_blocks(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx,
                                                  GeneratedPlans& plans);

// For each row and column, whether the cell lies inside a merged range other than at its first
// cell.
std::vector<std::vector<bool>> merged_cell_coverage(const doc::Table& t, std::size_t rows, std::size_t cols);

}  // namespace ovik::io
