#include "engine/spatial/index.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <list>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include <sys/mman.h>

// Boost 1.74's geometry headers include a header of its own that it has deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include "base/log.hpp"
#include "base/strings.hpp"
#include "doc/header.hpp"
#include "engine/select/extents.hpp"
#include "engine/select/selectable.hpp"
#include "doc/extents.hpp"

namespace ovik::engine {

// The tree's types and the helpers of this file (a named namespace, as the tree holder below
// uses them).
namespace spatial_impl {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BgPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BgBox = bg::model::box<BgPoint>;
using geom::Box2;

constexpr std::uint32_t kMaxPosition = std::numeric_limits<std::uint32_t>::max();
constexpr double kLargestFinite = std::numeric_limits<double>::max();

// One tree item: an entity's box, its chunk's id and its index in the chunk.
struct IndexedBox {
  BgBox box;
  std::uint64_t chunk_id = 0;
  std::uint32_t index = 0;
};

struct IndexedBoxIndexable {
  using result_type = const BgBox&;
  result_type operator()(const IndexedBox& v) const noexcept { return v.box; }
};

// Removal removes the item equal in box, chunk id and index.
struct IndexedBoxEqual {
  bool operator()(const IndexedBox& a, const IndexedBox& b) const noexcept {
    return a.chunk_id == b.chunk_id && a.index == b.index && a.box.min_corner().get<0>() == b.box.min_corner().get<0>() &&
           a.box.min_corner().get<1>() == b.box.min_corner().get<1>() &&
           a.box.max_corner().get<0>() == b.box.max_corner().get<0>() &&
           a.box.max_corner().get<1>() == b.box.max_corner().get<1>();
  }
};

// Tree nodes come from large blocks owned by the tree, asked to be backed by huge pages:
// building or copying a tree of a million boxes then costs a few hundred page faults instead of
// tens of thousands. Freed nodes are not reused: a tree is never changed once published, and
// patching a copy frees only the few nodes of the chunks it replaces. The blocks of a tree that
// goes are kept for the next one (up to 128 MB), so an index patched after every edit does not
// fault its pages in again each time.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena() {
    for (void* b : blocks_) give_back(b);
    for (void* b : large_) std::free(b);
  }

  void* allocate(std::size_t bytes, std::size_t align) {
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    if (!next_ || pad + bytes > left_) {
      if (bytes + align > kBlockBytes) {
        void* big = std::aligned_alloc(kHugePage, (bytes + align + kHugePage - 1) / kHugePage * kHugePage);
        if (!big) throw std::bad_alloc();
        large_.push_back(big);
        return big;
      }
      void* block = take_block();
      blocks_.push_back(block);
      next_ = static_cast<char*>(block);
      left_ = kBlockBytes;
      pad = 0;
    }
    char* p = next_ + pad;
    next_ += pad + bytes;
    left_ -= pad + bytes;
    return p;
  }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
  static constexpr std::size_t kKeptBlocks = 32;

  // Never destroyed: trees held by the index cache go back to the pool while statics are
  // destroyed at exit.
  static std::mutex& pool_lock() {
    static auto* m = new std::mutex;
    return *m;
  }
  static std::vector<void*>& pool() {
    static auto* blocks = new std::vector<void*>;
    return *blocks;
  }
  static void* take_block() {
    {
      std::lock_guard lock(pool_lock());
      if (!pool().empty()) {
        void* b = pool().back();
        pool().pop_back();
        return b;
      }
    }
    void* block = std::aligned_alloc(kHugePage, kBlockBytes);
    if (!block) throw std::bad_alloc();
    ::madvise(block, kBlockBytes, MADV_HUGEPAGE);  // only a hint
    return block;
  }
  static void give_back(void* block) {
    {
      std::lock_guard lock(pool_lock());
      if (pool().size() < kKeptBlocks) {
        pool().push_back(block);
        return;
      }
    }
    std::free(block);
  }

  std::vector<void*> blocks_;
  std::vector<void*> large_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

template <class T>
class ArenaAllocator {
 public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other = ArenaAllocator<U>;
  };

  ArenaAllocator() : arena_(std::make_shared<NodeArena>()) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& o) noexcept : arena_(o.arena_) {}

  T* allocate(std::size_t n) { return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, std::size_t) noexcept {}

  template <class U>
  bool operator==(const ArenaAllocator<U>& o) const noexcept {
    return arena_ == o.arena_;
  }

 private:
  template <class U>
  friend class ArenaAllocator;
  std::shared_ptr<NodeArena> arena_;
};

using RStarTree =
    bgi::rtree<IndexedBox, bgi::rstar<16>, IndexedBoxIndexable, IndexedBoxEqual, ArenaAllocator<IndexedBox>>;

std::atomic<std::uint64_t> g_next_chunk_id{1};

