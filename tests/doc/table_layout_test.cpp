#include <gtest/gtest.h>

#include "test_util.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "doc/table_layout.hpp"

using namespace ovik::doc;
using Rows = std::vector<std::size_t>;

namespace {

Table grid(std::vector<double> widths, std::vector<double> heights, Vec3 insert = {0, 0, 0}) {
  Table t = new_table();
  t.insert = insert;
  t.colWidths = std::move(widths);
  t.rowHeights = std::move(heights);
  return t;
}

TableBreak breaks(double height, std::vector<double> heights = {}) {
  TableBreak b;
  b.enabled = true;
  b.height = height;
  b.heights = std::move(heights);
  return b;
}

std::vector<Rows> rows_of(const std::vector<TablePart>& parts) {
  std::vector<Rows> out;
  for (const auto& p : parts) out.push_back(p.rows);
  return out;
}

Rows row_range(std::size_t from, std::size_t to) {
  Rows r;
  for (std::size_t i = from; i < to; ++i) r.push_back(i);
  return r;
}

}  // namespace

TEST(TableLayout, RowsFlowIntoPartsUpToTheLimit) {
  struct Case {
    const char* name;
    std::vector<double> heights;
    TableBreak br;
    std::vector<Rows> want;
  };
  const Case cases[] = {
      {"limit 10", {5, 5, 5, 5}, breaks(10), {{0, 1}, {2, 3}}},
      {"limit within the slack", {5, 5, 5, 5}, breaks(9.9999999995), {{0, 1}, {2, 3}}},
      {"limit 9", {5, 5, 5, 5}, breaks(9), {{0}, {1}, {2}, {3}}},
      {"a row higher than the limit", {5, 30, 5}, breaks(10), {{0}, {1}, {2}}},
      {"per-part limits override", {5, 5, 5, 5, 5}, breaks(10, {15, 0, 5}), {{0, 1, 2}, {3, 4}}},
      {"an unusable per-part limit falls back", {5, 5, 5, 5}, breaks(5, {kNaN, kInf, -1}), {{0}, {1}, {2}, {3}}},
      {"no usable limit at all", {5, 5, 5, 5}, breaks(0, {0, -3}), {{0, 1, 2, 3}}},
      {"infinite limit is no limit", {5, 5, 5}, breaks(kInf, {-1}), {{0, 1, 2}}},
      {"unusable row heights count as 0", {5, kNaN, -2, 5, kInf, 5}, breaks(5), {{0, 1, 2}, {3, 4}, {5}}},
  };
  for (const Case& c : cases) {
    Table t = grid({1}, c.heights);
    t.breaks = c.br;
    EXPECT_EQ(rows_of(table_layout(t)), c.want) << c.name;
  }
}

TEST(TableLayout, WithoutBreaksInForceOnePart) {
  Table t = grid({2, 3}, {5, 5, 5}, {1, 2, 7});
  for (std::optional<TableBreak> br : {std::optional<TableBreak>{}, std::optional<TableBreak>{breaks(0, {0, -1})}}) {
    t.breaks = br;
    const auto parts = table_layout(t);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].rows, (Rows{0, 1, 2}));
    EXPECT_EQ(parts[0].origin, (Vec2{1, 2}));
  }
  // A table that is all heading rows is not broken either.
  t.breaks = breaks(5);
  t.rowHeights = {5, 5};
  t.title = t.header = true;
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{0, 1}}));
  // No rows at all: one empty part.
  t.rowHeights.clear();
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{}}));
}

TEST(TableLayout, HeadingRows) {
  Table t = grid({1}, {1, 1, 4, 4, 4, 4});
  t.title = t.header = true;
  t.breaks = breaks(10);
  // Only the first part shows the heading rows; they count against its limit.
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{0, 1, 2, 3}, {4, 5}}));
  t.breaks->repeatTop = true;
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{0, 1, 2, 3}, {0, 1, 4, 5}}));
  // A header without a title is row 0.
  t.title = false;
  t.breaks->height = 9;
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{0, 1, 2}, {0, 3, 4}, {0, 5}}));
}

