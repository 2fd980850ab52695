#pragma once
// The table kind, with its cells, breaks and data link.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

// The span of a merged cell: rows first, then columns.
struct CellSpan {
  std::uint32_t rows = 1;
  std::uint32_t cols = 1;
  friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

struct TableCell {
  std::string text;
  std::optional<CellSpan> merged;
  std::string style;
  std::optional<std::string> formula;
  std::optional<double> textHeight;
  std::optional<std::uint8_t> align;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

enum class TableBreakDirection : std::uint8_t { Right, Left, Down };

struct TableBreak {
  bool enabled = false;
  TableBreakDirection direction = TableBreakDirection::Right;
  bool repeatTop = false;
  bool repeatBottom = false;
  double height = 0.0;
  std::vector<double> heights;
  double spacing = 0.0;
  std::vector<Vec2> offsets;
  friend bool operator==(const TableBreak&, const TableBreak&) = default;
};

struct TableDataLink {
  std::string path;
  std::uint64_t startRow = 0;
  friend bool operator==(const TableDataLink&, const TableDataLink&) = default;
};

struct Table {
  Vec3 insert;
  std::vector<double> colWidths;
  std::vector<double> rowHeights;
  std::vector<std::vector<TableCell>> cells;  // rows of cells; rows may be ragged
  std::string style = "Standard";
  double textHeight = 0.18;
  bool title = false;
  bool header = false;
  std::vector<std::string> rowStyles;
  std::optional<TableBreak> breaks;
  std::optional<TableDataLink> dataLink;
  // The name of the block that holds the table's graphics as the file it was read from gave it;
  // a save writes those graphics back under a name of its own.
  std::optional<std::string> block;
  friend bool operator==(const Table&, const Table&) = default;
};

}  // namespace ovik::doc