// The process-wide cache, least recently used first.
std::mutex g_index_cache_lock;
std::list<std::shared_ptr<const SpatialIndex>>& index_cache() {
  static std::list<std::shared_ptr<const SpatialIndex>> cache;
  return cache;
}

bool box_is_finite(const Box2& b) noexcept { return b.min.is_finite() && b.max.is_finite(); }

bool goes_into_tree(const Box2& b) noexcept { return box_enters_spatial_tree(b); }
// Boxes kept beside the tree: not empty, but reaching to infinity.
bool reaches_infinity(const Box2& b) noexcept { return !box_is_empty(b) && !box_is_finite(b); }

IndexedBox tree_item(const Box2& b, std::uint64_t chunk_id, std::uint32_t index) {
  return IndexedBox{BgBox(BgPoint(b.min.x, b.min.y), BgPoint(b.max.x, b.max.y)), chunk_id, index};
}

std::uint32_t saturating_position(std::uint64_t v) noexcept {
  return v > kMaxPosition ? kMaxPosition : static_cast<std::uint32_t>(v);
}

std::uint32_t in_chunk_index(std::size_t i) noexcept { return saturating_position(i); }

std::shared_ptr<const ChunkBoxes> compute_chunk_boxes(const doc::Drawing& d,
                                                      const std::shared_ptr<const doc::EntityStore::Chunk>& chunk) {
  auto out = std::make_shared<ChunkBoxes>();
  out->chunk = chunk;
  out->chunk_id = g_next_chunk_id.fetch_add(1, std::memory_order_relaxed);
  const auto entities = chunk->entities();
  out->boxes.reserve(entities.size());
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const doc::Entity& e = *entities[i];
    const auto kind = doc::kind_index(e.kind);
    if (kind == doc::KindIndex::Ray || kind == doc::KindIndex::XLine) out->unbounded.push_back(in_chunk_index(i));
    out->boxes.push_back(selection_extents(d, e, displayed_extents(d, e)));
    if (reaches_infinity(out->boxes.back())) out->infinite.push_back(in_chunk_index(i));
  }
  return out;
}

void append_tree_items(const ChunkBoxes& cb, std::vector<IndexedBox>& out) {
  for (std::size_t i = 0; i < cb.boxes.size(); ++i)
    if (goes_into_tree(cb.boxes[i])) out.push_back(tree_item(cb.boxes[i], cb.chunk_id, in_chunk_index(i)));
}

bool blocks_match(const IndexSettings& s, const doc::Drawing& d) {
  if (s.blocks.size() != d.blocks.size()) return false;
  std::size_t i = 0;
  for (const auto& [name, block] : d.blocks) {
    if (s.blocks[i].first != name || s.blocks[i].second != block) return false;
    ++i;
  }
  return true;
}

bool dim_styles_match(const IndexSettings& s, const doc::Drawing& d) {
  const auto& styles = d.dim_styles.records();
  if (s.dim_styles.size() != styles.size()) return false;
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (!(s.dim_styles[i] == styles[i])) return false;
  return true;
}

bool same_bits(double a, double b) noexcept { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool cache_hit(const SpatialIndex& index, const doc::EntityStore& store, const doc::Drawing& d) {
  const auto& chunks = store.chunks();
  if (index.entity_count() != store.size() || index.chunks().size() != chunks.size()) return false;
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (index.chunks()[i].boxes->chunk != chunks[i]) return false;
  return index_settings_match(index, d);
}

}  // namespace spatial_impl

struct SpatialTree {
  spatial_impl::RStarTree tree;
};

bool box_enters_spatial_tree(const geom::Box2& box) noexcept {
  return !box_is_empty(box) && box.min.is_finite() && box.max.is_finite();
}

SpatialIndex::SpatialIndex() = default;
SpatialIndex::~SpatialIndex() = default;

std::size_t SpatialIndex::tree_size() const noexcept { return tree_ ? tree_->tree.size() : 0; }

double index_dimscale(const doc::Drawing& d) { return doc::header_real(d.header, "DIMSCALE", 1.0); }

std::pair<double, bool> annotation_display_state(const doc::Drawing& d) {
  return {doc::current_anno_factor(d), doc::annotations_all_visible(d)};
}

IndexSettings index_settings_of(const doc::Drawing& d) {
  using namespace spatial_impl;
  IndexSettings s;
  s.blocks.reserve(d.blocks.size());
  for (const auto& [name, block] : d.blocks) s.blocks.emplace_back(name, block);
  s.dimscale = index_dimscale(d);
  s.dim_styles = d.dim_styles.records();
  std::tie(s.annotation_scale, s.annotations_all_visible) = annotation_display_state(d);
  s.hidden_layers = hidden_layer_names(d.layers);
  return s;
}

