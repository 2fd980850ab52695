// Object snap on a model space of 1,000,000 mixed objects: one search with every snap mode at a
// random pick (a base point given, so perpendicular and tangent points are sought too), and one
// with the default running modes (end, centre, intersection, extension), both through the
// spatial index.

#include <benchmark/benchmark.h>

#include <random>

#include "doc/kinds/all.hpp"
#include "engine/snap/snap.hpp"
#include "engine/spatial/index.hpp"
#include "mixed_drawing.hpp"

namespace {

using bench_drawing::kMixedSide;
using bench_drawing::mixed_drawing;
using ovik::doc::SpaceRef;
using ovik::geom::Vec2;

// The aperture is the benchmark's argument in drawing units: 1 is ten pixels of a view 800
// pixels high showing 80 units; 10 reaches about three objects around every pick.
void snap_bench_run(benchmark::State& state, std::uint32_t modes) {
  const double aperture = static_cast<double>(state.range(0));
  const auto& d = mixed_drawing();
  (void)ovik::engine::spatial_index_for_store(d, d.model_space);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> at(0.0, kMixedSide);
  std::size_t hits = 0;
  for (auto _ : state) {
    const Vec2 cursor{at(rng), at(rng)};
    const auto hit = ovik::engine::object_snap(d, SpaceRef::model(), cursor, aperture, modes,
                                               cursor + Vec2{3.0, 4.0}, false);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_ObjectSnapEveryMode(benchmark::State& state) { snap_bench_run(state, 0x3FFF); }
BENCHMARK(BM_ObjectSnapEveryMode)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_ObjectSnapDefaultRunningModes(benchmark::State& state) { snap_bench_run(state, 4133); }
BENCHMARK(BM_ObjectSnapDefaultRunningModes)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// One pick over crafted blocks: a block of 20,000 lines inserted 1000 × 1000 times, and a block
// of one closed polyline of 200,000 arc vertices inserted 100 × 100 times, every mode on.
const ovik::doc::Drawing& crafted_block_drawing() {
  static const ovik::doc::Drawing d = [] {
    using namespace ovik::doc;
    Drawing out = new_drawing();
    Block lines = new_block("LINES");
    for (std::uint64_t i = 0; i < 20000; ++i)
      (void)store_insert(lines.entities, entity_from_kind(make_kind(Line{{0, 0, 0}, {1, 0, 0}}), Handle{0x10000 + i}));
    out.blocks.insert(std::move(lines));
    LwPolyline huge;
    for (int i = 0; i < 200000; ++i) huge.vertices.push_back({{i * 1e-3, (i % 2) * 1e-3}, 0.3});
    huge.closed = true;
    Block heavy = new_block("HEAVY");
    (void)store_insert(heavy.entities, entity_from_kind(make_kind(std::move(huge)), Handle{0x90000}));
    out.blocks.insert(std::move(heavy));
    Insert grid;
    grid.block = "LINES";
    grid.cols = grid.rows = 1000;
    grid.colSpacing = grid.rowSpacing = 1;
    (void)add_entity(out, SpaceRef::model(), EntityCommon{}, make_kind(grid));
    Insert many;
    many.block = "HEAVY";
    many.insert = {5000, 5000, 0};
    many.cols = many.rows = 100;
    (void)add_entity(out, SpaceRef::model(), EntityCommon{}, make_kind(many));
    return out;
  }();
  return d;
}

void BM_ObjectSnapCraftedBlocks(benchmark::State& state) {
  const auto& d = crafted_block_drawing();
  const Vec2 cursor = state.range(0) == 0 ? Vec2{500, 500} : Vec2{5000, 5000};
  const double aperture = state.range(0) == 0 ? 1000.0 : 1.0;
  for (auto _ : state) {
    const auto hit = ovik::engine::object_snap(d, SpaceRef::model(), cursor, aperture, 0x3FFF, cursor + Vec2{3, 4}, false);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_ObjectSnapCraftedBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
