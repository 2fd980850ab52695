#pragma once
// Case-insensitive name lookup in the drawing's named tables (layers, line types, text styles,
// dimension styles, layouts) and its block map.
//
// Names match ignoring ASCII case only (A-Z fold; every other byte, UTF-8 included, must be
// equal); of several records that differ only in case the first in table order is found. A small
// or seldom searched table is scanned; a table of 128 records or more builds, at its 257th
// case-insensitive lookup, an index of lower-case names that serves every later lookup. Any
// access for change drops the index and restarts the count. A copy of a table shares its built
// index and starts counting from 0.
//
// Lookups may run on several threads at once over shared, read-only tables: the count is atomic
// and the index is built once (a lookup that needs it while another builds it waits).

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovik::doc {

// Byte order after folding A-Z to a-z on both sides; a prefix sorts first.
std::strong_ordering cmp_names_ignore_case(std::string_view a, std::string_view b) noexcept;
// Equal length and equal bytes after folding A-Z.
bool names_equal_ignore_case(std::string_view a, std::string_view b) noexcept;

// A copy with A-Z lowered.
std::string lower_name(std::string_view name);

struct NameFoldLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return cmp_names_ignore_case(a, b) < 0; }
};

// Tables below this size are always scanned.
inline constexpr std::size_t kNameIndexMinRecords = 128;
// Case-insensitive lookups a large table answers by scanning before it builds its index.
inline constexpr std::uint32_t kNameIndexScanLookups = 256;

namespace detail {

// A lazily built index from lower-case name to V, shared between copies once built.
template <class V>
class NameIndexCell {
 public:
  using Map = std::map<std::string, V, NameFoldLess>;

  NameIndexCell() : state_(std::make_shared<State>()) {}
  // A copy shares the index when it is built and starts its count at 0.
  NameIndexCell(const NameIndexCell& o) : state_(o.built() ? o.state_ : std::make_shared<State>()) {}
  NameIndexCell& operator=(const NameIndexCell& o) {
    if (this != &o) {
      state_ = o.built() ? o.state_ : std::make_shared<State>();
      count_.store(0, std::memory_order_relaxed);
    }
    return *this;
  }
  NameIndexCell(NameIndexCell&& o) noexcept : NameIndexCell(static_cast<const NameIndexCell&>(o)) {}
  NameIndexCell& operator=(NameIndexCell&& o) noexcept { return *this = static_cast<const NameIndexCell&>(o); }

  bool built() const noexcept { return state_->built.load(std::memory_order_acquire); }
  std::uint32_t lookup_count() const noexcept { return count_.load(std::memory_order_relaxed); }

  // Drops the index (copies that share it keep theirs) and resets the count.
  void reset() {
    if (built()) state_ = std::make_shared<State>();
    count_.store(0, std::memory_order_relaxed);
  }

  // The built index, or null when a lookup of a table of `size` records should scan.
  // `build` makes the map; it runs at most once per index.
  template <class Build>
  const Map* index_for_lookup(std::size_t size, Build&& build) const {
    if (built()) return &state_->map;
    if (size < kNameIndexMinRecords) return nullptr;
    if (count_.fetch_add(1, std::memory_order_relaxed) < kNameIndexScanLookups) return nullptr;
    State& s = *state_;
    std::call_once(s.once, [&] {
      s.map = build();
      s.built.store(true, std::memory_order_release);
    });
    return &s.map;
  }

 private:
  struct State {
    std::once_flag once;
    std::atomic<bool> built{false};
    Map map;
  };
  std::shared_ptr<State> state_;
  mutable std::atomic<std::uint32_t> count_{0};
};

}  // namespace detail

// The lower-case index of a list of names: the first position of each name wins.
std::map<std::string, std::size_t, NameFoldLess> build_table_name_index(const std::vector<std::string_view>& names);

// A drawing table: records with a `name`, in table order.
template <class T>
class NamedTable {
 public:
  NamedTable() = default;
  explicit NamedTable(std::vector<T> records) : records_(std::move(records)) {}

  const std::vector<T>& records() const noexcept { return records_; }
  std::size_t size() const noexcept { return records_.size(); }
  bool empty() const noexcept { return records_.empty(); }
  auto begin() const noexcept { return records_.begin(); }
  auto end() const noexcept { return records_.end(); }
  const T& operator[](std::size_t i) const { return records_.at(i); }

  // The records for changing: drops the name index and resets the lookup count.
  std::vector<T>& records_mut() {
    index_.reset();
    return records_;
  }
  void push_back(T record) { records_mut().push_back(std::move(record)); }

