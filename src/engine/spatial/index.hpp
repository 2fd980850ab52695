#pragma once
// The spatial index of a space: an R*-tree over the selection extents of the entities of one
// entity store, answering which entities may touch a rectangle. Spaces of 256 entities or more
// are indexed; smaller ones are scanned by the callers.
//
// An index is immutable once built and shared by reference count. Indexes are cached
// process-wide (the 4 most recently used) and kept current without invalidation: an edited
// store has a new chunk object where it was edited (chunks held by an index stay shared, so the
// store copies a chunk before writing it), and the drawing settings boxes depend on are compared
// with those the index was built under. The boxes of every unchanged chunk are reused, and when
// at least half of the chunks are reused the tree is patched (the boxes of dropped chunks
// removed, those of new chunks inserted) instead of being bulk-loaded again.
//
// Entities are named by positions: the number of entities in the chunks before an entity's
// chunk plus its index in the chunk (saturating at 2^32 − 1), so ascending positions are store
// order.
//
// Safe across threads: the cache is behind one lock, held only while the cache list is
// searched or changed, never while boxes are computed or a tree is built.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/dimstyle.hpp"
#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// Stores of at least this many entities are indexed.
inline constexpr std::size_t kSpatialIndexMinEntities = 256;
// Indexes kept in the process-wide cache.
inline constexpr std::size_t kSpatialIndexCacheSize = 4;

// The boxes of one store chunk, computed once per chunk object and shared by every index that
// holds that chunk.
struct ChunkBoxes {
  // The chunk the boxes were computed from: its identity, kept alive with its entities.
  std::shared_ptr<const doc::EntityStore::Chunk> chunk;
  // Per entity, in chunk order: its selection extents (the empty box when it has none).
  std::vector<geom::Box2> boxes;
  // In-chunk indexes of the rays and construction lines, ascending.
  std::vector<std::uint32_t> unbounded;
  // In-chunk indexes of boxes that are not empty but reach to infinity, ascending: they are
  // kept out of the tree and tested one by one, the way a scan tests them.
  std::vector<std::uint32_t> infinite;
  // From a process-wide 64-bit counter: never repeats, so a tree item always names its chunk.
  std::uint64_t chunk_id = 0;

  std::size_t size() const noexcept { return boxes.size(); }
};

// Which boxes the tree holds: those neither empty nor reaching to infinity. A box with a NaN is
// empty (its comparisons fail), so it never enters the tree, just as a scan never selects by it;
// a box reaching to infinity stays beside the tree and is tested the way a scan tests it.
bool box_enters_spatial_tree(const geom::Box2& box) noexcept;

// The drawing state boxes depend on without any chunk changing.
struct IndexSettings {
  // The block map, by name, holding the very block definitions (compared by identity).
  std::vector<std::pair<std::string, std::shared_ptr<const doc::Block>>> blocks;
  double dimscale = 1.0;
  std::vector<doc::DimStyle> dim_styles;
  double annotation_scale = 1.0;
  bool annotations_all_visible = true;
  // The layers that are off or frozen, in table order.
  std::vector<std::string> hidden_layers;
};

IndexSettings index_settings_of(const doc::Drawing& d);

// (annotation scale, annotations all visible): drawing units over paper units of the current
// annotation scale (CANNOSCALE in the drawing's scale list, "1:1" when unset; 1.0 when unusable),
// and false only when ANNOALLVISIBLE reads as the integer 0.
std::pair<double, bool> annotation_display_state(const doc::Drawing& d);

// DIMSCALE as a real; 1.0 when missing, unreadable or not finite.
double index_dimscale(const doc::Drawing& d);

// The R*-tree; defined where it is built.
struct SpatialTree;

class SpatialIndex {
 public:
  struct ChunkEntry {
    std::uint32_t base = 0;  // position of the chunk's first entity
    std::shared_ptr<const ChunkBoxes> boxes;
  };
  // How the index came about.
  struct BuildStats {
    std::size_t computed_chunks = 0;  // chunk boxes computed for this index
    std::size_t reused_chunks = 0;    // taken over from the index it was built from
    bool patched = false;             // the tree was patched, not bulk-loaded
  };

  SpatialIndex();
  ~SpatialIndex();
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  std::size_t entity_count() const noexcept { return entity_count_; }
  const IndexSettings& settings() const noexcept { return settings_; }
  std::span<const ChunkEntry> chunks() const noexcept { return chunks_; }
  std::span<const std::uint32_t> unbounded_positions() const noexcept { return unbounded_; }
  // The number of boxes in the tree.
  std::size_t tree_size() const noexcept;
  const BuildStats& build_stats() const noexcept { return stats_; }

 private:
  friend std::shared_ptr<const SpatialIndex> spatial_index_for_store(const doc::Drawing&, const doc::EntityStore&);
  friend std::optional<std::vector<std::uint32_t>> spatial_query_rect(const SpatialIndex&, const geom::Box2&, bool);
  friend struct SpatialIndexBuilder;

  std::size_t entity_count_ = 0;
  IndexSettings settings_;
  std::vector<ChunkEntry> chunks_;
  std::unique_ptr<SpatialTree> tree_;
  std::unordered_map<std::uint64_t, std::uint32_t> base_of_chunk_;
  std::vector<std::uint32_t> unbounded_;
  // Positions of the boxes that reach to infinity.
  std::vector<std::uint32_t> unbounded_boxes_;
  BuildStats stats_;
};

// The index of the space's store: none for a layout that no layout bears (names compared
// exactly) and for a store of fewer than 256 entities.
std::shared_ptr<const SpatialIndex> spatial_index_for_space(const doc::Drawing& d, const doc::SpaceRef& space);
// The index of the store under the drawing's current settings, from the cache or newly built.
// Never fails.
std::shared_ptr<const SpatialIndex> spatial_index_for_store(const doc::Drawing& d, const doc::EntityStore& store);
// Whether the index was built under the drawing's current settings.
bool index_settings_match(const SpatialIndex& index, const doc::Drawing& d);

// The ascending, de-duplicated positions of the entities whose boxes meet the rectangle
// (touching counts; the rectangle is widened by a tiny relative margin), with the rays and
// construction lines when `include_unbounded`. An empty (or NaN) rectangle gives only those;
// a rectangle with an infinite corner gives none: the caller scans instead.
std::optional<std::vector<std::uint32_t>> spatial_query_rect(const SpatialIndex& index, const geom::Box2& rect,
                                                             bool include_unbounded);

struct SpatialEntry {
  const doc::Entity* entity = nullptr;  // valid while the index is held
  geom::Box2 box;                       // its stored selection extents
};
// None when the position lies beyond its chunk.
std::optional<SpatialEntry> spatial_entry_at(const SpatialIndex& index, std::uint32_t position);
// The stored box, or the empty box.
geom::Box2 spatial_box_at(const SpatialIndex& index, std::uint32_t position);

}  // namespace ovik::engine
