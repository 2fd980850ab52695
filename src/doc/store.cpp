#include "doc/store.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <random>
#include <unordered_map>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <utility>

#include "doc/entity.hpp"

namespace ovik::doc {

// ---- errors -----------------------------------------------------------------------------

std::string store_error_text(const StoreError& e) {
  struct V {
    std::string operator()(const StoreError::NoSuchLayer& x) const { return "no such layer `" + x.name + "`"; }
    std::string operator()(const StoreError::NoSuchBlock& x) const { return "no such block `" + x.name + "`"; }
    std::string operator()(const StoreError::NoSuchEntity& x) const { return "no such entity " + handle_debug(x.handle); }
    std::string operator()(const StoreError::Other& x) const { return x.message; }
  };
  return std::visit(V{}, e.kind);
}

base::Error to_error(const StoreError& e) { return base::Error{store_error_text(e)}; }

// ---- index pieces -----------------------------------------------------------------------

namespace {

std::uint64_t mix64(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

// Handles come from files, so the shard maps hash them with a key chosen per process: a file
// cannot line its handles up in one probe run.
std::uint64_t process_hash_key() {
  static const std::uint64_t key = [] {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  }();
  return key;
}

// A piece held only by this store may be changed in place. The acquire fence orders our
// writes after everything the last other holder did before it let go of the piece.
template <class T>
T& make_private(std::shared_ptr<const T>& p) {
  if (p.use_count() != 1) {
    p = std::make_shared<T>(*p);
  } else {
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return const_cast<T&>(*p);  // created non-const by this store
}

}  // namespace

// Handle -> chunk id, open-addressed with linear probing in one flat array, so a lookup touches
// one cache line. Handle 0 is never stored and marks an empty slot.
struct EntityStore::Shard {
  struct Slot {
    std::uint64_t handle = 0;
    std::uint64_t chunk = 0;
  };
  std::vector<Slot> slots;  // empty, or a power of two of at least 16
  std::size_t count = 0;
  std::uint64_t key = process_hash_key();

  std::size_t home(std::uint64_t h) const noexcept { return static_cast<std::size_t>(mix64(h ^ key)) & (slots.size() - 1); }

  const Slot* find(std::uint64_t h) const noexcept {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = home(h);; i = (i + 1) & mask) {
      if (slots[i].handle == h) return &slots[i];
      if (slots[i].handle == 0) return nullptr;
    }
  }

  void set(std::uint64_t h, std::uint64_t chunk) {
    // Grow at three quarters full: probe runs stay short.
    if (4 * (count + 1) > 3 * slots.size()) grow();
    const std::size_t mask = slots.size() - 1;
    std::size_t i = home(h);
    while (slots[i].handle != 0 && slots[i].handle != h) i = (i + 1) & mask;
    if (slots[i].handle == 0) ++count;
    slots[i] = {h, chunk};
  }

  void erase(std::uint64_t h) {
    if (slots.empty()) return;
    const std::size_t mask = slots.size() - 1;
    std::size_t hole = home(h);
    while (slots[hole].handle != h) {
      if (slots[hole].handle == 0) return;
      hole = (hole + 1) & mask;
    }
    // Shift later members of the probe run back into the hole (no tombstones).
    for (std::size_t j = (hole + 1) & mask; slots[j].handle != 0; j = (j + 1) & mask) {
      const std::size_t k = home(slots[j].handle);
      const bool stays = hole <= j ? (k > hole && k <= j) : (k > hole || k <= j);
      if (!stays) {
        slots[hole] = slots[j];
        hole = j;
      }
    }
    slots[hole] = Slot{};
    --count;
  }

  // Room for `more` entries beyond those held without growing again.
  void reserve_more(std::size_t more) {
    std::size_t size = std::max<std::size_t>(16, slots.size());
    while (4 * (count + more) > 3 * size) size *= 2;
    if (size != slots.size()) grow_to(size);
  }

  void grow() { grow_to(std::max<std::size_t>(16, slots.size() * 2)); }

  void grow_to(std::size_t size) {
    std::vector<Slot> old = std::move(slots);
    slots.assign(size, Slot{});
    count = 0;
    for (const Slot& s : old) {
      if (s.handle != 0) set(s.handle, s.chunk);
    }
  }
};

struct EntityStore::ChunkIndex {
  std::unordered_map<std::uint64_t, std::size_t> position;  // chunk id -> position in the list
};

namespace {

// Every empty store shares the empty shard and chunk index; the first change copies them like
// any shared piece.
const std::shared_ptr<const EntityStore::Shard>& empty_shard() noexcept {
  static const std::shared_ptr<const EntityStore::Shard> s = std::make_shared<EntityStore::Shard>();
  return s;
}


}  // namespace

// ---- chunk --------------------------------------------------------------------------------

namespace {

constexpr std::size_t kChunkReserve = 64;
constexpr std::size_t kMinSlots = 16;

std::size_t slot_count_for(std::size_t n) { return std::max(kMinSlots, std::bit_ceil(2 * n)); }

std::size_t slot_start(std::uint64_t h, std::size_t slots) noexcept {
  return static_cast<std::size_t>(mix64(h)) & (slots - 1);
}

}  // namespace

EntityStore::Chunk::Chunk(std::uint64_t id) : id_(id) {
  entities_.reserve(kChunkReserve);
  handles_.reserve(kChunkReserve);
  slots_.assign(kMinSlots, 0);
}

std::optional<std::size_t> EntityStore::Chunk::position_of(std::uint64_t h) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slot_start(h, slots_.size());; i = (i + 1) & mask) {
    const std::uint16_t s = slots_[i];
    if (s == 0) return std::nullopt;
    if (handles_[s - 1] == h) return static_cast<std::size_t>(s - 1);
  }
}

