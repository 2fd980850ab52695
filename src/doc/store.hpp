#pragma once
// EntityStore: the entities of one space (model space, a layout, a block definition), keyed by
// handle and kept in a stable store order (the order a space's entities are visited and drawn).
//
// Copies are cheap: a store holds its entities in shared chunks of entity references, and its
// handle index in 64 shared shards. Copying a store shares every chunk and shard; a change
// first makes private only the chunk (and shard) it touches, and `store_get_mut` also copies the
// one entity it hands out when another store still holds it. Earlier copies (undo snapshots, a
// drawing being saved) keep seeing the old entities.
//
// Lookup by handle is constant time: the handle's shard maps it to the id of its chunk, the
// store maps chunk ids to chunk positions, and each chunk keeps a small hash table from handle
// to position.
//
// Handle 0 names nothing and is never stored; handles are unique within a store. An insert of
// a handle already held is refused: replacing a stored entity is always the explicit
// `store_replace`.
//
// A store is changed by one thread at a time; shared pieces may be read from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"

namespace ovik::doc {

// ---- errors -----------------------------------------------------------------------------

// The error of the operations that put entities into a drawing's spaces and find them there.
struct StoreError {
  struct NoSuchLayer {
    std::string name;
    friend bool operator==(const NoSuchLayer&, const NoSuchLayer&) = default;
  };
  struct NoSuchBlock {
    std::string name;
    friend bool operator==(const NoSuchBlock&, const NoSuchBlock&) = default;
  };
  struct NoSuchEntity {
    Handle handle;
    friend bool operator==(const NoSuchEntity&, const NoSuchEntity&) = default;
  };
  // A finished message.
  struct Other {
    std::string message;
    friend bool operator==(const Other&, const Other&) = default;
  };

  std::variant<NoSuchLayer, NoSuchBlock, NoSuchEntity, Other> kind;

  static StoreError no_such_layer(std::string name) { return {NoSuchLayer{std::move(name)}}; }
  static StoreError no_such_block(std::string name) { return {NoSuchBlock{std::move(name)}}; }
  static StoreError no_such_entity(Handle h) { return {NoSuchEntity{h}}; }
  static StoreError other(std::string message) { return {Other{std::move(message)}}; }

  friend bool operator==(const StoreError&, const StoreError&) = default;
};

template <class T>
using StoreResult = std::expected<T, StoreError>;

// "no such layer `L`", "no such block `B`", "no such entity Handle(4096)", or the message.
std::string store_error_text(const StoreError& e);
// The same text as a plain error value, for callers that report `base::Result`.
base::Error to_error(const StoreError& e);

// ---- the store ----------------------------------------------------------------------------

// The shard (0 to 63) of a handle's index entry: the top 6 bits of the wrapping product.
constexpr unsigned store_shard_of(Handle h) noexcept {
  return static_cast<unsigned>((h.value * 0x9E3779B97F4A7C15ull) >> 58);
}

// The handles around one entity in store order.
struct StoreNeighbours {
  std::optional<Handle> before;
  std::optional<Handle> after;
  friend bool operator==(const StoreNeighbours&, const StoreNeighbours&) = default;
};

class EntityStore {
 public:
  static constexpr std::size_t kShardCount = 64;
  // Appends open a new chunk once the last one holds this many entities.
  static constexpr std::size_t kChunkTarget = 1024;
  // Inserting next to an anchor splits a chunk that grows past this many entities.
  static constexpr std::size_t kChunkSplitAbove = 2048;

  // One run of the store order: shared, reference-counted, never changed while shared.
  class Chunk {
   public:
    // The chunk's identity within its store; never reused by that store.
    std::uint64_t id() const noexcept { return id_; }
    std::size_t size() const noexcept { return entities_.size(); }
    std::span<const std::shared_ptr<const Entity>> entities() const noexcept { return entities_; }
    Handle handle_at(std::size_t i) const noexcept { return Handle{handles_[i]}; }

   private:
    friend class EntityStore;
    explicit Chunk(std::uint64_t id);

    std::optional<std::size_t> position_of(std::uint64_t h) const noexcept;
    void push_back(std::shared_ptr<const Entity> e, std::uint64_t h);
    void insert_at(std::size_t pos, std::shared_ptr<const Entity> e, std::uint64_t h);
    std::shared_ptr<const Entity> erase_at(std::size_t pos);
    // Moves the entities from `from` on into `tail` (empty), keeping their order.
    void move_tail_to(std::size_t from, Chunk& tail);
    void rebuild_slots();
    void place_slot(std::uint64_t h, std::size_t pos) noexcept;