bool index_settings_match(const SpatialIndex& index, const doc::Drawing& d) {
  using namespace spatial_impl;
  const IndexSettings& s = index.settings();
  if (!blocks_match(s, d)) return false;
  if (!same_bits(s.dimscale, index_dimscale(d))) return false;
  if (!dim_styles_match(s, d)) return false;
  const auto [scale, all_visible] = annotation_display_state(d);
  if (!same_bits(s.annotation_scale, scale) || s.annotations_all_visible != all_visible) return false;
  return hidden_layers_unchanged(s.hidden_layers, d.layers);
}

// Builds an index from the boxes of the store's chunks, reusing those of a base index.
struct SpatialIndexBuilder {
  static std::shared_ptr<const SpatialIndex> build(const doc::Drawing& d, const doc::EntityStore& store,
                                                   const std::shared_ptr<const SpatialIndex>& base) {
  using namespace spatial_impl;
    auto index = std::make_shared<SpatialIndex>();
    std::unordered_map<const doc::EntityStore::Chunk*, const std::shared_ptr<const ChunkBoxes>*> reusable;
    if (base && index_settings_match(*base, d))
      for (const auto& entry : base->chunks_) reusable.emplace(entry.boxes->chunk.get(), &entry.boxes);

    // Walk the chunks, reusing or computing their boxes.
    std::unordered_set<std::uint64_t> reused_ids;
    std::vector<const ChunkBoxes*> computed;
    std::uint64_t running = 0;
    const auto& chunks = store.chunks();
    index->chunks_.reserve(chunks.size());
    for (const auto& chunk : chunks) {
      std::shared_ptr<const ChunkBoxes> cb;
      if (auto it = reusable.find(chunk.get()); it != reusable.end() && (*it->second)->size() == chunk->size()) {
        cb = *it->second;
        reused_ids.insert(cb->chunk_id);
      } else {
        cb = compute_chunk_boxes(d, chunk);
        computed.push_back(cb.get());
      }
      index->chunks_.push_back({saturating_position(running), std::move(cb)});
      running = std::min<std::uint64_t>(running + chunk->size(), kMaxPosition);
    }
    index->stats_.computed_chunks = computed.size();
    index->stats_.reused_chunks = reused_ids.size();

    // Patch the base's tree when at least half of the chunks were reused, else bulk-load.
    const std::size_t chunk_count = std::max<std::size_t>(chunks.size(), 1);
    if (!reusable.empty() && 2 * reused_ids.size() >= chunk_count) {
      try {
        index->tree_ = patched_tree(*base, reused_ids, computed);
        index->stats_.patched = true;
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception& err) {
        log::warn("ovik_engine::spatial", "patching the spatial index failed ({}); rebuilding its tree", err.what());
        index->tree_.reset();
      }
    }
    if (!index->tree_) {
      std::size_t count = 0;
      for (const auto& entry : index->chunks_) count += entry.boxes->size();
      std::vector<IndexedBox> items;
      items.reserve(count);
      for (const auto& entry : index->chunks_) append_tree_items(*entry.boxes, items);
      index->tree_ = std::make_unique<SpatialTree>(SpatialTree{RStarTree(items.begin(), items.end())});
    }

    for (const auto& entry : index->chunks_) {
      index->base_of_chunk_.emplace(entry.boxes->chunk_id, entry.base);
      for (std::uint32_t i : entry.boxes->unbounded)
        index->unbounded_.push_back(saturating_position(std::uint64_t{entry.base} + i));
      for (std::uint32_t i : entry.boxes->infinite)
        index->unbounded_boxes_.push_back(saturating_position(std::uint64_t{entry.base} + i));
    }
    index->entity_count_ = store.size();
    index->settings_ = index_settings_of(d);
    return index;
  }

  // A copy of the base's tree without the boxes of its dropped chunks and with those of the new
  // ones. Throws when the tree fails, or does not hold a box it should.
  static std::unique_ptr<SpatialTree> patched_tree(const SpatialIndex& base,
                                                   const std::unordered_set<std::uint64_t>& reused_ids,
                                                   const std::vector<const ChunkBoxes*>& computed) {
  using namespace spatial_impl;
    // The copy gets an arena of its own.
    auto tree = std::make_unique<SpatialTree>(SpatialTree{RStarTree(base.tree_->tree, ArenaAllocator<IndexedBox>())});
    for (const auto& entry : base.chunks_) {
      if (reused_ids.contains(entry.boxes->chunk_id)) continue;
      const ChunkBoxes& cb = *entry.boxes;
      for (std::size_t i = 0; i < cb.boxes.size(); ++i) {
        if (!goes_into_tree(cb.boxes[i])) continue;
        if (tree->tree.remove(tree_item(cb.boxes[i], cb.chunk_id, in_chunk_index(i))) != 1)
          throw std::runtime_error("a box of a dropped chunk is not in the tree");
      }
    }
    for (const ChunkBoxes* cb : computed)
      for (std::size_t i = 0; i < cb->boxes.size(); ++i)
        if (goes_into_tree(cb->boxes[i])) tree->tree.insert(tree_item(cb->boxes[i], cb->chunk_id, in_chunk_index(i)));
    return tree;
  }
};

