#include "dravelin/src/entities/table_merges.hpp"

#include <algorithm>
#include <limits>

namespace dravelin {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? kMax : r;
}

bool covers_more_than_one_cell(const TableMergedRange& r) {
  return r.bottom_row != r.top_row || r.right_column != r.left_column;
}

void add_range(std::vector<TableMergedRange>& out, const TableMergedRange& r) {
  if (!covers_more_than_one_cell(r)) return;
  if (std::find(out.begin(), out.end(), r) != out.end()) return;
  out.push_back(r);
}

std::int32_t span_32(std::uint64_t first, std::uint64_t last) {
  // Truncated to 32 bits, as the cell's field holds it.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(last - first + 1));
}

}  // namespace

std::vector<TableMergedRange> collect_merged_ranges(const TableEntity& table) {
  std::vector<TableMergedRange> out;
  const std::uint64_t rows = table.rows.size();
  const std::uint64_t columns = table.column_count;
  if (rows == 0 || columns == 0) return out;
  for (const TableMergedRange& stored : table.merged_ranges) {
    if (stored.top_row >= rows || stored.left_column >= columns || stored.bottom_row < stored.top_row ||
        stored.right_column < stored.left_column)
      continue;
    TableMergedRange r = stored;
    r.bottom_row = std::min(r.bottom_row, rows - 1);
    r.right_column = std::min(r.right_column, columns - 1);
    add_range(out, r);
  }
  for (std::uint64_t row = 0; row < rows; ++row) {
    const auto& cells = table.rows[static_cast<std::size_t>(row)];
    const std::uint64_t n = std::min<std::uint64_t>(cells.size(), columns);
    for (std::uint64_t column = 0; column < n; ++column) {
      const TableCell& cell = cells[static_cast<std::size_t>(column)];
      if (cell.rows_spanned <= 1 && cell.columns_spanned <= 1) continue;
      const auto row_span = static_cast<std::uint64_t>(std::max(cell.rows_spanned, 1));
      const auto column_span = static_cast<std::uint64_t>(std::max(cell.columns_spanned, 1));
      add_range(out, TableMergedRange{row, column, std::min(add_sat(row, row_span - 1), rows - 1),
                                      std::min(add_sat(column, column_span - 1), columns - 1)});
    }
  }
  return out;
}

void apply_merged_ranges(TableEntity& table, std::vector<TableMergedRange> ranges) {
  std::uint64_t total_cells = 0;
  for (auto& row : table.rows) {
    total_cells = add_sat(total_cells, row.size());
    for (TableCell& cell : row) {
      cell.columns_spanned = 1;
      cell.rows_spanned = 1;
      cell.merge_value = 0;
    }
  }
  table.merged_ranges = std::move(ranges);
  const std::uint64_t rows = table.rows.size();
  std::uint64_t budget = add_sat(mul_sat(4, total_cells), 65'536);
  for (const TableMergedRange& r : table.merged_ranges) {
    std::uint64_t cost = 1;
    if (r.top_row < rows) {
      const std::uint64_t last_row = std::min(r.bottom_row, rows - 1);
      const std::uint64_t u = last_row >= r.top_row ? last_row - r.top_row + 1 : 1;
      const std::uint64_t w = r.right_column >= r.left_column ? add_sat(r.right_column - r.left_column, 1) : 1;
      std::uint64_t m = 0;
      for (std::uint64_t row = r.top_row; row <= last_row && row < rows; ++row)
        m = add_sat(m, table.rows[static_cast<std::size_t>(row)].size());
      cost = add_sat(u, std::min(mul_sat(u, w), m));
    }
    if (cost <= budget) {
      budget -= cost;
      for (std::uint64_t row = r.top_row; row <= r.bottom_row && row < rows; ++row) {
        auto& cells = table.rows[static_cast<std::size_t>(row)];
        for (std::uint64_t column = r.left_column; column <= r.right_column && column < cells.size(); ++column)
          cells[static_cast<std::size_t>(column)].merge_value = 1;
      }
    }
    if (r.top_row < rows && r.left_column < table.rows[static_cast<std::size_t>(r.top_row)].size()) {
      TableCell& top_left = table.rows[static_cast<std::size_t>(r.top_row)][static_cast<std::size_t>(r.left_column)];
      top_left.merge_value = 0;
      top_left.columns_spanned = span_32(r.left_column, r.right_column);
      top_left.rows_spanned = span_32(r.top_row, r.bottom_row);
    }
  }
}

void recompute_table_merges(TableEntity& table) { apply_merged_ranges(table, collect_merged_ranges(table)); }

}  // namespace dravelin