    std::uint64_t id_ = 0;
    std::vector<std::shared_ptr<const Entity>> entities_;
    std::vector<std::uint64_t> handles_;  // the entities' handles, position by position
    // Open-addressed table from handle to position + 1 (0 = empty); its size is a power of two
    // of at least twice the entity count.
    std::vector<std::uint16_t> slots_;
  };

  // A handle-to-chunk-id map for 1/64 of the handles; defined with the store.
  struct Shard;

  // An empty store: no chunks, 64 empty shards, chunk ids from 0. Allocates nothing.
  EntityStore() noexcept;
  EntityStore(const EntityStore&) = default;  // shares every chunk and shard
  EntityStore& operator=(const EntityStore&) = default;
  // A moved-from store is empty and usable.
  EntityStore(EntityStore&& o) noexcept;
  EntityStore& operator=(EntityStore&& o) noexcept;
  ~EntityStore();

  // Iteration in store order: the chunks in order, each chunk's entities in order. Iterators
  // are invalidated by any change of the store.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entity;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entity*;
    using reference = const Entity&;

    const_iterator() = default;
    reference operator*() const noexcept { return *shared(); }
    pointer operator->() const noexcept { return &**this; }
    // The shared reference of the current entity.
    const std::shared_ptr<const Entity>& shared() const noexcept { return (*chunks_)[chunk_]->entities()[pos_]; }
    const_iterator& operator++() noexcept {
      if (++pos_ == (*chunks_)[chunk_]->size()) {
        ++chunk_;
        pos_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) noexcept {
      auto t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.chunk_ == b.chunk_ && a.pos_ == b.pos_;
    }

   private:
    friend class EntityStore;
    const_iterator(const std::vector<std::shared_ptr<const Chunk>>* c, std::size_t chunk, std::size_t pos)
        : chunks_(c), chunk_(chunk), pos_(pos) {}
    const std::vector<std::shared_ptr<const Chunk>>* chunks_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t pos_ = 0;
  };

  const_iterator begin() const noexcept { return {&chunks_, 0, 0}; }
  const_iterator end() const noexcept { return {&chunks_, chunks_.size(), 0}; }
  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }

  // The chunks in store order; comparing the shared references of two stores shows which
  // chunks they still share.
  const std::vector<std::shared_ptr<const Chunk>>& chunks() const noexcept { return chunks_; }
  // The 64 shards of the handle index, likewise comparable between stores.
  const std::array<std::shared_ptr<const Shard>, kShardCount>& shards() const noexcept { return shards_; }

 private:
  struct ChunkIndex;
  struct Loc {
    std::size_t chunk;
    std::size_t pos;
  };

  std::optional<Loc> locate(std::uint64_t h) const;
  std::optional<std::size_t> chunk_position(std::uint64_t id) const;
  Chunk& chunk_mut(std::size_t i);
  void shard_set(std::uint64_t h, std::optional<std::uint64_t> chunk_id);
  ChunkIndex& index_mut();
  static const std::shared_ptr<const ChunkIndex>& empty_index() noexcept;
  void reset() noexcept;
  // Puts a new chunk at position i of the chunk list and indexes it.
  Chunk& open_chunk_at(std::size_t i);
  void drop_chunk_at(std::size_t i);
  void split_chunk(std::size_t i);
  StoreResult<void> check_new(const Entity& e) const;
  void append(std::shared_ptr<const Entity> e, std::uint64_t h);
  std::size_t append_all(std::vector<std::shared_ptr<const Entity>>& entities);
  void prepend(std::shared_ptr<const Entity> e, std::uint64_t h);
  Entity& entity_mut(Loc at);
  void put(Loc at, std::shared_ptr<const Entity> e);
  std::shared_ptr<const Entity> take(Loc at);
  void insert_at(Loc at, std::shared_ptr<const Entity> e, std::uint64_t h);

  std::vector<std::shared_ptr<const Chunk>> chunks_;
  std::array<std::shared_ptr<const Shard>, kShardCount> shards_;
  std::shared_ptr<const ChunkIndex> index_;  // chunk id -> position in chunks_
  std::size_t count_ = 0;
  std::uint64_t next_chunk_id_ = 0;