void EntityStore::Chunk::place_slot(std::uint64_t h, std::size_t pos) noexcept {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot_start(h, slots_.size());
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = static_cast<std::uint16_t>(pos + 1);
}

void EntityStore::Chunk::rebuild_slots() {
  slots_.assign(slot_count_for(handles_.size()), 0);
  for (std::size_t i = 0; i < handles_.size(); ++i) place_slot(handles_[i], i);
}

void EntityStore::Chunk::push_back(std::shared_ptr<const Entity> e, std::uint64_t h) {
  entities_.push_back(std::move(e));
  handles_.push_back(h);
  if (2 * handles_.size() > slots_.size()) {
    rebuild_slots();
  } else {
    place_slot(h, handles_.size() - 1);
  }
}

void EntityStore::Chunk::insert_at(std::size_t pos, std::shared_ptr<const Entity> e, std::uint64_t h) {
  entities_.insert(entities_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(e));
  handles_.insert(handles_.begin() + static_cast<std::ptrdiff_t>(pos), h);
  if (2 * handles_.size() > slots_.size()) {
    rebuild_slots();
    return;
  }
  // Entities from pos on moved one place up; so do their slots.
  const auto moved = static_cast<std::uint16_t>(pos + 1);
  for (auto& slot : slots_) slot = static_cast<std::uint16_t>(slot + (slot >= moved ? 1 : 0));
  place_slot(h, pos);
}

std::shared_ptr<const Entity> EntityStore::Chunk::erase_at(std::size_t pos) {
  // Take the slot out of its probe run by shifting later members of the run back (linear
  // probing needs no tombstones that way), then renumber the positions above it.
  const std::size_t mask = slots_.size() - 1;
  const auto target = static_cast<std::uint16_t>(pos + 1);
  std::size_t hole = slot_start(handles_[pos], slots_.size());
  while (slots_[hole] != target) hole = (hole + 1) & mask;
  for (std::size_t j = (hole + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
    const std::size_t home = slot_start(handles_[slots_[j] - 1], slots_.size());
    // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
    const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!stays) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
  for (auto& slot : slots_) slot = static_cast<std::uint16_t>(slot - (slot > target ? 1 : 0));

  auto e = std::move(entities_[pos]);
  entities_.erase(entities_.begin() + static_cast<std::ptrdiff_t>(pos));
  handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(pos));
  return e;
}

void EntityStore::Chunk::move_tail_to(std::size_t from, Chunk& tail) {
  const auto f = static_cast<std::ptrdiff_t>(from);
  tail.entities_.assign(std::make_move_iterator(entities_.begin() + f), std::make_move_iterator(entities_.end()));
  tail.handles_.assign(handles_.begin() + f, handles_.end());
  entities_.erase(entities_.begin() + f, entities_.end());
  handles_.erase(handles_.begin() + f, handles_.end());
  rebuild_slots();
  tail.rebuild_slots();
}

// ---- store internals ------------------------------------------------------------------------

EntityStore::EntityStore() noexcept { reset(); }

