#include "engine/document/table_cells.hpp"

#include <algorithm>

namespace ovik::engine {

doc::Table build_table_from_cells(const doc::TableStyle& style, geom::Vec2 insert, std::uint64_t data_rows,
                                  std::uint64_t columns, std::optional<double> row_height,
                                  std::optional<double> column_width, const TableCells& cells) {
  const std::size_t cols = columns == 0 ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(columns, kTableColumnLimit));
  std::size_t rows = static_cast<std::size_t>(std::min<std::uint64_t>(data_rows, kTableRowLimit));
  if (!cells.title && !cells.header) rows = std::max<std::size_t>(rows, 1);
  const double h = style.textHeight;
  const double m = style.margin;
  const double height = row_height.value_or(5.0 * h / 3.0 + 2.0 * m);

  doc::Table t;
  t.style = style.name;
  t.insert = geom::Vec3{insert.x, insert.y, 0.0};
  t.colWidths.assign(cols, column_width.value_or(2.5));
  t.title = cells.title.has_value();
  t.header = cells.header.has_value();

  if (cells.title) {
    std::vector<doc::TableCell> row(cols);
    row[0].text = *cells.title;
    row[0].merged = doc::CellSpan{1, static_cast<std::uint32_t>(cols)};
    t.cells.push_back(std::move(row));
    t.rowHeights.push_back(2.0 * m + h * 1.4 * 5.0 / 3.0);
  }
  if (cells.header) {
    std::vector<doc::TableCell> row(cols);
    for (std::size_t i = 0; i < cols && i < cells.header->size(); ++i) {
      const std::optional<std::string>& text = (*cells.header)[i];
      if (!text) break;
      row[i].text = *text;
    }
    t.cells.push_back(std::move(row));
    t.rowHeights.push_back(height);
  }
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<doc::TableCell> row(cols);
    if (r < cells.rows.size()) {
      const std::vector<std::string>& given = cells.rows[r];
      for (std::size_t i = 0; i < cols && i < given.size(); ++i) row[i].text = given[i];
    }
    t.cells.push_back(std::move(row));
    t.rowHeights.push_back(height);
  }
  return t;
}

}  // namespace ovik::engine
