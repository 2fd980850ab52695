#include "io/dxf_read/table_reader.hpp"

#include <cmath>

#include "doc/table_layout.hpp"
#include "io/dxf_read/shape_readers.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

constexpr double kDefaultRowHeight = 0.27;
constexpr double kDefaultColumnWidth = 2.5;
constexpr double kDefaultTextHeight = 0.18;

std::int64_t grid_side(Groups header, std::int32_t code) {
  const auto v = group_int(header, code);
  if (!v || *v < 1) return 0;
  return std::min(*v, kTableMaxSide);
}

bool usable_size(double v) { return std::isfinite(v) && v > 0.0; }

doc::TableCell read_cell(Groups cell) {
  doc::TableCell out;
  if (first_group(cell, 1)) {
    for (const auto& t : cell)
      if (t.code == 2 || t.code == 3) out.text += value_text(t.value);
    out.text += group_text_or_empty(cell, 1);
  } else {
    for (const auto& t : cell)
      if (t.code == 302 || t.code == 303) out.text += value_text(t.value);
  }
  const auto rows = group_int(cell, 176);
  const auto cols = group_int(cell, 175);
  const auto span_ok = [](std::int64_t v) { return v >= 1 && v <= 4294967295LL; };
  if (rows && cols && span_ok(*rows) && span_ok(*cols) && !(*rows == 1 && *cols == 1))
    out.merged = doc::CellSpan{static_cast<std::uint32_t>(*rows), static_cast<std::uint32_t>(*cols)};
  // The cell's own text height: the last 140 outside the CELL_VALUE blocks (301 ... 304).
  bool in_value = false;
  std::optional<double> height;
  for (const auto& t : cell) {
    if (t.code == 301) in_value = true;
    else if (t.code == 304) in_value = false;
    else if (t.code == 140 && !in_value) height = value_real(t.value);
  }
  if (height && std::isfinite(*height) && *height > 0.0 && *height < 1e9) out.textHeight = height;
  if (const auto a = group_int(cell, 170); a && *a >= 1 && *a <= 9) out.align = static_cast<std::uint8_t>(*a);
  return out;
}

std::vector<double> sizes(Groups header, std::int32_t code, std::size_t n, double invalid, double missing) {
  std::vector<double> out = collect_dxf_reals(header, code);
  for (double& v : out)
    if (!usable_size(v)) v = invalid;
  out.resize(n, missing);
  return out;
}

}  // namespace

std::optional<doc::Table> read_dxf_table(Groups tags, std::uint64_t& budget) {
  std::size_t part_start = 0;
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && group_text_is(tags[i], "AcDbTable")) {
      part_start = i;
      break;
    }
  const Groups part = tags.subspan(part_start);
  std::size_t first_cell = part.size();
  std::uint64_t cell_groups = 0;
  for (std::size_t i = 0; i < part.size(); ++i)
    if (part[i].code == 171) {
      if (first_cell == part.size()) first_cell = i;
      ++cell_groups;
    }
  const Groups header = part.subspan(0, first_cell);
  std::int64_t rows = grid_side(header, 91);
  std::int64_t cols = grid_side(header, 92);
  const auto cells = static_cast<std::uint64_t>(rows * cols);
  // A grid this large, or one that claims far more cells than the record holds, is not read.
  if (cells > kTableMaxCells || (cells > 10'000 && cell_groups < cells)) return std::nullopt;
  if (cells == 0) rows = cols = 0;
  if (cells > budget) return std::nullopt;
  budget -= cells;

  doc::Table table = doc::new_table();
  table.insert = read_group_point(tags, 10);
  if (const auto* block = first_group(tags, 2)) table.block = value_text(block->value);

  // The cell area ends at the extended data.
  std::size_t area_end = part.size();
  for (std::size_t i = first_cell; i < part.size(); ++i)
    if (part[i].code >= 1000) {
      area_end = i;
      break;
    }
  std::vector<doc::TableCell> list;
  list.reserve(static_cast<std::size_t>(cells));
  for (std::size_t i = first_cell; i < area_end && list.size() < cells;) {
    std::size_t end = i + 1;
    while (end < area_end && part[end].code != 171) ++end;
    list.push_back(read_cell(part.subspan(i, end - i)));
    i = end;
  }
  list.resize(static_cast<std::size_t>(cells));
  if (cols > 0) {
    table.cells.reserve(static_cast<std::size_t>(rows));
    for (std::int64_t r = 0; r < rows; ++r) {
      const auto from = list.begin() + static_cast<std::ptrdiff_t>(r * cols);
      table.cells.emplace_back(std::make_move_iterator(from), std::make_move_iterator(from + cols));
    }
  } else {
    table.cells.resize(static_cast<std::size_t>(rows));
  }
  table.rowHeights = sizes(header, 141, static_cast<std::size_t>(rows), kDefaultRowHeight, kDefaultRowHeight);
  table.colWidths = sizes(header, 142, static_cast<std::size_t>(cols), kDefaultRowHeight, kDefaultColumnWidth);

  Groups own = xdata_for_app(tags, "OVIK");
  if (own.empty()) own = xdata_for_app(tags, "TESSARON");
  std::size_t entry = own.size();
  for (std::size_t i = 0; i < own.size(); ++i)
    if (own[i].code == 1000 && group_text_is(own[i], "TABLE")) {
      entry = i;
      break;
    }
  if (entry < own.size()) {
    const Groups after = own.subspan(entry + 1);
    std::vector<std::int64_t> flags;
    for (const auto& t : after)
      if (t.code == 1070) flags.push_back(value_int(t.value));
    table.title = !flags.empty() && flags[0] != 0;
    table.header = flags.size() > 1 && flags[1] != 0;
    const auto height = group_real(after, 1040);
    table.textHeight = height && usable_size(*height) ? *height : kDefaultTextHeight;
    const auto* style = first_group(after, 1000);
    table.style = style ? value_text(style->value) : std::string("Standard");
  } else {
    table.textHeight = 0.0;
    table.style = "Standard";
    table.header = false;
    table.title = false;
    if (cols >= 2 && !table.cells.empty() && !table.cells.front().empty()) {
      const auto& first = table.cells.front().front();
      table.title = first.merged && first.merged->rows == 1 && first.merged->cols == static_cast<std::uint32_t>(cols);
    }
  }
  return table;
}

}  // namespace ovik::io