  // Position of the first record whose name equals `name` ignoring ASCII case.
  std::optional<std::size_t> find_index(std::string_view name) const {
    const auto* index = index_.index_for_lookup(records_.size(), [&] {
      std::vector<std::string_view> names;
      names.reserve(records_.size());
      for (const auto& r : records_) names.push_back(r.name);
      return build_table_name_index(names);
    });
    if (index) {
      auto it = index->find(name);
      if (it == index->end() || it->second >= records_.size()) return std::nullopt;
      return it->second;
    }
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (names_equal_ignore_case(records_[i].name, name)) return i;
    return std::nullopt;
  }

  const T* find(std::string_view name) const {
    auto i = find_index(name);
    return i ? &records_[*i] : nullptr;
  }

  bool index_built() const noexcept { return index_.built(); }
  std::uint32_t lookup_count() const noexcept { return index_.lookup_count(); }

  friend bool operator==(const NamedTable& a, const NamedTable& b) { return a.records_ == b.records_; }

 private:
  std::vector<T> records_;
  detail::NameIndexCell<std::size_t> index_;
};

// The block definitions: name (exact bytes) -> shared block, ordered by name, with its own
// lower-case index from a lower-case name to the exact name. Block must have a `name`.
// Copies of the map share it (and its blocks) until one of them changes, so a drawing with
// thousands of blocks copies nothing of them for an undo snapshot.
template <class Block>
class BlockMap {
 public:
  using Map = std::map<std::string, std::shared_ptr<const Block>, std::less<>>;

  // Blocks are shared by reference count between copies of the map and changed only through
  // `block_mut`, which copies a shared block first.
  const Map& map() const noexcept { return map_ ? *map_ : empty_map(); }
  std::size_t size() const noexcept { return map().size(); }
  bool empty() const noexcept { return map().empty(); }
  auto begin() const noexcept { return map().begin(); }
  auto end() const noexcept { return map().end(); }

  // Inserts under the block's name, replacing a block of exactly that name.
  void insert(Block block) {
    std::string name = block.name;
    index_.reset();
    map_mut().insert_or_assign(std::move(name), std::make_shared<Block>(std::move(block)));
  }
  // The block of exactly this name for changing, copied first when shared; null when absent.
  // Its name must not be changed through it (the map is keyed by it).
  Block* block_mut(std::string_view name) {
    if (map().find(name) == map().end()) return nullptr;
    index_.reset();
    auto it = map_mut().find(name);
    if (it->second.use_count() != 1) it->second = std::make_shared<Block>(*it->second);
    return const_cast<Block*>(it->second.get());  // every block is created non-const by a map
  }
  // Takes the block of exactly this name out; null when absent.
  std::shared_ptr<const Block> erase(std::string_view name) {
    if (map().find(name) == map().end()) return nullptr;
    index_.reset();
    Map& m = map_mut();
    auto it = m.find(name);
    std::shared_ptr<const Block> out = std::move(it->second);
    m.erase(it);
    return out;
  }

  // The block named exactly `name`; else the first in byte order whose name equals it ignoring
  // ASCII case; else null. An exact hit never touches the lookup count.
  const Block* find(std::string_view name) const {
    const Map& m = map();
    if (auto it = m.find(name); it != m.end()) return it->second.get();
    const auto* index = index_.index_for_lookup(m.size(), [&] {
      typename detail::NameIndexCell<std::string>::Map out;
      for (const auto& entry : m) out.emplace(lower_name(entry.first), entry.first);  // the first in byte order stays
      return out;
    });
    if (index) {
      auto it = index->find(name);
      if (it == index->end()) return nullptr;
      auto hit = m.find(it->second);
      return hit == m.end() ? nullptr : hit->second.get();
    }
    for (const auto& entry : m)
      if (names_equal_ignore_case(entry.first, name)) return entry.second.get();
    return nullptr;
  }

  bool index_built() const noexcept { return index_.built(); }
  std::uint32_t lookup_count() const noexcept { return index_.lookup_count(); }

  // Whether two maps still share their entries (a copy not changed since).
  bool shares_entries_with(const BlockMap& o) const noexcept { return map_ == o.map_; }

 private:
  static const Map& empty_map() noexcept {
    static const Map m;
    return m;
  }
  // The map for changing: created when absent, copied first when shared with another copy.
  Map& map_mut() {
    if (!map_) {
      map_ = std::make_shared<Map>();
    } else if (map_.use_count() != 1) {
      map_ = std::make_shared<Map>(*map_);
    }
    return const_cast<Map&>(*map_);  // every map is created non-const here
  }

  std::shared_ptr<const Map> map_;
  detail::NameIndexCell<std::string> index_;
};

}  // namespace ovik::doc
