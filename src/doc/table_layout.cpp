#include "doc/table_layout.hpp"

#include <algorithm>
#include <cmath>

#include "doc/entity/queries.hpp"

namespace ovik::doc {

namespace {

constexpr double kLimitSlack = 1e-9;
constexpr double kMinSize = 1e-9;
constexpr double kMaxSize = 1e12;

// A height, width or spacing counts only when finite and above 0.
double counted(double v) noexcept { return std::isfinite(v) && v > 0.0 ? v : 0.0; }

// Every list read from the table is indexed through these: rows and columns past the stored
// lists count as 0 instead of reading out of range.
double at_or_zero(const std::vector<double>& list, std::size_t i) noexcept {
  return i < list.size() ? counted(list[i]) : 0.0;
}

std::size_t row_count(const Table& t) noexcept { return std::min(t.rowHeights.size(), kTableRowCap); }
std::size_t column_count(const Table& t) noexcept { return std::min(t.colWidths.size(), kTableColumnCap); }

double rows_height(const Table& t, const std::vector<std::size_t>& rows) noexcept {
  double sum = 0.0;
  for (std::size_t r : rows) sum += at_or_zero(t.rowHeights, r);
  return sum;
}

double total_width(const Table& t) noexcept {
  double sum = 0.0;
  for (double w : t.colWidths) sum += counted(w);
  return sum;
}

std::vector<TablePart> single_part(const Table& t, std::size_t n) {
  TablePart part;
  for (std::size_t r = 0; r < n; ++r) part.rows.push_back(r);
  part.origin = t.insert.xy();
  std::vector<TablePart> out;
  out.push_back(std::move(part));
  return out;
}

// Fills parts with the flowing rows [first, end), each part limited in height.
std::vector<TablePart> flow_rows(const Table& t, const TableBreak& br, std::size_t heading, std::size_t first,
                                 std::size_t end, double bottom_height) {
  std::vector<TablePart> parts;
  std::size_t r = first;
  while (r < end) {
    if (parts.size() == kTablePartCap) {
      for (; r < end; ++r) parts.back().rows.push_back(r);
      break;
    }
    const std::size_t k = parts.size();
    TablePart part;
    double used = 0.0;
    if ((k == 0 || br.repeatTop) && heading > 0) {
      for (std::size_t h = 0; h < heading; ++h) {
        part.rows.push_back(h);
        used += at_or_zero(t.rowHeights, h);
      }
    }
    double limit = at_or_zero(br.heights, k);
    if (limit == 0.0) limit = counted(br.height);

    if (limit == 0.0) {
      for (; r < end; ++r) part.rows.push_back(r);
    } else {
      limit += kLimitSlack;
      used += bottom_height;
      bool holds_flowing_row = false;
      while (r < end) {
        const double rh = at_or_zero(t.rowHeights, r);
        // A part always takes one flowing row, however high.
        if (used + rh > limit && holds_flowing_row) break;
        part.rows.push_back(r);
        used += rh;
        holds_flowing_row = true;
        ++r;
      }
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace

std::vector<TablePart> table_layout(const Table& t) {
  std::size_t n = row_count(t);
  if (!table_breaks_in_force(t)) return single_part(t, n);
  const TableBreak& br = *t.breaks;

  const std::size_t heading = std::min<std::size_t>((t.title ? 1 : 0) + (t.header ? 1 : 0), n);
  if (heading >= n) return single_part(t, n);

  std::optional<std::size_t> bottom;
  double bottom_height = 0.0;
  if (br.repeatBottom && heading + 1 < n) {
    bottom = n - 1;
    bottom_height = at_or_zero(t.rowHeights, n - 1);
    n -= 1;
  }

  std::vector<TablePart> parts = flow_rows(t, br, heading, heading, n, bottom_height);
  if (bottom) {
    for (TablePart& p : parts) p.rows.push_back(*bottom);
  }

  const double width = total_width(t);
  const double spacing = counted(br.spacing);
  const Vec2 start = t.insert.xy();
  Vec2 corner = start;
  parts[0].origin = start;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    switch (br.direction) {
      case TableBreakDirection::Right: corner.x += width + spacing; break;
      case TableBreakDirection::Left: corner.x -= width + spacing; break;
      case TableBreakDirection::Down: corner.y -= rows_height(t, parts[k - 1].rows) + spacing; break;
    }
    Vec2 origin = corner;
    if (k - 1 < br.offsets.size() && br.offsets[k - 1].is_finite()) origin += br.offsets[k - 1];
    parts[k].origin = origin;
  }
  return parts;
}

std::vector<Vec2> table_grip_points(const Table& t) {
  const Vec2 start = t.insert.xy();
  std::vector<Vec2> out{start};
  if (table_breaks_in_force(t)) {
    const auto parts = table_layout(t);
    for (std::size_t k = 1; k < parts.size(); ++k) out.push_back(parts[k].origin);
  }
  const std::size_t cols = column_count(t);
  double x = start.x;
  for (std::size_t i = 0; i + 1 < cols; ++i) {
    x += at_or_zero(t.colWidths, i);
    out.push_back({x, start.y});
  }
  const std::size_t rows = row_count(t);
  double y = start.y;
  for (std::size_t j = 0; j + 1 < rows; ++j) {
    y -= at_or_zero(t.rowHeights, j);
    out.push_back({start.x, y});
  }
  return out;
}

std::optional<TableGrip> table_grip_kind(const Table& t, std::size_t index) {
  if (index == 0) return TableGripInsert{};
  std::size_t g = index - 1;
  if (table_breaks_in_force(t)) {
    const std::size_t later_parts = table_layout(t).size() - 1;
    if (g < later_parts) return TableGripPart{g};
    g -= later_parts;
  }
  const std::size_t cols = column_count(t);
  const std::size_t col_grips = cols > 0 ? cols - 1 : 0;
  if (g < col_grips) return TableGripColumn{g + 1};
  g -= col_grips;
  const std::size_t rows = row_count(t);
  const std::size_t row_grips = rows > 0 ? rows - 1 : 0;
  if (g < row_grips) return TableGripRow{g + 1};
  return std::nullopt;
}

bool set_row_height_by_grip(Table& t, std::size_t number, double y) {
  if (!std::isfinite(y) || number == 0 || number >= row_count(t)) return false;
  double top = t.insert.y;
  for (std::size_t r = 0; r + 1 < number; ++r) top -= at_or_zero(t.rowHeights, r);
  const double height = top - y;
  if (!std::isfinite(height) || !(height > kMinSize)) return false;
  t.rowHeights.at(number - 1) = std::min(height, kMaxSize);
  return true;
}

bool set_column_width_by_grip(Table& t, std::size_t number, double x) {
  if (!std::isfinite(x) || number == 0 || number >= column_count(t)) return false;
  double left = t.insert.x;
  for (std::size_t c = 0; c + 1 < number; ++c) left += at_or_zero(t.colWidths, c);
  const double width = x - left;
  if (!std::isfinite(width) || !(width > kMinSize)) return false;
  t.colWidths.at(number - 1) = std::min(width, kMaxSize);
  return true;
}

std::optional<TableCellIndex> table_cell_at_point(const Table& t, Vec2 point) {
  for (const TablePart& part : table_layout(t)) {
    const double dy = part.origin.y - point.y;
    const double dx = point.x - part.origin.x;
    if (!std::isfinite(dy) || !std::isfinite(dx) || dy < 0.0 || dx < 0.0) continue;

    std::optional<std::size_t> row;
    double sum = 0.0;
    for (std::size_t r : part.rows) {
      sum += at_or_zero(t.rowHeights, r);
      if (dy <= sum) {
        row = r;
        break;
      }
    }
    if (!row) continue;

    sum = 0.0;
    for (std::size_t c = 0; c < t.colWidths.size(); ++c) {
      sum += counted(t.colWidths[c]);
      if (dx <= sum) return TableCellIndex{*row, c};
    }
  }
  return std::nullopt;
}

geom::Box2 table_break_extents(const Table& t) {
  geom::Box2 box;
  const double width = total_width(t);
  for (const TablePart& part : table_layout(t)) {
    box.add(part.origin);
    box.add({part.origin.x + width, part.origin.y - rows_height(t, part.rows)});
  }
  return box;
}

Table new_table() {
  Table t;
  t.insert = {0.0, 0.0, 0.0};
  t.style = "Standard";
  t.textHeight = 0.18;
  t.title = false;
  t.header = false;
  return t;
}

}  // namespace ovik::doc