EntityStore::EntityStore(EntityStore&& o) noexcept
    : chunks_(std::move(o.chunks_)),
      shards_(std::move(o.shards_)),
      index_(std::move(o.index_)),
      count_(o.count_),
      next_chunk_id_(o.next_chunk_id_) {
  o.reset();
}

EntityStore& EntityStore::operator=(EntityStore&& o) noexcept {
  if (this != &o) {
    chunks_ = std::move(o.chunks_);
    shards_ = std::move(o.shards_);
    index_ = std::move(o.index_);
    count_ = o.count_;
    next_chunk_id_ = o.next_chunk_id_;
    o.reset();
  }
  return *this;
}

const std::shared_ptr<const EntityStore::ChunkIndex>& EntityStore::empty_index() noexcept {
  static const std::shared_ptr<const ChunkIndex> s = std::make_shared<ChunkIndex>();
  return s;
}

void EntityStore::reset() noexcept {
  chunks_.clear();
  shards_.fill(empty_shard());
  index_ = empty_index();
  count_ = 0;
  next_chunk_id_ = 0;
}

EntityStore::~EntityStore() = default;

std::optional<std::size_t> EntityStore::chunk_position(std::uint64_t id) const {
  const auto it = index_->position.find(id);
  if (it == index_->position.end()) return std::nullopt;
  return it->second;
}

std::optional<EntityStore::Loc> EntityStore::locate(std::uint64_t h) const {
  if (h == 0) return std::nullopt;  // marks empty slots; never stored
  const Shard::Slot* slot = shards_[store_shard_of(Handle{h})]->find(h);
  if (!slot) return std::nullopt;
  const auto ci = chunk_position(slot->chunk);
  if (!ci) return std::nullopt;
  const auto pos = chunks_[*ci]->position_of(h);
  if (!pos) return std::nullopt;
  return Loc{*ci, *pos};
}

EntityStore::Chunk& EntityStore::chunk_mut(std::size_t i) { return make_private(chunks_[i]); }

EntityStore::ChunkIndex& EntityStore::index_mut() { return make_private(index_); }

void EntityStore::shard_set(std::uint64_t h, std::optional<std::uint64_t> chunk_id) {
  Shard& shard = make_private(shards_[store_shard_of(Handle{h})]);
  if (chunk_id) {
    shard.set(h, *chunk_id);
  } else {
    shard.erase(h);
  }
}

EntityStore::Chunk& EntityStore::open_chunk_at(std::size_t i) {
  auto chunk = std::shared_ptr<Chunk>(new Chunk(next_chunk_id_++));
  Chunk& c = *chunk;
  ChunkIndex& index = index_mut();
  if (i != chunks_.size()) {
    for (auto& [id, pos] : index.position) {
      if (pos >= i) ++pos;
    }
  }
  index.position.emplace(c.id_, i);
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(i), std::move(chunk));
  return c;
}

void EntityStore::drop_chunk_at(std::size_t i) {
  ChunkIndex& index = index_mut();
  index.position.erase(chunks_[i]->id_);
  if (i + 1 != chunks_.size()) {
    for (auto& [id, pos] : index.position) {
      if (pos > i) --pos;
    }
  }
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(i));
}

void EntityStore::split_chunk(std::size_t i) {
  const std::size_t keep = chunks_[i]->size() / 2;
  Chunk& tail = open_chunk_at(i + 1);
  chunk_mut(i).move_tail_to(keep, tail);
  for (const std::uint64_t h : tail.handles_) shard_set(h, tail.id_);
}

StoreResult<void> EntityStore::check_new(const Entity& e) const {
  if (e.handle.is_null()) return std::unexpected(StoreError::other("cannot store an entity with Handle(0)"));
  if (locate(e.handle.value)) {
    return std::unexpected(StoreError::other(fmt::format("entity {} is already stored", handle_debug(e.handle))));
  }
  return {};
}

void EntityStore::append(std::shared_ptr<const Entity> e, std::uint64_t h) {
  if (chunks_.empty() || chunks_.back()->size() >= kChunkTarget) open_chunk_at(chunks_.size());
  Chunk& c = chunk_mut(chunks_.size() - 1);
  c.push_back(std::move(e), h);
  shard_set(h, c.id_);
  ++count_;
}

