#include "io/dxf_write/table_records.hpp"

#include <algorithm>
#include <unordered_map>

#include "base/strings.hpp"
#include "doc/placement.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/dxf_write/entity.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kMaxSide = 10'000;
constexpr std::size_t kChunkChars = 250;
constexpr std::uint32_t kMaxSpanWritten = 32767;

// The text cut into chunks of 250 characters; one empty chunk for an empty text.
std::vector<std::string_view> text_chunks(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kChunkChars) {
      out.push_back(text.substr(start, i - start));
      start = i;
      chars = 0;
    }
    ++chars;
  }
  out.push_back(text.substr(start));
  return out;
}

const doc::TableCell* cell_at(const doc::Table& t, std::size_t r, std::size_t c) {
  if (r >= t.cells.size() || c >= t.cells[r].size()) return nullptr;
  return &t.cells[r][c];
}

bool merge_origin(const doc::TableCell& cell) {
  return cell.merged && cell.merged->rows != 0 && cell.merged->cols != 0 &&
         !(cell.merged->rows == 1 && cell.merged->cols == 1);
}

void write_cell(DxfTagWriter& w, const doc::TableCell* cell, bool covered, bool cell_values) {
  write_int_group(w, 171, 1);
  if (cell && cell->align && *cell->align >= 1 && *cell->align <= 9) write_int_group(w, 170, *cell->align);
  write_int_group(w, 172, 0);
  const bool origin = cell && !covered && merge_origin(*cell);
  write_int_group(w, 173, covered ? 1 : (origin && !cell_values) ? 1 : 0);
  write_int_group(w, 174, 0);
  write_int_group(w, 175, covered ? 0 : origin ? std::min(cell->merged->cols, kMaxSpanWritten) : 1);
  write_int_group(w, 176, covered ? 0 : origin ? std::min(cell->merged->rows, kMaxSpanWritten) : 1);
  write_int_group(w, 91, 0);
  if (cell_values) write_int_group(w, 92, 0);
  write_int_group(w, 178, 0);
  write_real_group(w, 145, 0.0);
  if (cell && cell->textHeight && std::isfinite(*cell->textHeight) && *cell->textHeight > 0.0)
    write_real_group(w, 140, *cell->textHeight);
  if (cell_values) {
    write_text_group(w, 301, "CELL_VALUE");
    write_int_group(w, 93, 4);
    write_int_group(w, 90, 4);
  }
  const std::string_view text = !cell || (covered && cell_values) ? std::string_view() : std::string_view(cell->text);
  const auto chunks = text_chunks(text);
  for (std::size_t i = 0; i < chunks.size(); ++i) write_text_group(w, i + 1 == chunks.size() ? 1 : 2, chunks[i]);
  if (cell_values) {
    write_int_group(w, 94, 0);
    write_text_group(w, 300, "");
    for (std::size_t i = 0; i < chunks.size(); ++i) write_text_group(w, i + 1 == chunks.size() ? 302 : 303, chunks[i]);
    write_text_group(w, 304, "ACVALUE_END");
  }
}

// A "*T" name that neither the drawing's blocks nor the plan use.
std::string fresh_table_block_name(const doc::Drawing& d, const std::unordered_set<std::string>& taken, std::size_t& n) {
  for (;; ++n) {
    std::string name = "*T" + std::to_string(n);
    if (!doc::drawing_find_block(d, name) && !taken.contains(base::to_ascii_upper(name))) return name;
  }
}

}  // namespace

std::vector<std::vector<bool>> merged_cell_coverage(const doc::Table& t, std::size_t rows, std::size_t cols) {
  std::vector<std::vector<bool>> covered(rows, std::vector<bool>(cols, false));
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) {
      const doc::TableCell* cell = cell_at(t, r, c);
      if (!cell || covered[r][c] || !merge_origin(*cell)) continue;
      const std::size_t r_end = std::min<std::size_t>(rows, r + cell->merged->rows);
      const std::size_t c_end = std::min<std::size_t>(cols, c + cell->merged->cols);
      for (std::size_t i = r; i < r_end; ++i)
        for (std::size_t j = c; j < c_end; ++j)
          if (i != r || j != c) covered[i][j] = true;
    }
  return covered;
}

