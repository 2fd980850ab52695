#pragma once
// Which cells of a table are merged into which. A table keeps merged cells two ways: as the
// ranges of the newer releases, kept apart from the cells, and as the spans and merge marks of
// the cells themselves. After a reader has filled both, the ranges are gathered from both and
// the cells marked again from them, so that the two agree.

#include <vector>

#include "dravelin/src/entities/entity_type.hpp"

namespace dravelin {

// The ranges of the table, in the order found: first the stored ranges that start inside the
// grid (clamped to it), then the range of every cell that spans more than one row or column;
// ranges of one cell and repeats are left out. Empty without rows or columns.
std::vector<TableMergedRange> collect_merged_ranges(const TableEntity& table);

// Stores the ranges and marks the cells: every cell first spans one row and one column and is
// not merged; then every existing cell a range covers is merged, and the range's top-left cell
// is not merged and spans the range. The work is bounded by 4 × cells + 65,536 units: a range
// whose cost no longer fits marks only its top-left cell.
void apply_merged_ranges(TableEntity& table, std::vector<TableMergedRange> ranges);

// Both in turn, on a table the reader has filled.
void recompute_table_merges(TableEntity& table);

}  // namespace dravelin
