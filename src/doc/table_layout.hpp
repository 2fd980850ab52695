#pragma once
// Table layout: the parts a table is shown in when its breaks are in force, and the geometry
// built on them (grips and what they edit, the cell under a point, extents).
//
// The table grows right and down from its insertion point, the top-left corner of its first
// part. The number of rows is the length of `rowHeights` and the number of columns that of
// `colWidths`; the stored cell rows may be shorter or longer and are not read here. A height,
// width or spacing counts only when it is finite and above 0 (else as 0), and only the first
// 10000 rows take part in layout, grips and hit tests.

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "doc/kinds/table.hpp"

namespace ovik::doc {

inline constexpr std::size_t kTableRowCap = 10000;
inline constexpr std::size_t kTableColumnCap = 10000;
inline constexpr std::size_t kTablePartCap = 1000;

// One part of a table: the rows it shows, top to bottom, and its top-left corner.
struct TablePart {
  std::vector<std::size_t> rows;
  Vec2 origin;
  friend bool operator==(const TablePart&, const TablePart&) = default;
};

// What a table grip stands for.
struct TableGripInsert {
  friend bool operator==(TableGripInsert, TableGripInsert) = default;
};
// The origin of a later part: 0 is the second part of the table.
struct TableGripPart {
  std::size_t part = 0;
  friend bool operator==(TableGripPart, TableGripPart) = default;
};
// The boundary right of column number - 1 (numbers from 1).
struct TableGripColumn {
  std::size_t number = 0;
  friend bool operator==(TableGripColumn, TableGripColumn) = default;
};
// The boundary below row number - 1 (numbers from 1).
struct TableGripRow {
  std::size_t number = 0;
  friend bool operator==(TableGripRow, TableGripRow) = default;
};
using TableGrip = std::variant<TableGripInsert, TableGripPart, TableGripColumn, TableGripRow>;

struct TableCellIndex {
  std::size_t row = 0;
  std::size_t col = 0;
  friend bool operator==(TableCellIndex, TableCellIndex) = default;
};

// The parts the table is shown in; never empty.
std::vector<TablePart> table_layout(const Table& table);

// The insertion point, the origins of the later parts when breaks are in force, then a grip at
// the right edge of every column but the last (on the top edge) and at the bottom edge of every
// row but the last (on the left edge), both for the first part.
std::vector<Vec2> table_grip_points(const Table& table);
// What grip `index` of `table_grip_points` stands for; none past the last grip.
std::optional<TableGrip> table_grip_kind(const Table& table, std::size_t index);

// Moves the bottom edge of row number - 1 to y. False, with the table unchanged, when y is
// not finite, the number is 0 or not below the row count, or the new height is not above 1e-9.
// Heights are stored capped at 1e12.
bool set_row_height_by_grip(Table& table, std::size_t number, double y);
// Moves the right edge of column number - 1 to x, under the same rules as rows.
bool set_column_width_by_grip(Table& table, std::size_t number, double x);

// The cell under the point, trying the parts in order; a point on a boundary belongs to the row
// above. Repeated heading and bottom rows report their own row index.
std::optional<TableCellIndex> table_cell_at_point(const Table& table, Vec2 point);

// The box of every part of the table as its breaks lay it out (one part when they are not in
// force); empty when nothing finite was found.
geom::Box2 table_break_extents(const Table& table);

// The data of a new empty table.
Table new_table();

}  // namespace ovik::doc
