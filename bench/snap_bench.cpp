// Object snap on a model space of 1,000,000 mixed objects: one search with every snap mode at a
// random pick (a base point given, so perpendicular and tangent points are sought too), and one
// with the default running modes (end, centre, intersection, extension), both through the
// spatial index.

#include <benchmark/benchmark.h>

#include <random>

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

}  // namespace
