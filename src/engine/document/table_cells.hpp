#pragma once
// A table object made from plain texts: an optional title, an optional header row and rows of
// cell texts, laid out with a table style. The TABLE command, the block count table and the
// attribute extraction all build their tables here, with the same limits and default sizes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/kinds/table.hpp"
#include "doc/tables.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

inline constexpr std::uint32_t kTableColumnLimit = 200;
inline constexpr std::uint32_t kTableRowLimit = 2000;

struct TableCells {
  std::optional<std::string> title;
  // A missing text ends the header: the cells after it stay empty.
  std::optional<std::vector<std::optional<std::string>>> header;
  std::vector<std::vector<std::string>> rows;
};

// The table at `insert` with `columns` columns (0 gives 1, at most 200) and `data_rows` data
// rows (at most 2000; at least 1 without title and header). Rows are `row_height` high, else
// 5h/3 + 2m (h the style's text height, m its cell margin); the title row 2m + 7h/3. Columns
// are `column_width` wide, else 2.5. Texts beyond the rows or columns are dropped.
doc::Table build_table_from_cells(const doc::TableStyle& style, geom::Vec2 insert, std::uint64_t data_rows,
                                  std::uint64_t columns, std::optional<double> row_height,
                                  std::optional<double> column_width, const TableCells& cells);

}  // namespace ovik::engine
