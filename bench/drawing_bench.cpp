// A drawing of a million lines in model space: adding them one by one as commands do, finding
// each by handle, and copying the drawing (an undo snapshot) and then editing 1% of it.
//
// Counters: ns per entity, live heap bytes per entity (what the drawing holds once built) and
// the growth of the process's peak resident size per entity.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstddef>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"

namespace {

using namespace ovik::doc;

constexpr std::size_t kLines = 1'000'000;
constexpr std::size_t kEditEvery = 100;  // 1%

std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

std::size_t peak_rss_bytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<std::size_t>(u.ru_maxrss) * 1024;
}

Handle add_line(Drawing& d, std::size_t i) {
  const double x = static_cast<double>(i % 1000);
  const double y = static_cast<double>(i / 1000);
  auto h = add_entity(d, SpaceRef::model(), entity_common_default(), make_kind(Line{{x, y, 0}, {x + 0.5, y + 0.5, 0}}));
  return h.value_or(Handle{});
}

struct Built {
  Drawing drawing = new_imperial_drawing();
  std::vector<Handle> handles;
};

const Built& built() {
  static const Built b = [] {
    Built out;
    out.handles.reserve(kLines);
    for (std::size_t i = 0; i < kLines; ++i) out.handles.push_back(add_line(out.drawing, i));
    return out;
  }();
  return b;
}

// Seconds per entity, shown by the benchmark library with an SI prefix (e.g. "180n").
void per_entity(benchmark::State& state, double bytes_before, double rss_before) {
  state.counters["s_per_entity"] =
      benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["heap_bytes_per_entity"] = (static_cast<double>(heap_in_use()) - bytes_before) / kLines;
  state.counters["peak_rss_growth_per_entity"] = (static_cast<double>(peak_rss_bytes()) - rss_before) / kLines;
}

void BM_AddLinesToModelSpace(benchmark::State& state) {
  const double heap0 = static_cast<double>(heap_in_use());
  const double rss0 = static_cast<double>(peak_rss_bytes());
  double heap_built = 0;
  for (auto _ : state) {
    Drawing d = new_imperial_drawing();
    for (std::size_t i = 0; i < kLines; ++i) benchmark::DoNotOptimize(add_line(d, i));
    state.PauseTiming();
    heap_built = static_cast<double>(heap_in_use()) - heap0;
    d = Drawing{};
    state.ResumeTiming();
  }
  per_entity(state, 0, rss0);
  state.counters["heap_bytes_per_entity"] = heap_built / kLines;
}
BENCHMARK(BM_AddLinesToModelSpace)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindEachByHandle(benchmark::State& state) {
  const Built& b = built();
  const double heap0 = static_cast<double>(heap_in_use());
  const double rss0 = static_cast<double>(peak_rss_bytes());
  for (auto _ : state) {
    for (Handle h : b.handles) benchmark::DoNotOptimize(find_entity(b.drawing, h));
  }
  per_entity(state, heap0, rss0);  // lookups allocate nothing: both memory counters stay 0
}
BENCHMARK(BM_FindEachByHandle)->Unit(benchmark::kMillisecond)->Iterations(5);

// Copy the drawing and change one line in a hundred through the copy: the copy shares every
// chunk until an edit makes one chunk (and the edited entity) its own.
void BM_CopyAndEditOnePercent(benchmark::State& state) {
  const Built& b = built();
  const double rss0 = static_cast<double>(peak_rss_bytes());
  double heap_copy = 0;
  for (auto _ : state) {
    const double heap0 = static_cast<double>(heap_in_use());
    Drawing copy = b.drawing;
    EntityStore& store = *space_store_mut(copy, SpaceRef::model());
    for (std::size_t i = 0; i < kLines; i += kEditEvery) {
      Entity* e = store_get_mut(store, b.handles[i]);
      kind_if<Line>(e->kind)->b.x += 1.0;
    }
    state.PauseTiming();
    heap_copy = static_cast<double>(heap_in_use()) - heap0;
    copy = Drawing{};
    state.ResumeTiming();
  }
  per_entity(state, 0, rss0);
  state.counters["heap_bytes_per_entity"] = heap_copy / kLines;
  state.counters["heap_bytes_per_edit"] = heap_copy / (kLines / kEditEvery);
}
BENCHMARK(BM_CopyAndEditOnePercent)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
