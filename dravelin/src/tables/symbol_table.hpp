#pragma once
// The name-keyed tables of a codec drawing (layers, line types, ... block records): records in
// the order they were added, found by name without regard to case.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dravelin/src/handle.hpp"
#include "dravelin/src/hex.hpp"
#include "dravelin/src/tables/table_key.hpp"

namespace dravelin {

// What a table needs of its records.
template <class R>
concept TableRecord = requires(R r) {
  { r.name } -> std::convertible_to<std::string_view>;
  { r.handle } -> std::convertible_to<Handle>;
};

// A key taken by another record gets a derived key: the key, a NUL character and a suffix.
std::string derived_table_key(std::string_view key, std::string_view suffix);

template <TableRecord R>
class SymbolTable {
 public:
  struct Entry {
    std::string key;
    R record;
  };

  // The handle of the table object itself; 0 until given.
  Handle handle = 0;

  // Stores the record under its name, replacing a record of the same key in place.
  void insert(R record) {
    std::string key = unicode_upper(record.name);
    if (const auto it = index_.find(key); it != index_.end()) {
      entries_[it->second].record = std::move(record);
      return;
    }
    append(std::move(key), std::move(record));
  }

  // Appends the record; when its name is taken, keeps the table as it was and says so.
  std::expected<void, std::string> add(R record) {
    std::string key = unicode_upper(record.name);
    if (index_.contains(key)) {
      return std::unexpected("Entry '" + std::string(record.name) + "' already exists in table");
    }
    append(std::move(key), std::move(record));
    return {};
  }

  // Appends the record, under a derived key when its name is taken; never replaces.
  void add_unique(R record) {
    std::string key = unicode_upper(record.name);
    if (!index_.contains(key)) {
      append(std::move(key), std::move(record));
      return;
    }
    const Handle h = record.handle;
    std::string candidate = derived_table_key(key, h != 0 ? hex_digits(h) : std::to_string(entries_.size()));
    if (index_.contains(candidate)) {
      // Counted keys: the first free one from 1. Keys are only added between two removals, so the
      // counter kept per base starts where the last search ended, and a thousand duplicates of
      // one name cost a thousand probes, not half a million.
      std::string base = derived_table_key(key, std::to_string(h) + "-");
      std::uint64_t& n = next_counter_[base];
      if (n == 0) n = 1;
      for (candidate = base + std::to_string(n); index_.contains(candidate); candidate = base + std::to_string(n)) ++n;
      ++n;
    }
    append(std::move(candidate), std::move(record));
  }

  const R* get(std::string_view name) const {
    const auto it = index_.find(unicode_upper(name));
    return it == index_.end() ? nullptr : &entries_[it->second].record;
  }

  // The record for change; a caller that renames it leaves a stale key until `rekey`.
  R* get_mut(std::string_view name) {
    const auto it = index_.find(unicode_upper(name));
    return it == index_.end() ? nullptr : &entries_[it->second].record;
  }

  bool contains(std::string_view name) const { return index_.contains(unicode_upper(name)); }

  // Removes the record of that name; the others keep their order.
  std::optional<R> remove(std::string_view name) {
    const auto it = index_.find(unicode_upper(name));
    if (it == index_.end()) return std::nullopt;
    const std::size_t pos = it->second;
    index_.erase(it);
    next_counter_.clear();  // a freed key is found again from 1
    R record = std::move(entries_[pos].record);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    reindex_from(pos);
    return record;
  }

  // Whether a record was renamed since it was stored (its key no longer matches its name).
  bool keys_differ() const {
    return std::ranges::any_of(entries_, [](const Entry& e) { return !key_matches_name(e.key, e.record.name); });
  }

  // Gives every renamed record the key of its new name (a derived key when that is taken), at
  // its old position. Answers (old key, new name) for each, in position order.
  std::vector<std::pair<std::string, std::string>> rekey() {
    std::vector<std::size_t> stale;
    for (std::size_t p = 0; p < entries_.size(); ++p) {
      if (!key_matches_name(entries_[p].key, entries_[p].record.name)) stale.push_back(p);
    }
    std::vector<std::pair<std::string, std::string>> renamed;
    renamed.reserve(stale.size());
    if (!stale.empty()) next_counter_.clear();
    for (const std::size_t p : stale) {
      Entry& entry = entries_[p];
      index_.erase(entry.key);
      std::string key = unicode_upper(entry.record.name);
      if (index_.contains(key)) {
        const std::string hex = hex_digits(entry.record.handle);
        std::string candidate = derived_table_key(key, hex);
        for (std::uint64_t n = 1; index_.contains(candidate); ++n) {
          candidate = derived_table_key(key, hex + "-" + std::to_string(n));
        }
        key = std::move(candidate);
      }
      renamed.emplace_back(std::exchange(entry.key, key), std::string(entry.record.name));
      index_.emplace(std::move(key), p);
    }
    return renamed;
  }

  // Drops every record; the table's own handle stays.
  void clear() {
    entries_.clear();
    index_.clear();
    next_counter_.clear();
  }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  // Keys and records in position order.
  const std::vector<Entry>& entries() const noexcept { return entries_; }

  // The records in position order, the order the writers list them in.
  auto records() const { return entries_ | std::views::transform(&Entry::record); }
  auto records_mut() { return entries_ | std::views::transform(&Entry::record); }

 private:
  void append(std::string key, R record) {
    index_.emplace(key, entries_.size());
    entries_.push_back(Entry{std::move(key), std::move(record)});
  }

  void reindex_from(std::size_t pos) {
    for (std::size_t p = pos; p < entries_.size(); ++p) index_[entries_[p].key] = p;
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
  // Per counted-key base (key, NUL, handle, "-"): the counter the next search starts from.
  std::unordered_map<std::string, std::uint64_t> next_counter_;
};

// True for the names of paper-space layout blocks: at least 12 bytes whose first 12 are
// "*Paper_Space" in any ASCII case, ending on a character boundary.
bool is_paper_space_block_name(std::string_view name) noexcept;

}  // namespace dravelin