std::size_t EntityStore::append_all(std::vector<std::shared_ptr<const Entity>>& entities) {
  const std::size_t n = entities.size();
  // The refused ones: null, handle 0, or a handle held already or earlier in the list. Each
  // shard's part of the list is checked and entered in list order by one task, so the first of
  // two equal handles wins as it would one by one.
  std::vector<std::uint8_t> refused(n, 0);
  std::vector<std::uint64_t> handles(n, 0);
  std::array<std::vector<std::uint32_t>, kShardCount> by_shard;
  {
    // The list is sorted by shard in blocks on all cores (a counting sort that keeps the list
    // order within each shard): reading a million entities' handles on one thread costs a
    // million cache misses.
    constexpr std::size_t kBlock = 65536;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<std::array<std::uint32_t, kShardCount>> at(blocks);
    tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
      std::array<std::uint32_t, kShardCount> counts{};
      for (std::size_t i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) {
        if (!entities[i] || entities[i]->handle.is_null()) {
          refused[i] = 1;
          continue;
        }
        handles[i] = entities[i]->handle.value;
        ++counts[store_shard_of(Handle{handles[i]})];
      }
      at[b] = counts;
    });
    // Each block's first place in each shard's list.
    for (std::size_t k = 0; k < kShardCount; ++k) {
      std::uint32_t total = 0;
      for (std::size_t b = 0; b < blocks; ++b) total += std::exchange(at[b][k], total);
      by_shard[k].resize(total);
    }
    tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
      std::array<std::uint32_t, kShardCount>& next = at[b];
      for (std::size_t i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i)
        if (!refused[i]) {
          const unsigned k = store_shard_of(Handle{handles[i]});
          by_shard[k][next[k]++] = static_cast<std::uint32_t>(i);
        }
    });
  }
  std::array<Shard*, kShardCount> shards{};
  for (std::size_t k = 0; k < kShardCount; ++k)
    if (!by_shard[k].empty()) shards[k] = &make_private(shards_[k]);
  tbb::parallel_for(std::size_t{0}, kShardCount, [&](std::size_t k) {
    if (!shards[k]) return;
    Shard& shard = *shards[k];
    shard.reserve_more(by_shard[k].size());
    for (const std::uint32_t i : by_shard[k]) {
      const std::uint64_t h = handles[i];
      if (shard.find(h)) {
        refused[i] = 1;
      } else {
        shard.set(h, 0);  // its chunk is known once the chunks are filled
      }
    }
  });

  // The accepted ones fill the last chunk up to the target, then new chunks of the target size.
  std::vector<std::uint32_t> taken;
  taken.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (!refused[i]) taken.push_back(static_cast<std::uint32_t>(i));
  const std::size_t room =
      chunks_.empty() || chunks_.back()->size() >= kChunkTarget ? 0 : kChunkTarget - chunks_.back()->size();
  const std::size_t into_last = std::min(room, taken.size());
  std::vector<Chunk*> filled;
  std::vector<std::size_t> fill_from;  // the first position in `taken` of each filled chunk
  if (into_last > 0) {
    filled.push_back(&chunk_mut(chunks_.size() - 1));
    fill_from.push_back(0);
  }
  for (std::size_t at = into_last; at < taken.size(); at += kChunkTarget) {
    filled.push_back(&open_chunk_at(chunks_.size()));
    fill_from.push_back(at);
  }
  // The filled chunk each accepted entity went to, by list position, for the shard entries.
  std::vector<std::uint32_t> chunk_of(n, 0);
  tbb::parallel_for(std::size_t{0}, filled.size(), [&](std::size_t c) {
    Chunk& chunk = *filled[c];
    const std::size_t from = fill_from[c];
    const std::size_t to = c + 1 < filled.size() ? fill_from[c + 1] : taken.size();
    chunk.entities_.reserve(chunk.entities_.size() + (to - from));
    chunk.handles_.reserve(chunk.handles_.size() + (to - from));
    for (std::size_t t = from; t < to; ++t) {
      const std::uint32_t i = taken[t];
      chunk.handles_.push_back(handles[i]);
      chunk.entities_.push_back(std::move(entities[i]));
      chunk_of[i] = static_cast<std::uint32_t>(c);
    }
    chunk.rebuild_slots();
  });
  tbb::parallel_for(std::size_t{0}, kShardCount, [&](std::size_t k) {
    if (!shards[k]) return;
    for (const std::uint32_t i : by_shard[k])
      if (!refused[i]) shards[k]->set(handles[i], filled[chunk_of[i]]->id_);
  });
  count_ += taken.size();
  entities.clear();
  return n - taken.size();
}