TEST(TableLayout, RepeatedBottomRow) {
  Table t = grid({1}, {2, 4, 4, 4, 4, 3});
  t.title = true;
  t.breaks = breaks(11);
  t.breaks->repeatBottom = true;
  t.breaks->repeatTop = true;
  // The last row leaves the flow, is added to every part and its height counts in each.
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{0, 1, 5}, {0, 2, 5}, {0, 3, 5}, {0, 4, 5}}));
  t.breaks->height = 13;
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{0, 1, 2, 5}, {0, 3, 4, 5}}));

  // Two heading rows and three rows in all: no bottom row.
  Table small = grid({1}, {1, 1, 1});
  small.title = small.header = true;
  small.breaks = breaks(2.5);
  small.breaks->repeatBottom = true;
  EXPECT_EQ(rows_of(table_layout(small)), (std::vector<Rows>{{0, 1, 2}}));
}

TEST(TableLayout, PartCountIsCapped) {
  Table t = grid({1}, std::vector<double>(2000, 1.0));
  t.breaks = breaks(1);
  const auto parts = table_layout(t);
  ASSERT_EQ(parts.size(), 1000u);
  EXPECT_EQ(parts[0].rows, (Rows{0}));
  EXPECT_EQ(parts[998].rows, (Rows{998}));
  EXPECT_EQ(parts[999].rows, row_range(999, 2000));
}

TEST(TableLayout, PartOrigins) {
  Table t = grid({3, 7}, {5, 5, 5, 5, 5}, {100, 50, 0});
  t.breaks = breaks(10);
  t.breaks->spacing = 2;

  t.breaks->direction = TableBreakDirection::Down;
  t.breaks->offsets = {{3, 0}};
  auto parts = table_layout(t);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].origin, (Vec2{100, 50}));
  EXPECT_EQ(parts[1].origin, (Vec2{103, 38}));  // down by 10 + 2, moved by its own offset
  EXPECT_EQ(parts[2].origin, (Vec2{100, 26}));  // the offset does not carry over

  t.breaks->direction = TableBreakDirection::Right;
  t.breaks->offsets = {{kNaN, 1}, {0, -4}, {9, 9}};  // a non-finite offset moves nothing
  parts = table_layout(t);
  EXPECT_EQ(parts[1].origin, (Vec2{112, 50}));
  EXPECT_EQ(parts[2].origin, (Vec2{124, 46}));

  t.breaks->direction = TableBreakDirection::Left;
  t.breaks->spacing = -5;  // unusable spacing counts as 0
  t.breaks->offsets.clear();
  parts = table_layout(t);
  EXPECT_EQ(parts[1].origin, (Vec2{90, 50}));
  EXPECT_EQ(parts[2].origin, (Vec2{80, 50}));
}

TEST(TableLayout, RaggedAndOddDataIsReadSafely) {
  // Cells are ragged and do not match the row and column lists; the lists decide.
  Table t = grid({2, 2}, {1, 1, 1, 1});
  t.cells = {{TableCell{}}, {}, {TableCell{}, TableCell{}, TableCell{}, TableCell{}}, {}, {}, {}, {}};
  t.breaks = breaks(2, {1});  // fewer per-part limits than parts
  t.breaks->offsets = {{1, 1}};  // fewer offsets than parts
  t.breaks->direction = TableBreakDirection::Down;
  const auto parts = table_layout(t);
  EXPECT_EQ(rows_of(parts), (std::vector<Rows>{{0}, {1, 2}, {3}}));
  EXPECT_EQ(parts[1].origin, (Vec2{1, 0}));
  EXPECT_EQ(parts[2].origin, (Vec2{0, -3}));
  EXPECT_EQ(table_cell_at_point(t, {3, -0.5}), (TableCellIndex{0, 1}));
  EXPECT_EQ(table_grip_points(t).size(), 1u + 2u + 1u + 3u);

  // Rows listed in cells but without a height are not rows.
  t.rowHeights.clear();
  t.breaks.reset();
  EXPECT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{}}));
  EXPECT_EQ(table_cell_at_point(t, {1, -0.5}), std::nullopt);
  EXPECT_FALSE(set_row_height_by_grip(t, 1, -3));
}