std::shared_ptr<const SpatialIndex> spatial_index_for_store(const doc::Drawing& d, const doc::EntityStore& store) {
  using namespace spatial_impl;
  std::shared_ptr<const SpatialIndex> base;
  {
    std::lock_guard lock(g_index_cache_lock);
    auto& cache = index_cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (!cache_hit(**it, store, d)) continue;
      auto hit = *it;
      cache.splice(cache.end(), cache, it);
      return hit;
    }
    if (!cache.empty()) base = cache.back();
  }
  auto index = SpatialIndexBuilder::build(d, store, base);
  {
    std::lock_guard lock(g_index_cache_lock);
    auto& cache = index_cache();
    while (cache.size() >= kSpatialIndexCacheSize) cache.pop_front();
    cache.push_back(index);
  }
  return index;
}

std::shared_ptr<const SpatialIndex> spatial_index_for_space(const doc::Drawing& d, const doc::SpaceRef& space) {
  const doc::EntityStore* store = doc::space_store(d, space);
  if (!store || store->size() < kSpatialIndexMinEntities) return nullptr;
  return spatial_index_for_store(d, *store);
}

std::optional<std::vector<std::uint32_t>> spatial_query_rect(const SpatialIndex& index, const geom::Box2& rect,
                                                             bool include_unbounded) {
  using namespace spatial_impl;
  const double x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
  std::vector<std::uint32_t> out;
  if (!(x0 <= x1 && y0 <= y1)) {
    if (include_unbounded) out.assign(index.unbounded_.begin(), index.unbounded_.end());
    return out;
  }
  if (!box_is_finite(rect)) return std::nullopt;

  auto span = [](double a, double b) {
    const double s = b - a;
    return std::isinf(s) ? kLargestFinite : s;
  };
  const double g = (std::fabs(x0) + std::fabs(y0) + std::fabs(x1) + std::fabs(y1)) * 1e-12 +
                   (span(x0, x1) + span(y0, y1)) * 1e-9 + 1e-300;
  const Box2 q{{x0 - g, y0 - g}, {x1 + g, y1 + g}};

  const RStarTree& tree = index.tree_->tree;
  if (!tree.empty()) {
    const BgBox query(BgPoint(q.min.x, q.min.y), BgPoint(q.max.x, q.max.y));
    const BgBox all = tree.bounds();
    if (bg::intersects(all, query)) {
      tree.query(bgi::intersects(query), boost::make_function_output_iterator([&](const IndexedBox& v) {
                   const auto it = index.base_of_chunk_.find(v.chunk_id);
                   if (it != index.base_of_chunk_.end())
                     out.push_back(saturating_position(std::uint64_t{it->second} + v.index));
                 }));
    }
  }
  for (std::uint32_t pos : index.unbounded_boxes_)
    if (boxes_meet(spatial_box_at(index, pos), q)) out.push_back(pos);
  if (include_unbounded) out.insert(out.end(), index.unbounded_.begin(), index.unbounded_.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace spatial_impl {

// The chunk entry holding a position and the position's index in it.
std::optional<std::pair<const SpatialIndex::ChunkEntry*, std::size_t>> locate_position(const SpatialIndex& index,
                                                                                      std::uint32_t position) {
  const auto chunks = index.chunks();
  auto it = std::upper_bound(chunks.begin(), chunks.end(), position,
                             [](std::uint32_t p, const SpatialIndex::ChunkEntry& e) { return p < e.base; });
  if (it == chunks.begin()) return std::nullopt;
  --it;
  const std::size_t i = position - it->base;
  if (i >= it->boxes->size()) return std::nullopt;
  return std::pair{&*it, i};
}

}  // namespace spatial_impl

std::optional<SpatialEntry> spatial_entry_at(const SpatialIndex& index, std::uint32_t position) {
  using namespace spatial_impl;
  const auto at = locate_position(index, position);
  if (!at) return std::nullopt;
  const ChunkBoxes& cb = *at->first->boxes;
  return SpatialEntry{cb.chunk->entities()[at->second].get(), cb.boxes[at->second]};
}

geom::Box2 spatial_box_at(const SpatialIndex& index, std::uint32_t position) {
  using namespace spatial_impl;
  const auto at = locate_position(index, position);
  return at ? at->first->boxes->boxes[at->second] : Box2::empty();
}

}  // namespace ovik::engine