void EntityStore::prepend(std::shared_ptr<const Entity> e, std::uint64_t h) {
  if (chunks_.empty() || chunks_.front()->size() >= kChunkTarget) open_chunk_at(0);
  Chunk& c = chunk_mut(0);
  c.insert_at(0, std::move(e), h);
  shard_set(h, c.id_);
  ++count_;
}

Entity& EntityStore::entity_mut(Loc at) { return make_private(chunk_mut(at.chunk).entities_[at.pos]); }

void EntityStore::put(Loc at, std::shared_ptr<const Entity> e) { chunk_mut(at.chunk).entities_[at.pos] = std::move(e); }

std::shared_ptr<const Entity> EntityStore::take(Loc at) {
  Chunk& c = chunk_mut(at.chunk);
  const std::uint64_t h = c.handles_[at.pos];
  auto e = c.erase_at(at.pos);
  if (c.size() == 0) drop_chunk_at(at.chunk);
  shard_set(h, std::nullopt);
  if (count_ > 0) --count_;
  return e;
}

void EntityStore::insert_at(Loc at, std::shared_ptr<const Entity> e, std::uint64_t h) {
  Chunk& c = chunk_mut(at.chunk);
  c.insert_at(at.pos, std::move(e), h);
  shard_set(h, c.id_);
  ++count_;
  if (c.size() > kChunkSplitAbove) split_chunk(at.chunk);
}

// ---- operations -----------------------------------------------------------------------------

std::shared_ptr<const Entity> store_get(const EntityStore& s, Handle h) {
  const auto loc = s.locate(h.value);
  if (!loc) return nullptr;
  return s.chunks_[loc->chunk]->entities()[loc->pos];
}

const Entity* store_find(const EntityStore& s, Handle h) {
  const auto loc = s.locate(h.value);
  if (!loc) return nullptr;
  return s.chunks_[loc->chunk]->entities()[loc->pos].get();
}

bool store_contains(const EntityStore& s, Handle h) { return s.locate(h.value).has_value(); }

std::optional<std::uint64_t> store_chunk_id(const EntityStore& s, Handle h) {
  const auto loc = s.locate(h.value);
  if (!loc) return std::nullopt;
  return s.chunks_[loc->chunk]->id();
}

Entity* store_get_mut(EntityStore& s, Handle h) {
  const auto loc = s.locate(h.value);
  if (!loc) return nullptr;
  return &s.entity_mut(*loc);
}

StoreResult<void> store_insert(EntityStore& s, Entity e) {
  if (auto ok = s.check_new(e); !ok) return ok;
  const std::uint64_t h = e.handle.value;
  s.append(std::make_shared<Entity>(std::move(e)), h);
  return {};
}

StoreResult<void> store_insert_shared(EntityStore& s, std::shared_ptr<const Entity> e) {
  if (!e) return std::unexpected(StoreError::other("cannot store an entity with Handle(0)"));
  if (auto ok = s.check_new(*e); !ok) return ok;
  const std::uint64_t h = e->handle.value;
  s.append(std::move(e), h);
  return {};
}

std::size_t store_append_all(EntityStore& s, std::vector<std::shared_ptr<const Entity>>& entities) {
  // Below this, threads do not pay.
  constexpr std::size_t kAllAtOnceFrom = 16384;
  std::size_t refused = 0;
  if (entities.size() >= kAllAtOnceFrom && entities.size() < UINT32_MAX && tbb::this_task_arena::max_concurrency() > 1) {
    refused = s.append_all(entities);
  } else {
    for (auto& e : entities)
      if (!store_insert_shared(s, std::move(e))) ++refused;
  }
  entities.clear();
  return refused;
}

StoreResult<void> store_insert_front(EntityStore& s, Entity e) {
  if (auto ok = s.check_new(e); !ok) return ok;
  const std::uint64_t h = e.handle.value;
  s.prepend(std::make_shared<Entity>(std::move(e)), h);
  return {};
}

StoreResult<void> store_replace(EntityStore& s, Entity e) {
  const auto loc = s.locate(e.handle.value);
  if (!loc) return std::unexpected(StoreError::no_such_entity(e.handle));
  s.put(*loc, std::make_shared<Entity>(std::move(e)));
  return {};
}

std::shared_ptr<const Entity> store_remove(EntityStore& s, Handle h) {
  const auto loc = s.locate(h.value);
  if (!loc) return nullptr;
  return s.take(*loc);
}

bool move_entity_to_end(EntityStore& s, Handle h) {
  auto e = store_remove(s, h);
  if (!e) return false;
  // The stored reference moves as it is: the entity keeps its handle and is not copied.
  s.append(std::move(e), h.value);
  return true;
}

