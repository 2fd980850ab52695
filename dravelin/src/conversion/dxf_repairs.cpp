#include "dravelin/src/conversion/dxf_repairs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/numeric.hpp"
#include "dravelin/src/hex.hpp"

namespace dravelin {
namespace {

template <class Table>
const std::string* name_of_handle(const Table& table, Handle handle) {
  if (handle == 0) return nullptr;
  for (const auto& entry : table.entries())
    if (entry.record.handle == handle) return &entry.record.name;
  return nullptr;
}

constexpr std::uint64_t kMergedCellBudget = 16'777'216;
constexpr std::uint64_t kMaxMergedRanges = 65'536;
constexpr std::int32_t kMaxSpan = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kOwnTextHeight = 0x80;

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

// Each table entity of the document that passes `wanted`, in entity order, ready for change.
template <class P, class F>
void for_each_table(CadDocument& document, P&& wanted, F&& f) {
  for (std::size_t i = 0; i < document.entity_count(); ++i) {
    const EntityType& entity = *document.iter_entities()[i];
    if (entity.kind() != EntityKind::ACAD_TABLE || !wanted(std::get<TableEntity>(entity.record()))) continue;
    f(std::get<TableEntity>(document.entity_at_mut(i).record_mut()));
  }
}

bool any_cell_spans(const TableEntity& table) {
  for (const auto& row : table.rows)
    for (const TableCell& cell : row)
      if (cell.columns_spanned > 1 || cell.rows_spanned > 1) return true;
  return false;
}

bool table_needs_merging(const TableEntity& table) {
  return !table.merged_ranges.empty() && !table.rows.empty() && table.column_count != 0 && !any_cell_spans(table);
}

std::int32_t capped_span(std::uint64_t n) { return n > kMaxSpan ? kMaxSpan : static_cast<std::int32_t>(n); }

// Applies the ranges of one table; gives the budget left.
std::uint64_t merge_ranges(TableEntity& table, std::uint64_t budget) {
  const std::uint64_t row_count = table.rows.size();
  const std::uint64_t last_row = row_count - 1;
  const std::uint64_t last_column = table.column_count - 1;
  const std::uint64_t ranges =
      std::min({saturating_mul(row_count, table.column_count), kMaxMergedRanges,
                std::uint64_t{table.merged_ranges.size()}});
  for (std::size_t i = 0; i < ranges; ++i) {
    const TableMergedRange range = table.merged_ranges[i];
    const std::uint64_t bottom = std::min(range.bottom_row, last_row);
    const std::uint64_t right = std::min(range.right_column, last_column);
    if (bottom < range.top_row || right < range.left_column) continue;
    const std::uint64_t r = bottom - range.top_row + 1;
    const std::uint64_t c = right - range.left_column + 1;
    if (r == 1 && c == 1) continue;
    const std::uint64_t cells = saturating_mul(r, c);
    if (cells == std::numeric_limits<std::uint64_t>::max() || cells > budget) continue;
    budget -= cells;
    for (std::uint64_t row = range.top_row; row <= bottom && row < row_count; ++row) {
      auto& cells_of_row = table.rows[static_cast<std::size_t>(row)];
      for (std::uint64_t column = range.left_column; column <= right && column < cells_of_row.size(); ++column) {
        TableCell& cell = cells_of_row[static_cast<std::size_t>(column)];
        const bool top_left = row == range.top_row && column == range.left_column;
        cell.merge_value = 1;
        cell.columns_spanned = top_left ? capped_span(c) : 0;
        cell.rows_spanned = top_left ? capped_span(r) : 0;
      }
    }
  }
  return budget;
}

std::optional<double> content_text_height(const TableCell& cell) {
  if (cell.contents.empty()) return std::nullopt;
  const TableContentFormat& format = cell.contents.front().format;
  if ((format.flags & kOwnTextHeight) == 0 || !std::isfinite(format.text_height) || format.text_height <= 0.0)
    return std::nullopt;
  return format.text_height;
}

// Whether the object is a compound component (one that lists other components).
const LineStyleComponent* listing_component(const ObjectType& object) {
  const auto* component = object.get_if<LineStyleComponent>();
  constexpr std::uint8_t kCompound = 1;
  return component && component->sub_kind == 1 && component->component_kind == kCompound ? component : nullptr;
}

}  // namespace

void set_header_style_names(CadDocument& document) {
  if (const std::string* name = name_of_handle(document.text_styles, document.header.current_text_style_handle))
    document.header.TEXTSTYLE = *name;
  if (const std::string* name = name_of_handle(document.dim_styles, document.header.current_dim_style_handle))
    document.header.DIMSTYLE = *name;
}

void apply_merged_table_cells(CadDocument& document) {
  std::uint64_t budget = kMergedCellBudget;
  for_each_table(document, table_needs_merging, [&](TableEntity& table) { budget = merge_ranges(table, budget); });
}

void set_table_cell_text_heights(CadDocument& document) {
  const auto has_cells = [](const TableEntity& table) { return !table.rows.empty(); };
  for_each_table(document, has_cells, [](TableEntity& table) {
    for (auto& row : table.rows) {
      for (TableCell& cell : row) {
        if (const auto height = content_text_height(cell)) {
          if (!cell.overrides) cell.overrides = TableCellOverride{};
          cell.text_height = *height;
        } else if (cell.overrides && ((cell.overrides->flags | cell.overrides->flags_2) & kOwnTextHeight) == 0) {
          cell.text_height = 0.0;
        }
      }
    }
  });
}

void unpack_table_style_flags(CadDocument& document) {
  if (document.version < CadVersion::AC1024) return;
  for (auto& [handle, object] : document.objects) {
    if (auto* style = object.get_if<TableStyle>()) {
      style->title_suppressed = (style->flags & 1) != 0;
      style->header_suppressed = (style->flags & 2) != 0;
    }
  }
}

void sort_tables_as_groups(CadDocument& document) {
  for (auto& [handle, object] : document.objects) {
    auto* table = object.get_if<SortEntsTable>();
    if (table == nullptr) continue;
    std::vector<KeptGroup> groups{{5, hex_digits(table->common.handle)},
                                  {330, hex_digits(table->common.owner)},
                                  {100, "AcDbSortentsTable"},
                                  {330, hex_digits(table->block_handle)}};
    for (const SortEntsEntry& entry : table->entries()) {
      groups.push_back({331, hex_digits(entry.entity)});
      groups.push_back({5, hex_digits(entry.sort_handle)});
    }
    table->kept_groups = std::move(groups);
    table->kept_release = version_byte(document.version);
  }
}

void remove_object_record(CadDocument& document, Handle handle) {
  document.objects.erase(handle);
  document.extension_dictionaries.erase(handle);
  document.visibility_parameters.erase(handle);
  document.field_records.erase(handle);
  document.object_handle_map_a.erase(handle);
  document.object_handle_map_b.erase(handle);
  document.record_reactors.erase(handle);
  document.record_extended_data.erase(handle);
  document.object_record_lists.erase(handle);
}

std::optional<std::string> prune_unused_line_style_components(CadDocument& document) {
  std::unordered_map<Handle, std::vector<Handle>> listing;
  std::vector<Handle> roots;
  for (const auto& [handle, object] : document.objects) {
    if (const auto* component = listing_component(object)) {
      auto& listed = listing[handle];
      for (const auto& [h, value] : component->listed_components) listed.push_back(h);
    } else if (const auto* style = object.get_if<LineStyleComponent>(); style && style->sub_kind == 0) {
      roots.push_back(style->component);
    }
  }
  if (listing.empty()) return std::nullopt;

  // Depth first from what the definitions name, with an explicit stack: a damaged file can
  // chain components deeper than the call stack goes.
  std::unordered_set<Handle> used;
  std::vector<Handle> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const Handle h = stack.back();
    stack.pop_back();
    const auto it = listing.find(h);
    if (it == listing.end() || !used.insert(h).second) continue;
    for (auto listed = it->second.rbegin(); listed != it->second.rend(); ++listed) stack.push_back(*listed);
  }

  std::unordered_set<Handle> removed;
  for (const auto& [handle, listed] : listing)
    if (!used.contains(handle)) removed.insert(handle);
  if (removed.empty()) return std::nullopt;
  for (const Handle h : removed) remove_object_record(document, h);
  for (auto& [handle, object] : document.objects) {
    if (auto* dictionary = object.get_if<Dictionary>())
      std::erase_if(dictionary->entries, [&](const DictionaryEntry& e) { return removed.contains(e.handle); });
  }
  const std::size_t n = removed.size();
  return "DWG: " + std::to_string(n) + " DGN line style component" + (n == 1 ? "" : "s") +
         " that no line style definition uses " + (n == 1 ? "was" : "were") + " left out";
}

}  // namespace dravelin
