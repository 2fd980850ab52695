#pragma once
// The cells of a table entity (ACAD_TABLE): rows of cells, the merged cell ranges the newer
// releases keep apart from the cells, and per cell its spans, text height, override record and
// contents.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dravelin {

// The format of one cell content; bit 0x80 of the flags says that it sets the text height.
struct TableContentFormat {
  std::uint32_t flags = 0;
  double text_height = 0.0;

  friend bool operator==(const TableContentFormat&, const TableContentFormat&) = default;
};

struct TableCellContent {
  TableContentFormat format;

  friend bool operator==(const TableCellContent&, const TableCellContent&) = default;
};

// What a cell sets apart from its style; bit 0x80 of either flags word marks its own text height.
struct TableCellOverride {
  std::uint32_t flags = 0;
  std::uint32_t flags_2 = 0;
  std::array<double, 4> margins{0.06, 0.06, 0.06, 0.06};  // left, top, right, bottom

  friend bool operator==(const TableCellOverride&, const TableCellOverride&) = default;
};

struct TableCell {
  std::int16_t merge_value = 0;      // 173
  std::int32_t columns_spanned = 1;  // 175
  std::int32_t rows_spanned = 1;     // 176
  double text_height = 0.0;          // 140
  std::optional<TableCellOverride> overrides;
  std::vector<TableCellContent> contents;

  friend bool operator==(const TableCell&, const TableCell&) = default;
};

// Rows and columns from 0, both ends inclusive.
struct TableMergedRange {
  std::uint64_t top_row = 0;
  std::uint64_t left_column = 0;
  std::uint64_t bottom_row = 0;
  std::uint64_t right_column = 0;

  friend bool operator==(const TableMergedRange&, const TableMergedRange&) = default;
};

}  // namespace dravelin
