// Entity store at a million lines: filling, finding by handle, and copying then editing 1%.
//
// Memory counters come from /proc/self/status: `bytes_per_entity` is the largest growth of the
// resident set over one iteration, divided by the entity count (the first iteration of a fresh
// process, before freed memory is reused, so run one benchmark at a time for it with
// --benchmark_filter); `peak_rss_MiB` is the process's high-water mark.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"
#include "proc_status.hpp"

namespace {

using namespace ovik::doc;

constexpr std::uint64_t kCount = 1'000'000;
constexpr std::uint64_t kFirst = 0x100;

using bench::status_kib;

Entity bench_line(std::uint64_t h) {
  const double x = static_cast<double>(h);
  return entity_from_kind(make_kind(Line{{x, 0, 0}, {x + 10, 5, 0}}), Handle{h});
}

void fill(EntityStore& s) {
  for (std::uint64_t i = 0; i < kCount; ++i) {
    if (!store_insert(s, bench_line(kFirst + i))) std::abort();
  }
}

const EntityStore& shared_store() {
  static const EntityStore s = [] {
    EntityStore t;
    fill(t);
    return t;
  }();
  return s;
}

void set_peak(benchmark::State& st) {
  st.counters["peak_rss_MiB"] = static_cast<double>(status_kib("VmHWM:")) / 1024.0;
}

void BM_StoreAddLines(benchmark::State& st) {
  double bytes_per_entity = 0;
  for (auto _ : st) {
    st.PauseTiming();
    const long rss0 = status_kib("VmRSS:");
    auto* s = new EntityStore;
    st.ResumeTiming();
    fill(*s);
    benchmark::DoNotOptimize(s);
    st.PauseTiming();
    bytes_per_entity = std::max(bytes_per_entity, static_cast<double>(status_kib("VmRSS:") - rss0) * 1024.0 / kCount);
    delete s;
    st.ResumeTiming();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kCount));
  st.counters["bytes_per_entity"] = bytes_per_entity;
  st.counters["sizeof_Entity"] = sizeof(Entity);
  set_peak(st);
}
BENCHMARK(BM_StoreAddLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: handles in store order; 1: in a shuffled order.
void BM_StoreFindEach(benchmark::State& st) {
  const EntityStore& s = shared_store();
  std::vector<std::uint64_t> order(kCount);
  std::iota(order.begin(), order.end(), kFirst);
  if (st.range(0) == 1) std::shuffle(order.begin(), order.end(), std::mt19937_64(7));
  for (auto _ : st) {
    std::size_t found = 0;
    for (const std::uint64_t h : order) found += store_find(s, Handle{h}) != nullptr ? 1 : 0;
    if (found != kCount) std::abort();
    benchmark::DoNotOptimize(found);
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kCount));
  set_peak(st);
}
BENCHMARK(BM_StoreFindEach)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Copies the million-line store and edits 1% of its entities through the copy.
// Arg 0: the edits spread evenly (every 100th entity, so every chunk is touched);
// Arg 1: one contiguous run of 10,000 entities (about ten chunks touched).
void BM_StoreCopyAndEdit1Percent(benchmark::State& st) {
  const EntityStore& source = shared_store();
  std::vector<std::uint64_t> edits;
  for (std::uint64_t i = 0; i < kCount / 100; ++i) {
    edits.push_back(st.range(0) == 0 ? kFirst + i * 100 : kFirst + kCount / 2 + i);
  }
  double copied_chunks = 0;
  double bytes_per_entity = 0;
  for (auto _ : st) {
    st.PauseTiming();
    const long rss0 = status_kib("VmRSS:");
    st.ResumeTiming();
    auto* copy = new EntityStore(source);
    for (const std::uint64_t h : edits) {
      Entity* e = store_get_mut(*copy, Handle{h});
      kind_if<Line>(e->kind)->b.y += 1.0;
      e->common.layer = "Edited";
    }
    benchmark::DoNotOptimize(copy);
    st.PauseTiming();
    bytes_per_entity = std::max(bytes_per_entity, static_cast<double>(status_kib("VmRSS:") - rss0) * 1024.0 / kCount);
    std::set<const void*> shared;
    for (const auto& c : source.chunks()) shared.insert(c.get());
    copied_chunks = 0;
    for (const auto& c : copy->chunks()) copied_chunks += shared.count(c.get()) ? 0 : 1;
    delete copy;
    st.ResumeTiming();
  }
  st.counters["chunks"] = static_cast<double>(source.chunks().size());
  st.counters["chunks_copied"] = copied_chunks;
  st.counters["bytes_per_entity"] = bytes_per_entity;
  set_peak(st);
}
BENCHMARK(BM_StoreCopyAndEdit1Percent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