void write_table_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Table& t,
                        std::string_view owner, bool ps, const DxfWriteContext& ctx) {
  const auto plan = ctx.table_blocks.find(e.handle.value);
  if (plan == ctx.table_blocks.end()) {
    // A table made here has no graphics block until tables can be laid out for saving.
    note_unwritten(w, UnwrittenReason::NoWriter, "ACAD_TABLE", e.handle);
    return;
  }
  const std::size_t rows = std::min(t.rowHeights.size(), kMaxSide);
  const std::size_t cols = std::min(t.colWidths.size(), kMaxSide);
  const bool cell_values = ctx.new_forms;
  write_text_group(w, 0, "ACAD_TABLE");
  write_entity_head(w, e, owner, ps, "AcDbBlockReference", nullptr);
  write_text_group(w, 2, plan->second.first);
  write_point_groups(w, 10, t.insert);
  write_text_group(w, 100, "AcDbTable");
  write_int_group(w, 280, 0);
  std::string style_handle = "0";
  if (!ctx.table_styles.empty()) {
    style_handle = ctx.table_styles.front().second;
    for (const auto& [name, handle] : ctx.table_styles)
      if (base::iequals_ascii(name, t.style)) {
        style_handle = handle;
        break;
      }
  }
  write_text_group(w, 342, style_handle);
  write_text_group(w, 343, plan->second.second);
  write_point_groups(w, 11, geom::Vec3{1.0, 0.0, 0.0});
  write_int_group(w, 90, 0);
  write_int_group(w, 91, static_cast<std::int64_t>(rows));
  write_int_group(w, 92, static_cast<std::int64_t>(cols));
  for (std::int32_t c : {93, 94, 95, 96}) write_int_group(w, c, 0);
  for (std::size_t r = 0; r < rows; ++r) write_real_group(w, 141, t.rowHeights[r]);
  for (std::size_t c = 0; c < cols; ++c) write_real_group(w, 142, t.colWidths[c]);
  if (rows > 0 && cols > 0) {
    const auto covered = merged_cell_coverage(t, rows, cols);
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c = 0; c < cols; ++c) write_cell(w, cell_at(t, r, c), covered[r][c], cell_values);
  }
  write_text_group(w, 1001, "OVIK");
  write_text_group(w, 1000, "TABLE");
  w.tags.emplace_back(1070, DxfValue::from_integer(t.title ? 1 : 0));
  w.tags.emplace_back(1070, DxfValue::from_integer(t.header ? 1 : 0));
  w.tags.emplace_back(1040, DxfValue::from_real(finite_or_zero(t.textHeight)));
  write_text_group(w, 1000, t.style);
  // What the record has no groups for travels in a payload of the program that this build does
  // not write yet; say so rather than drop it unnoticed.
  bool extra = t.breaks.has_value() || t.dataLink.has_value();
  for (const auto& row : t.cells)
    for (const auto& cell : row) extra = extra || cell.formula.has_value() || !cell.style.empty();
  if (extra) note_unwritten(w, UnwrittenReason::LeftOut, "table's breaks, data link, cell styles or formulas", e.handle);
}

std::unordered_set<std::string> plan_table_blocks(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx,
                                                  GeneratedPlans& plans) {
  std::unordered_set<std::string> taken;
  std::size_t next_number = 1;
  const auto plan = [&](const doc::Entity& e) {
    const auto* t = doc::kind_if<doc::Table>(e.kind);
    if (!t || !t->block) return;
    const doc::Block* source = doc::drawing_find_block(d, *t->block);
    if (!source) return;
    GeneratedBlock g;
    const std::string upper = base::to_ascii_upper(source->name);
    const bool first = taken.insert(upper).second;
    g.name = first ? source->name : fresh_table_block_name(d, taken, next_number);
    if (!first) taken.insert(base::to_ascii_upper(g.name));
    g.record_handle = allocate_handle_text(w);
    for (const auto& part : source->entities) {
      doc::Entity copy = part;
      if (!first) copy.handle = doc::Handle{};
      g.entities.push_back(std::move(copy));
    }
    ctx.table_blocks.insert_or_assign(e.handle.value, std::make_pair(g.name, g.record_handle));
    plans.table_blocks.push_back(std::move(g));
  };
  for (const auto* store : space_stores(d))
    for (const auto& e : *store) plan(e);
  for (const auto& [name, block] : d.blocks)
    for (const auto& e : block->entities) plan(e);
  return taken;
}

}  // namespace ovik::io
