// The extents of a model space that holds 100,000 references to 50 blocks of 20 entities each
// (lines, arcs, circles, widened polylines, texts, a nested reference) and 100,000 single-line
// texts: the computation behind zoom to extents, the saved header extents and plotting without
// a window. Each block but the first holds a reference to the one before it, so a reference
// enters sixteen levels of blocks. The counter `runs` is the number of chunk runs measured in
// parallel, each with its own cache of block contents.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "doc/drawing.hpp"
#include "doc/extents.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"

namespace extents_bench {

using namespace ovik;

doc::Entity block_entity(std::uint64_t block, std::uint64_t k) {
  const double a = double(k) * 0.3;
  const doc::Vec3 p{std::cos(a) * double(k), std::sin(a) * double(k), 0};
  switch (k % 5) {
    case 0: return doc::entity_from_kind(doc::make_kind(doc::Line{{0, 0, 0}, p}));
    case 1: return doc::entity_from_kind(doc::make_kind(doc::Arc{p, 1.5, 0.2, 2.5}));
    case 2: return doc::entity_from_kind(doc::make_kind(doc::Circle{p, 0.75}));
    case 3: {
      doc::LwPolyline pl;
      pl.vertices = {{{p.x, p.y}, 0.4, 0.1, 0.3}, {{p.x + 2, p.y}, 0, 0.3, 0.1}, {{p.x + 2, p.y + 1}, 0, 0, 0}};
      return doc::entity_from_kind(doc::make_kind(std::move(pl)));
    }
    default: {
      if (k == 19 && block > 0) {
        doc::Insert r;
        r.block = "B" + std::to_string(block - 1);
        r.insert = p;
        r.scale = {0.5, 0.5, 1};
        return doc::entity_from_kind(doc::make_kind(std::move(r)));
      }
      doc::Text t;
      t.insert = p;
      t.height = 0.5;
      t.widthFactor = 1;
      t.value = "Label " + std::to_string(k);
      return doc::entity_from_kind(doc::make_kind(std::move(t)));
    }
  }
}

doc::Drawing make_drawing() {
  doc::Drawing d = doc::new_drawing();
  std::uint64_t handle = 0x100;
  for (std::uint64_t b = 0; b < 50; ++b) {
    doc::Block blk = doc::new_block("B" + std::to_string(b));
    for (std::uint64_t k = 0; k < 20; ++k) {
      doc::Entity e = block_entity(b, k);
      e.handle = doc::Handle{handle++};
      (void)doc::store_insert(blk.entities, std::move(e));
    }
    d.blocks.insert(std::move(blk));
  }
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> pos(0, 10000), turn(0, 6.28), size(0.5, 2);
  for (std::uint64_t i = 0; i < 100'000; ++i) {
    doc::Insert r;
    r.block = "B" + std::to_string(i % 50);
    r.insert = {pos(rng), pos(rng), 0};
    const double s = size(rng);
    r.scale = {s, s, 1};
    r.rotation = turn(rng);
    doc::Entity e = doc::entity_from_kind(doc::make_kind(std::move(r)), doc::Handle{handle++});
    (void)doc::store_insert(d.model_space, std::move(e));

    doc::Text t;
    t.insert = {pos(rng), pos(rng), 0};
    t.height = size(rng);
    t.widthFactor = 1;
    t.rotation = turn(rng);
    t.value = "Text " + std::to_string(i);
    (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(std::move(t)), doc::Handle{handle++}));
  }
  return d;
}

const doc::Drawing& drawing() {
  static const doc::Drawing d = make_drawing();
  return d;
}

void BM_SpaceExtents100kReferences100kTexts(benchmark::State& state) {
  const doc::Drawing& d = drawing();
  geom::Box2 box;
  for (auto _ : state) {
    box = doc::space_extents(d, doc::SpaceRef::model());
    benchmark::DoNotOptimize(box);
  }
  state.counters["width"] = box.max.x - box.min.x;
  const std::vector<doc::ChunkRun> runs = doc::store_chunk_runs(d.model_space);
  state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_SpaceExtents100kReferences100kTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace extents_bench