TEST(TableLayout, RowsBeyondTheCapTakeNoPart) {
  Table t = grid({1, 1}, std::vector<double>(10005, 1.0));
  EXPECT_EQ(table_layout(t)[0].rows.size(), 10000u);
  const auto grips = table_grip_points(t);
  EXPECT_EQ(grips.size(), 1u + 1u + 9999u);
  EXPECT_EQ(grips.back(), (Vec2{0, -9999}));
  EXPECT_EQ(table_grip_kind(t, grips.size() - 1), (TableGrip{TableGripRow{9999}}));
  EXPECT_EQ(table_grip_kind(t, grips.size()), std::nullopt);
  EXPECT_EQ(table_cell_at_point(t, {0.5, -9999.5}), (TableCellIndex{9999, 0}));
  EXPECT_EQ(table_cell_at_point(t, {0.5, -10000.5}), std::nullopt);
  EXPECT_FALSE(set_row_height_by_grip(t, 10000, -20000));
  EXPECT_TRUE(set_row_height_by_grip(t, 9999, -9999.5));
  EXPECT_EQ(t.rowHeights[9998], 1.5);
}

TEST(TableGrips, PointsAndKindsInOrder) {
  Table t = grid({3, 4, 5}, {2, 2, 2}, {10, 20, 1});
  t.breaks = breaks(4);
  t.breaks->spacing = 1;
  // Parts {0, 1} and {2}: one part origin, two column grips and two row grips.
  const std::vector<Vec2> want = {{10, 20}, {23, 20}, {13, 20}, {17, 20}, {10, 18}, {10, 16}};
  EXPECT_EQ(table_grip_points(t), want);
  const std::vector<std::optional<TableGrip>> kinds = {
      TableGripInsert{}, TableGripPart{0}, TableGripColumn{1}, TableGripColumn{2},
      TableGripRow{1},   TableGripRow{2},  std::nullopt};
  for (std::size_t g = 0; g < kinds.size(); ++g) EXPECT_EQ(table_grip_kind(t, g), kinds[g]) << g;

  // Without breaks in force the part origin is gone and the numbering closes up.
  t.breaks->enabled = false;
  EXPECT_EQ(table_grip_points(t), (std::vector<Vec2>{{10, 20}, {13, 20}, {17, 20}, {10, 18}, {10, 16}}));
  EXPECT_EQ(table_grip_kind(t, 1), (TableGrip{TableGripColumn{1}}));
  EXPECT_EQ(table_grip_kind(t, 3), (TableGrip{TableGripRow{1}}));

  // No columns and one row: only the insertion point.
  const Table bare = grid({}, {2});
  EXPECT_EQ(table_grip_points(bare), (std::vector<Vec2>{{0, 0}}));
  EXPECT_EQ(table_grip_kind(bare, 1), std::nullopt);
}

TEST(TableGrips, SettingSizesByGrip) {
  Table t = grid({3, 4, 5}, {2, 2, 2}, {10, 20, 0});
  const Table before = t;
  // Refused: bad coordinate, grip 0, grip past the last boundary, too small or negative sizes.
  EXPECT_FALSE(set_row_height_by_grip(t, 1, kNaN));
  EXPECT_FALSE(set_row_height_by_grip(t, 0, 10));
  EXPECT_FALSE(set_row_height_by_grip(t, 3, 10));
  EXPECT_FALSE(set_row_height_by_grip(t, 2, 18));         // height 0
  EXPECT_FALSE(set_row_height_by_grip(t, 2, 18 - 5e-10));  // not above 1e-9
  EXPECT_FALSE(set_row_height_by_grip(t, 1, 25));
  EXPECT_FALSE(set_column_width_by_grip(t, 1, kInf));
  EXPECT_FALSE(set_column_width_by_grip(t, 3, 100));
  EXPECT_FALSE(set_column_width_by_grip(t, 2, 13));
  EXPECT_EQ(t, before);

  EXPECT_TRUE(set_row_height_by_grip(t, 2, 15));  // top of row 1 is 18
  EXPECT_EQ(t.rowHeights, (std::vector<double>{2, 3, 2}));
  EXPECT_TRUE(set_row_height_by_grip(t, 1, -5e12));
  EXPECT_EQ(t.rowHeights[0], 1e12);
  EXPECT_TRUE(set_column_width_by_grip(t, 2, 20));  // left of column 1 is 13
  EXPECT_EQ(t.colWidths, (std::vector<double>{3, 7, 5}));
  EXPECT_TRUE(set_column_width_by_grip(t, 1, 5e12));
  EXPECT_EQ(t.colWidths[0], 1e12);

  // Unusable earlier sizes count as 0 when finding the edge.
  Table odd = grid({kNaN, 4, 5}, {-1, 2, 2}, {0, 0, 0});
  EXPECT_TRUE(set_column_width_by_grip(odd, 2, 6));
  EXPECT_EQ(odd.colWidths[1], 6);
  EXPECT_TRUE(set_row_height_by_grip(odd, 2, -3));
  EXPECT_EQ(odd.rowHeights[1], 3);
}

