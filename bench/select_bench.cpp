// Selection on a model space of 1,000,000 mixed objects: building the spatial index, patching it
// after one object is edited, a window selection and a pick through the index, and the same
// window by a full scan for comparison.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "engine/select/area.hpp"
#include "engine/select/selectable.hpp"
#include "engine/spatial/index.hpp"
#include "mixed_drawing.hpp"

namespace {

using ovik::doc::Drawing;
using ovik::doc::SpaceRef;
using ovik::geom::Box2;
using ovik::geom::Vec2;

using bench_drawing::kMixedSide;
using bench_drawing::mixed_drawing;

// A window of 100 × 100 units in the middle: about 25 objects lie inside, about 50 meet it.
const Box2 kSelectBenchWindow = Box2::of({10000, 10000}, {10100, 10100});

void BM_SpatialIndexBuild(benchmark::State& state) {
  Drawing& d = mixed_drawing();
  double dimscale = 1.0;
  for (auto _ : state) {
    // A new DIMSCALE makes every cached index stale: all boxes are computed and the tree loaded.
    dimscale += 1.0;
    ovik::doc::set_header_var(d.header, "DIMSCALE", dimscale);
    auto index = ovik::engine::spatial_index_for_store(d, d.model_space);
    benchmark::DoNotOptimize(index);
  }
  ovik::doc::set_header_var(d.header, "DIMSCALE", 1.0);
}
BENCHMARK(BM_SpatialIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpatialIndexPatchAfterOneEdit(benchmark::State& state) {
  Drawing& d = mixed_drawing();
  const auto handles = ovik::doc::collect_store_handles(d.model_space);
  (void)ovik::engine::spatial_index_for_store(d, d.model_space);
  std::size_t n = 0;
  bool patched = true;
  for (auto _ : state) {
    state.PauseTiming();
    // Moving one object copies its chunk (the index holds the old one).
    auto* e = ovik::doc::store_get_mut(d.model_space, handles[(n++ * 7919) % handles.size()]);
    if (auto* line = ovik::doc::kind_if<ovik::doc::Line>(e->kind)) line->a.x += 1.0;
    state.ResumeTiming();
    auto index = ovik::engine::spatial_index_for_store(d, d.model_space);
    patched = patched && index->build_stats().patched;
    benchmark::DoNotOptimize(index);
  }
  if (!patched) state.SkipWithError("the index was rebuilt instead of patched");
}
BENCHMARK(BM_SpatialIndexPatchAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WindowSelectIndexed(benchmark::State& state) {
  const Drawing& d = mixed_drawing();
  (void)ovik::engine::spatial_index_for_store(d, d.model_space);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto hs = ovik::engine::select_in_rect_all_layers(d, SpaceRef::model(), kSelectBenchWindow, false);
    found = hs.size();
    benchmark::DoNotOptimize(hs.data());
  }
  state.counters["selected"] = static_cast<double>(found);
}
BENCHMARK(BM_WindowSelectIndexed)->Unit(benchmark::kMicrosecond);

void BM_CrossingSelectIndexed(benchmark::State& state) {
  const Drawing& d = mixed_drawing();
  (void)ovik::engine::spatial_index_for_store(d, d.model_space);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto hs = ovik::engine::select_in_rect_all_layers(d, SpaceRef::model(), kSelectBenchWindow, true);
    found = hs.size();
    benchmark::DoNotOptimize(hs.data());
  }
  state.counters["selected"] = static_cast<double>(found);
}
BENCHMARK(BM_CrossingSelectIndexed)->Unit(benchmark::kMicrosecond);

// The same window as a scan of every object, the way a space without an index is searched.
void BM_WindowSelectFullScan(benchmark::State& state) {
  const Drawing& d = mixed_drawing();
  const double tolerance = ovik::engine::area_tolerance(kSelectBenchWindow);
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<ovik::doc::Handle> hs;
    for (const ovik::doc::Entity& e : d.model_space) {
      if (!ovik::engine::is_selectable(d, e, {})) continue;
      if (ovik::engine::rect_selects_object(d, {&e, std::nullopt}, kSelectBenchWindow, false, tolerance))
        hs.push_back(e.handle);
    }
    found = hs.size();
    benchmark::DoNotOptimize(hs.data());
  }
  state.counters["selected"] = static_cast<double>(found);
}
BENCHMARK(BM_WindowSelectFullScan)->Unit(benchmark::kMillisecond);

void BM_PickIndexed(benchmark::State& state) {
  const Drawing& d = mixed_drawing();
  (void)ovik::engine::spatial_index_for_store(d, d.model_space);
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> at(0.0, kMixedSide);
  std::size_t hits = 0;
  for (auto _ : state) {
    const auto h = ovik::engine::pick_at_point_all_layers(d, SpaceRef::model(), at(rng), at(rng), 2.0);
    hits += h.has_value();
    benchmark::DoNotOptimize(h);
  }
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PickIndexed)->Unit(benchmark::kMicrosecond);

}  // namespace