bool move_entity_to_front(EntityStore& s, Handle h) {
  auto e = store_remove(s, h);
  if (!e) return false;
  s.prepend(std::move(e), h.value);
  return true;
}

bool move_entity_relative(EntityStore& s, Handle h, Handle anchor, bool after) {
  if (h == anchor || !store_contains(s, anchor)) return false;
  auto e = store_remove(s, h);
  if (!e) return false;
  // The removal may have emptied and dropped a chunk, so find the anchor again.
  auto at = *s.locate(anchor.value);
  if (after) ++at.pos;
  s.insert_at(at, std::move(e), h.value);
  return true;
}

std::optional<StoreNeighbours> store_neighbours(const EntityStore& s, Handle h) {
  const auto loc = s.locate(h.value);
  if (!loc) return std::nullopt;
  StoreNeighbours n;
  const auto& c = *s.chunks_[loc->chunk];
  if (loc->pos > 0) {
    n.before = c.handle_at(loc->pos - 1);
  } else if (loc->chunk > 0) {
    const auto& prev = *s.chunks_[loc->chunk - 1];
    n.before = prev.handle_at(prev.size() - 1);
  }
  if (loc->pos + 1 < c.size()) {
    n.after = c.handle_at(loc->pos + 1);
  } else if (loc->chunk + 1 < s.chunks_.size()) {
    n.after = s.chunks_[loc->chunk + 1]->handle_at(0);
  }
  return n;
}

std::vector<ChunkRun> store_chunk_runs(const EntityStore& s) {
  constexpr std::size_t kRunsFrom = 32768;
  constexpr std::size_t kChunksARun = 16;
  const ChunkRun all(s.chunks());
  if (s.size() < kRunsFrom || tbb::this_task_arena::max_concurrency() <= 1) return {all};
  std::vector<ChunkRun> runs;
  for (std::size_t at = 0; at < all.size(); at += kChunksARun) runs.push_back(all.subspan(at, std::min(kChunksARun, all.size() - at)));
  return runs;
}

void for_each_chunk_run(std::span<const ChunkRun> runs, const std::function<void(std::size_t, ChunkRun)>& f) {
  if (runs.size() == 1) return f(0, runs[0]);
  tbb::parallel_for(std::size_t{0}, runs.size(), [&](std::size_t i) { f(i, runs[i]); });
}

std::vector<const Entity*> store_entities_of_kinds(const EntityStore& s, std::initializer_list<KindIndex> kinds) {
  static_assert(kKindCount <= 64, "a kind set is one 64-bit mask");
  std::uint64_t wanted = 0;
  for (const KindIndex k : kinds) wanted |= std::uint64_t{1} << static_cast<unsigned>(k);
  const std::vector<ChunkRun> runs = store_chunk_runs(s);
  std::vector<std::vector<const Entity*>> found(runs.size());
  for_each_chunk_run(runs, [&](std::size_t i, ChunkRun run) {
    for (const auto& chunk : run)
      for (const auto& e : chunk->entities())
        if ((wanted >> static_cast<unsigned>(e->kind.index())) & 1) found[i].push_back(e.get());
  });
  if (found.size() == 1) return std::move(found[0]);
  std::vector<const Entity*> out;
  for (const auto& part : found) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::array<std::uint64_t, kKindCount> store_kind_counts(const EntityStore& s) {
  const std::vector<ChunkRun> runs = store_chunk_runs(s);
  std::vector<std::array<std::uint64_t, kKindCount>> counted(runs.size());
  for_each_chunk_run(runs, [&](std::size_t i, ChunkRun run) {
    for (const auto& chunk : run)
      for (const auto& e : chunk->entities()) ++counted[i][static_cast<std::size_t>(e->kind.index())];
  });
  std::array<std::uint64_t, kKindCount> out{};
  for (const auto& part : counted)
    for (std::size_t k = 0; k < out.size(); ++k) out[k] += part[k];
  return out;
}

std::vector<Handle> collect_store_handles(const EntityStore& s) {
  std::vector<Handle> out;
  out.reserve(s.size());
  for (const auto& c : s.chunks()) {
    for (std::size_t i = 0; i < c->size(); ++i) out.push_back(c->handle_at(i));
  }
  return out;
}

bool store_shares_chunks(const EntityStore& a, const EntityStore& b) {
  return a.count_ == b.count_ && a.chunks_ == b.chunks_;
}

}  // namespace ovik::doc