TEST(TableHitTest, CellUnderPoint) {
  Table t = grid({3, 4}, {2, 2, 2, 2}, {0, 0, 0});
  struct Case {
    Vec2 p;
    std::optional<TableCellIndex> want;
  };
  const Case plain[] = {
      {{1, -1}, TableCellIndex{0, 0}},
      {{1, -2}, TableCellIndex{0, 0}},  // on the line between rows 0 and 1: the upper row
      {{3, -2.5}, TableCellIndex{1, 0}},
      {{6.9, -7.9}, TableCellIndex{3, 1}},
      {{0, 0}, TableCellIndex{0, 0}},
      {{-0.1, -1}, std::nullopt},  // left of the table
      {{1, 0.1}, std::nullopt},    // above it
      {{7.1, -1}, std::nullopt},   // right of it
      {{1, -8.1}, std::nullopt},   // below it
      {{kNaN, -1}, std::nullopt},
  };
  for (const Case& c : plain) EXPECT_EQ(table_cell_at_point(t, c.p), c.want) << c.p.x << ',' << c.p.y;

  // Broken to the right with a repeated title: the second part reports the title's own index.
  t.title = true;
  t.breaks = breaks(4);
  t.breaks->repeatTop = true;
  t.breaks->spacing = 1;
  ASSERT_EQ(rows_of(table_layout(t)), (std::vector<Rows>{{0, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(table_cell_at_point(t, {9, -1}), (TableCellIndex{0, 0}));
  EXPECT_EQ(table_cell_at_point(t, {12, -3}), (TableCellIndex{2, 1}));
  EXPECT_EQ(table_cell_at_point(t, {7.5, -1}), std::nullopt);  // in the gap between parts
  EXPECT_EQ(table_cell_at_point(t, {20, -3}), (TableCellIndex{3, 1}));
}

TEST(TableExtents, BoxOfAllParts) {
  Table t = grid({3, kNaN, 4}, {2, 2, 2}, {1, 1, 0});
  EXPECT_EQ(table_break_extents(t), (ovik::geom::Box2{{1, -5}, {8, 1}}));
  t.breaks = breaks(4);
  t.breaks->direction = TableBreakDirection::Down;
  t.breaks->offsets = {{-3, 0}};
  // Parts {0, 1} at (1, 1) and {2} at (-2, -3).
  EXPECT_EQ(table_break_extents(t), (ovik::geom::Box2{{-2, -5}, {8, 1}}));

  // Nothing finite: the empty box.
  t = grid({1}, {1}, {kNaN, 0, 0});
  EXPECT_FALSE(table_break_extents(t).is_valid());
}

TEST(TableNew, EmptyTableData) {
  const Table t = new_table();
  EXPECT_TRUE(t.colWidths.empty() && t.rowHeights.empty() && t.cells.empty() && t.rowStyles.empty());
  EXPECT_EQ(t.style, "Standard");
  EXPECT_EQ(t.textHeight, 0.18);
  EXPECT_EQ(t.insert, (Vec3{0, 0, 0}));
  EXPECT_FALSE(t.title || t.header || t.breaks || t.dataLink);
}
