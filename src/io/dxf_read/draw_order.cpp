#include "io/dxf_read/draw_order.hpp"

#include <algorithm>
#include <memory>

#include "base/strings.hpp"

namespace ovik::io {

namespace {

constexpr std::string_view kPaperSuffix{"\0paper", 6};

bool is_paper_space_name(std::string_view upper) noexcept {
  return upper.size() >= 12 && upper.starts_with("*PAPER_SPACE");
}

std::size_t paper_layout_position(std::string_view upper, const LayoutBlockIndex& layouts) {
  const auto it = layouts.block_layouts.find(std::string(upper));
  return it == layouts.block_layouts.end() ? layouts.paper_space_layout : it->second;
}

void reorder_store(doc::EntityStore& store, const SortTable& table) {
  std::vector<std::shared_ptr<const doc::Entity>> entities;
  std::vector<std::uint64_t> handles;
  entities.reserve(store.size());
  handles.reserve(store.size());
  for (auto it = store.begin(); it != store.end(); ++it) {
    entities.push_back(it.shared());
    handles.push_back(it.shared()->handle.value);
  }
  if (entities.size() < 2) return;
  const auto order = draw_order_positions(handles, table);
  doc::EntityStore rebuilt;
  for (const std::size_t pos : order)
    // The handles are those of one store, so none is refused; a refusal would keep the old order.
    if (!doc::store_insert_shared(rebuilt, entities[pos])) return;
  store = std::move(rebuilt);
}

}  // namespace

std::optional<std::string> sort_table_store_key(const SortTable& table, const TextMap& block_record_handles,
                                                const LayoutBlockIndex& layouts) {
  const auto it = block_record_handles.find(table.owner);
  if (it == block_record_handles.end()) return std::nullopt;
  std::string upper = base::to_ascii_upper(it->second);
  if (!is_paper_space_name(upper)) return upper;
  std::string key = std::to_string(paper_layout_position(upper, layouts));
  key += kPaperSuffix;
  return key;
}

std::unordered_map<std::string, std::size_t> sort_table_choice(const std::vector<SortTable>& tables,
                                                               const TextMap& block_record_handles,
                                                               const LayoutBlockIndex& layouts) {
  std::unordered_map<std::string, std::size_t> out;
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (auto key = sort_table_store_key(tables[i], block_record_handles, layouts)) out[std::move(*key)] = i;
  return out;
}

std::vector<std::size_t> draw_order_positions(const std::vector<std::uint64_t>& handles, const SortTable& table) {
  std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
  keyed.reserve(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const auto it = table.sort_handles.find(handles[i]);
    keyed.emplace_back(it == table.sort_handles.end() ? handles[i] : it->second, i);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if ((a.first == 0) != (b.first == 0)) return a.first != 0;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
  });
  std::vector<std::size_t> out;
  out.reserve(keyed.size());
  for (const auto& [key, pos] : keyed) out.push_back(pos);
  return out;
}

void apply_sort_tables(doc::Drawing& drawing, const std::vector<SortTable>& tables, const DxfReadState& state,
                       const LayoutBlockIndex& layouts) {
  if (tables.empty()) return;
  const auto choice = sort_table_choice(tables, state.block_record_handles, layouts);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto key = sort_table_store_key(tables[i], state.block_record_handles, layouts);
    if (!key) continue;
    if (const auto it = choice.find(*key); it == choice.end() || it->second != i) continue;
    const std::string& name = state.block_record_handles.at(tables[i].owner);
    const std::string upper = base::to_ascii_upper(name);
    if (upper == "*MODEL_SPACE") {
      reorder_store(drawing.model_space, tables[i]);
    } else if (is_paper_space_name(upper)) {
      const std::size_t pos = paper_layout_position(upper, layouts);
      auto& records = drawing.layouts.records_mut();
      if (pos < records.size()) reorder_store(records[pos].entities, tables[i]);
    } else if (doc::Block* block = drawing.blocks.block_mut(name)) {
      reorder_store(block->entities, tables[i]);
    }
  }
}

}  // namespace ovik::io
