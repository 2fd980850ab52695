#pragma once
// The draw order that SORTENTSTABLE objects give a space: a space is drawn in store order, so
// its store is rebuilt in the order of the table's sort handles.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/assembly.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// The space a sort table orders: the upper-cased block name, or for a paper-space block its
// layout's position followed by "\0paper". None when the owner is no block record read.
std::optional<std::string> sort_table_store_key(const SortTable& table, const TextMap& block_record_handles,
                                                const LayoutBlockIndex& layouts);
// Store key -> the position of the last table in the list with that key.
std::unordered_map<std::string, std::size_t> sort_table_choice(const std::vector<SortTable>& tables,
                                                               const TextMap& block_record_handles,
                                                               const LayoutBlockIndex& layouts);
// The order of the entities (given by handle, in store order) after the table: the positions,
// sorted by sort key (the table's sort handle, else the entity's own handle), keys of 0 last,
// ties kept in store order.
std::vector<std::size_t> draw_order_positions(const std::vector<std::uint64_t>& handles, const SortTable& table);

// Rebuilds model space, the layouts and the blocks that the last table of each orders.
void apply_sort_tables(doc::Drawing& drawing, const std::vector<SortTable>& tables, const DxfReadState& state,
                       const LayoutBlockIndex& layouts);

}  // namespace ovik::io
