#include "io/dxf_write/sort_tables.hpp"

#include <algorithm>

#include "doc/entity.hpp"

namespace ovik::io {

std::vector<std::pair<std::uint64_t, std::uint64_t>> sort_handle_entries(const doc::EntityStore& store) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  // The store keeps its handles beside the entities: a store in handle order, the usual case, is
  // known as such without reading an entity or copying a handle.
  {
    bool first = true;
    std::uint64_t last = 0;
    bool sorted = true;
    for (const auto& c : store.chunks()) {
      for (std::size_t i = 0; i < c->size() && sorted; ++i) {
        const std::uint64_t h = c->handle_at(i).value;
        sorted = first || h >= last;
        first = false;
        last = h;
      }
      if (!sorted) break;
    }
    if (sorted) return out;
  }
  std::vector<std::uint64_t> order;
  order.reserve(store.size());
  for (const auto& e : store) order.push_back(e.handle.value);
  std::vector<std::uint64_t> ascending = order;
  std::sort(ascending.begin(), ascending.end());
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] != ascending[i]) out.emplace_back(order[i], ascending[i]);
  return out;
}

std::vector<SortTablePlan> plan_sort_tables(DxfTagWriter& w,
                                            const std::vector<std::pair<std::string, const doc::EntityStore*>>& spaces) {
  std::vector<SortTablePlan> out;
  for (const auto& [record, store] : spaces) {
    if (!store) continue;
    auto entries = sort_handle_entries(*store);
    if (entries.empty()) continue;
    SortTablePlan plan{record, allocate_handle_text(w), allocate_handle_text(w), std::move(entries)};
    w.block_record_xdicts.insert_or_assign(plan.block_record, plan.dictionary);
    out.push_back(std::move(plan));
  }
  return out;
}

std::vector<DxfTag> write_sort_table_records(const std::vector<SortTablePlan>& plans) {
  std::vector<DxfTag> out;
  const auto text = [&](std::int32_t code, std::string_view v) { out.emplace_back(code, DxfValue::from_text(v)); };
  for (const auto& p : plans) {
    text(0, "DICTIONARY");
    text(5, p.dictionary);
    text(330, p.block_record);
    text(100, "AcDbDictionary");
    out.emplace_back(280, DxfValue::from_integer(1));
    out.emplace_back(281, DxfValue::from_integer(1));
    text(3, "ACAD_SORTENTS");
    text(360, p.table);
    text(0, "SORTENTSTABLE");
    text(5, p.table);
    text(102, "{ACAD_REACTORS");
    text(330, p.dictionary);
    text(102, "}");
    text(330, p.dictionary);
    text(100, "AcDbSortentsTable");
    text(330, p.block_record);
    for (const auto& [entity, sort] : p.entries) {
      text(331, handle_text(entity));
      text(5, handle_text(sort));
    }
  }
  return out;
}

}  // namespace ovik::io
