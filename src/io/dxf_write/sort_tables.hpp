#pragma once
// Draw order in the written file. A reader draws a space's entities by their sort handles, an
// entity that no sort table lists taking its own handle; the drawing keeps draw order as store
// order. A space whose store order is not the order of its handles therefore gets a sort table
// (in its block record's extension dictionary) that gives each entity, in store order, the next
// of the space's handles in ascending order; only entities whose sort handle differs from their
// own handle are listed.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doc/store.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

struct SortTablePlan {
  std::string block_record;
  std::string dictionary;  // the block record's extension dictionary
  std::string table;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;  // (entity handle, sort handle)
};

// (entity handle, sort handle) for the entities whose sort handle is not their own; empty when
// the store order is the handle order.
std::vector<std::pair<std::uint64_t, std::uint64_t>> sort_handle_entries(const doc::EntityStore& store);

// A plan, with two new handles, for each space that needs a table; the block record's extension
// dictionary is entered in the writer's `block_record_xdicts`.
std::vector<SortTablePlan> plan_sort_tables(DxfTagWriter& w,
                                            const std::vector<std::pair<std::string, const doc::EntityStore*>>& spaces);

// The extension dictionaries and their tables.
std::vector<DxfTag> write_sort_table_records(const std::vector<SortTablePlan>& plans);

}  // namespace ovik::io
