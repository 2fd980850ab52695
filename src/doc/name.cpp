#include "doc/name.hpp"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace ovik::doc {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The texts, split over shards by hash so that threads making different new names rarely wait
// for each other. Set nodes never move, so a text's address is its identity for good.
class InternTable {
 public:
  const std::string* intern(std::string_view s, std::size_t hash) {
    Shard& shard = shards_[hash % kShards];
    const std::lock_guard lock(shard.mutex);
    auto it = shard.texts.find(s);
    if (it == shard.texts.end()) {
      it = shard.texts.emplace(s).first;
      count_.fetch_add(1, std::memory_order_relaxed);
    }
    return &*it;
  }
  std::size_t count() const noexcept { return count_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_set<std::string, TextHash, std::equal_to<>> texts;
  };
  std::array<Shard, kShards> shards_;
  std::atomic<std::size_t> count_{0};
};

// Never destroyed: names held by other static objects stay valid through program exit.
InternTable& table() {
  static InternTable* const t = new InternTable;
  return *t;
}

const std::string* intern(std::string_view s) { return table().intern(s, TextHash{}(s)); }

const std::string* empty_text() {
  static const std::string* const p = intern({});
  return p;
}
const std::string* zero_text() {
  static const std::string* const p = intern("0");
  return p;
}
const std::string* by_layer_text() {
  static const std::string* const p = intern("ByLayer");
  return p;
}

// Each thread remembers the names it made last, one per slot by hash, so that the common case
// (the same few layers over and over, on all reading threads at once) takes no lock.
constexpr std::size_t kCacheSlots = 64;
thread_local std::array<const std::string*, kCacheSlots> t_recent{};

}  // namespace

Name::Name() noexcept : text_(empty_text()) {}

Name::Name(std::string_view text) {
  if (text.empty()) {
    text_ = empty_text();
    return;
  }
  if (text == "0") {
    text_ = zero_text();
    return;
  }
  if (text == "ByLayer") {
    text_ = by_layer_text();
    return;
  }
  const std::size_t hash = TextHash{}(text);
  const std::string*& recent = t_recent[hash % kCacheSlots];
  if (recent != nullptr && *recent == text) {
    text_ = recent;
    return;
  }
  text_ = table().intern(text, hash);
  recent = text_;
}

std::ostream& operator<<(std::ostream& os, const Name& n) { return os << n.str(); }

std::size_t interned_name_count() { return table().count(); }

}  // namespace ovik::doc
