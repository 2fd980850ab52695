// Merged table cells recomputed after reading, and the starting values of the drawing-view border
// and the section symbol.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "dravelin/src/entities/table_merges.hpp"
#include "dravelin/src/io/dwg/view_symbol_constructors.hpp"

using namespace dravelin;

namespace table_merges_tests {

TableEntity grid(std::size_t rows, std::size_t columns) {
  TableEntity t;
  t.rows.assign(rows, std::vector<TableCell>(columns));
  t.column_count = columns;
  return t;
}

struct Marks {
  std::vector<std::vector<int>> merged, columns, rows;
};

Marks marks_of(const TableEntity& t) {
  Marks m;
  for (const auto& row : t.rows) {
    m.merged.emplace_back();
    m.columns.emplace_back();
    m.rows.emplace_back();
    for (const TableCell& c : row) {
      m.merged.back().push_back(c.merge_value);
      m.columns.back().push_back(c.columns_spanned);
      m.rows.back().push_back(c.rows_spanned);
    }
  }
  return m;
}

TEST(TableMerges, RangesFromStoredRangesAndCellSpans) {
  TableEntity t = grid(4, 3);
  const std::uint64_t far = std::numeric_limits<std::uint64_t>::max();
  t.merged_ranges = {
      {0, 0, 0, 1},    // kept
      {1, 1, 9, far},  // clamped to the grid
      {7, 0, 8, 1},    // starts below the last row: dropped
      {2, 0, 2, 0},    // one cell: dropped
      {3, 2, 2, 2},    // inverted: dropped
      {0, 0, 0, 1},    // a repeat
  };
  t.rows[2][0].columns_spanned = 2;  // adds (2, 0)-(2, 1)
  t.rows[0][0].columns_spanned = 2;  // the same as the first stored range
  t.rows[3][2].rows_spanned = 5;     // clamped to one cell: dropped
  const std::vector<TableMergedRange> want = {{0, 0, 0, 1}, {1, 1, 3, 2}, {2, 0, 2, 1}};
  EXPECT_EQ(collect_merged_ranges(t), want);
  EXPECT_TRUE(collect_merged_ranges(grid(0, 3)).empty());
  TableEntity no_columns = grid(2, 0);
  no_columns.merged_ranges = {{0, 0, 1, 1}};
  EXPECT_TRUE(collect_merged_ranges(no_columns).empty());
}

TEST(TableMerges, RecomputedCellsAgreeWithTheRanges) {
  // The reader filled stale marks and a range of the newer releases; the cells are marked anew.
  TableEntity t = grid(3, 3);
  t.rows[2][2].merge_value = 1;
  t.rows[2][2].columns_spanned = 0;
  t.merged_ranges = {{0, 1, 1, 2}};
  recompute_table_merges(t);
  const std::vector<TableMergedRange> ranges = {{0, 1, 1, 2}};
  EXPECT_EQ(t.merged_ranges, ranges);
  const Marks m = marks_of(t);
  EXPECT_EQ(m.merged, (std::vector<std::vector<int>>{{0, 0, 1}, {0, 1, 1}, {0, 0, 0}}));
  EXPECT_EQ(m.columns, (std::vector<std::vector<int>>{{1, 2, 1}, {1, 1, 1}, {1, 1, 1}}));
  EXPECT_EQ(m.rows, (std::vector<std::vector<int>>{{1, 2, 1}, {1, 1, 1}, {1, 1, 1}}));

  // A range given by a cell's spans alone is stored too.
  TableEntity s = grid(2, 2);
  s.rows[0][0].rows_spanned = 2;
  recompute_table_merges(s);
  ASSERT_EQ(s.merged_ranges.size(), 1u);
  EXPECT_EQ(s.merged_ranges[0], (TableMergedRange{0, 0, 1, 0}));
  EXPECT_EQ(marks_of(s).merged, (std::vector<std::vector<int>>{{0, 0}, {1, 0}}));
  EXPECT_EQ(s.rows[0][0].rows_spanned, 2);
}

TEST(TableMerges, ShortRowsAreNeverReadPast) {
  TableEntity t = grid(3, 4);
  t.rows[1].resize(1);  // a row that holds fewer cells than the table has columns
  t.merged_ranges = {{0, 0, 2, 3}};
  recompute_table_merges(t);
  EXPECT_EQ(t.rows[1].size(), 1u);
  EXPECT_EQ(t.rows[1][0].merge_value, 1);
  EXPECT_EQ(t.rows[0][0].merge_value, 0);
  EXPECT_EQ(t.rows[0][0].columns_spanned, 4);
  EXPECT_EQ(t.rows[0][0].rows_spanned, 3);
  EXPECT_EQ(t.rows[2][3].merge_value, 1);
}

TEST(ViewSymbolConstructors, StartingValues) {
  const DrawingView v = new_view_border();
  EXPECT_EQ(v.scale, 1.0);
  EXPECT_EQ(v.rotation, 0.0);
  EXPECT_EQ(v.corner_min.x, 0.0);
  EXPECT_EQ(v.corner_max.y, 0.0);
  EXPECT_EQ(v.soft_reference, 0u);
  EXPECT_EQ(v.hard_reference, 0u);
  EXPECT_EQ(v.flags, 0);
  EXPECT_EQ(v.common.layer, "0");
  EXPECT_EQ(v.common.line_type_scale, 1.0);

  const SectionLine s = new_section_symbol();
  EXPECT_EQ(s.view_symbol_real, 1.0);
  EXPECT_TRUE(s.points.empty());
  EXPECT_EQ(s.hard_pointer_handle, 0u);
  EXPECT_EQ(s.soft_pointer_handle, 0u);
  EXPECT_EQ(s.section_value1, 0);
  EXPECT_EQ(s.expected_point_count, 0);
  EXPECT_EQ(s.section_symbol_flags, 0);
  EXPECT_EQ(s.common.layer, "0");
}

}  // namespace table_merges_tests