  friend std::shared_ptr<const Entity> store_get(const EntityStore&, Handle);
  friend const Entity* store_find(const EntityStore&, Handle);
  friend bool store_contains(const EntityStore&, Handle);
  friend std::optional<std::uint64_t> store_chunk_id(const EntityStore&, Handle);
  friend Entity* store_get_mut(EntityStore&, Handle);
  friend StoreResult<void> store_insert(EntityStore&, Entity);
  friend StoreResult<void> store_insert_shared(EntityStore&, std::shared_ptr<const Entity>);
  friend StoreResult<void> store_insert_front(EntityStore&, Entity);
  friend std::size_t store_append_all(EntityStore&, std::vector<std::shared_ptr<const Entity>>&);
  friend StoreResult<void> store_replace(EntityStore&, Entity);
  friend std::shared_ptr<const Entity> store_remove(EntityStore&, Handle);
  friend bool move_entity_to_end(EntityStore&, Handle);
  friend bool move_entity_to_front(EntityStore&, Handle);
  friend bool move_entity_relative(EntityStore&, Handle, Handle, bool);
  friend std::optional<StoreNeighbours> store_neighbours(const EntityStore&, Handle);
  friend bool store_shares_chunks(const EntityStore&, const EntityStore&);
};

inline std::size_t store_len(const EntityStore& s) noexcept { return s.size(); }

// The entity with this handle, or null. The reference stays valid after the store changes.
std::shared_ptr<const Entity> store_get(const EntityStore& s, Handle h);
// The same without taking a reference; the pointer is valid until the store next changes.
const Entity* store_find(const EntityStore& s, Handle h);
bool store_contains(const EntityStore& s, Handle h);
// The id of the chunk holding the handle, or none.
std::optional<std::uint64_t> store_chunk_id(const EntityStore& s, Handle h);

// The entity with this handle for changing, or null when the store does not hold it. Its chunk
// and then the entity itself are copied first when another store still shares them. The
// pointer is valid until the store next changes. The entity's handle must not be changed
// through it (remove it and insert it again under the new handle).
Entity* store_get_mut(EntityStore& s, Handle h);

// Appends the entity at the end of store order. Fails, dropping nothing from the store, when
// the entity's handle is 0 or already held.
StoreResult<void> store_insert(EntityStore& s, Entity e);
// The same for an entity already held by a shared reference (a reader's), which the store then
// shares instead of copying; a null reference is refused like handle 0.
StoreResult<void> store_insert_shared(EntityStore& s, std::shared_ptr<const Entity> e);
// Appends the entities at the end of store order as `store_insert_shared` would one after the
// other, on all cores for a long list: an entity that is null, has handle 0, or whose handle is
// already held (by the store or by an earlier entity of the list) is refused. Returns how many
// were refused. The list is left empty.
std::size_t store_append_all(EntityStore& s, std::vector<std::shared_ptr<const Entity>>& entities);
// The same, putting the entity first in store order.
StoreResult<void> store_insert_front(EntityStore& s, Entity e);
// Puts the entity in the place of the stored one with the same handle; `NoSuchEntity` (the
// entity dropped) when that handle is not held.
StoreResult<void> store_replace(EntityStore& s, Entity e);
// Takes the entity out; null when the handle is not held.
std::shared_ptr<const Entity> store_remove(EntityStore& s, Handle h);

// Store-order moves; false (nothing changes) when the handle is not held.
bool move_entity_to_end(EntityStore& s, Handle h);
bool move_entity_to_front(EntityStore& s, Handle h);
// Places the entity right before (after = false) or right after (after = true) the anchor.
// False, nothing changing, when the handle equals the anchor or either is not held.
bool move_entity_relative(EntityStore& s, Handle h, Handle anchor, bool after);

// None when the handle is not held.
std::optional<StoreNeighbours> store_neighbours(const EntityStore& s, Handle h);
// Every handle in store order.
std::vector<Handle> collect_store_handles(const EntityStore& s);
// A run of a store's chunks, in store order.
using ChunkRun = std::span<const std::shared_ptr<const EntityStore::Chunk>>;
// The store's chunks cut into runs for work on all cores, in store order: runs of 16 chunks for a
// store of 32,768 entities or more when there is more than one thread, else one run of them all.
std::vector<ChunkRun> store_chunk_runs(const EntityStore& s);
// Calls f(i, runs[i]) for every run, on all cores when there are several.
void for_each_chunk_run(std::span<const ChunkRun> runs, const std::function<void(std::size_t, ChunkRun)>& f);
// The entities of the given kinds, in store order, valid until the store next changes; a large
// store is searched on all cores.
std::vector<const Entity*> store_entities_of_kinds(const EntityStore& s, std::initializer_list<KindIndex> kinds);
// How many entities of each kind the store holds, by kind index; a large store is counted on
// all cores.
std::array<std::uint64_t, kKindCount> store_kind_counts(const EntityStore& s);
// True while both stores have the same count and the very same chunks at every position: a
// cheap test that a copy has not diverged.
bool store_shares_chunks(const EntityStore& a, const EntityStore& b);

}  // namespace ovik::doc
