// The codec's drawing at a million entities: adding, finding by handle, changing through
// entity_mut on a clone (every entry shared, so each change copies one entity) and taking out.
// Per-entity times are the `s_per_entity` counters.
//
// Arg 0 of the allocating benchmarks runs on memory the process touches for the first time, as
// a fresh DWG worker does (on a virtual machine the page faults can cost more than the work);
// Arg 1 lets the allocator keep freed memory, so the figure is the document's own work.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"

namespace {

using namespace dravelin;

constexpr std::uint64_t kCodecCount = 1'000'000;
constexpr Handle kCodecFirst = 49;

EntityType codec_line() {
  LineEntity line;
  line.common.layer = "Walls";
  return line;
}

void fill_codec_document(CadDocument& doc) {
  const EntityType prototype = codec_line();
  for (std::uint64_t i = 0; i < kCodecCount; ++i) {
    if (!doc.add_entity(prototype)) std::abort();
  }
}

CadDocument counter_at_first() {
  CadDocument doc;
  doc.next_handle = kCodecFirst;
  doc.header.HANDSEED = kCodecFirst;
  return doc;
}

const CadDocument& shared_codec_document() {
  static const CadDocument doc = [] {
    CadDocument d = counter_at_first();
    fill_codec_document(d);
    return d;
  }();
  return doc;
}

std::vector<Handle> codec_handles_shuffled() {
  std::vector<Handle> handles(kCodecCount);
  std::iota(handles.begin(), handles.end(), kCodecFirst);
  std::shuffle(handles.begin(), handles.end(), std::mt19937_64(11));
  return handles;
}

void per_entity(benchmark::State& st) {
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kCodecCount));
  // Seconds per entity, shown with an SI prefix (n for nanoseconds).
  st.counters["s_per_entity"] = benchmark::Counter(static_cast<double>(st.iterations() * kCodecCount),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// While alive, freed memory stays with the allocator instead of going back to the system.
class KeptHeap {
 public:
  explicit KeptHeap(bool keep) : keep_(keep) {
    if (keep_) set(1 << 30);
  }
  ~KeptHeap() {
    if (keep_) set(128 * 1024);
  }
  KeptHeap(const KeptHeap&) = delete;
  KeptHeap& operator=(const KeptHeap&) = delete;

 private:
  static void set(int bytes) {
    mallopt(M_TRIM_THRESHOLD, bytes);
    mallopt(M_MMAP_THRESHOLD, bytes);
  }
  bool keep_;
};

// Times `work` on a fresh copy of `source` per iteration; making and dropping the copy is not
// timed.
template <class Work>
void time_on_copy(benchmark::State& st, const CadDocument& source, Work work) {
  const KeptHeap heap(st.range(0) == 1);
  if (st.range(0) == 1) {
    // One untimed round, so that the timed ones reuse its memory.
    CadDocument warm_up(source);
    work(warm_up);
  }
  for (auto _ : st) {
    st.PauseTiming();
    auto* doc = new CadDocument(source);
    st.ResumeTiming();
    work(*doc);
    benchmark::DoNotOptimize(doc);
    st.PauseTiming();
    delete doc;
    st.ResumeTiming();
  }
  per_entity(st);
}

void BM_CodecAddEntities(benchmark::State& st) {
  time_on_copy(st, counter_at_first(), fill_codec_document);
}
BENCHMARK(BM_CodecAddEntities)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CodecFindEntities(benchmark::State& st) {
  const CadDocument& doc = shared_codec_document();
  const std::vector<Handle> order = codec_handles_shuffled();
  for (auto _ : st) {
    std::size_t found = 0;
    for (const Handle h : order) found += doc.entity(h) != nullptr ? 1 : 0;
    if (found != kCodecCount) std::abort();
    benchmark::DoNotOptimize(found);
  }
  per_entity(st);
}
BENCHMARK(BM_CodecFindEntities)->Unit(benchmark::kMillisecond);

// The clone shares every entry, so each change copies its entity first.
void BM_CodecEntityMutOnClone(benchmark::State& st) {
  const std::vector<Handle> order = codec_handles_shuffled();
  time_on_copy(st, shared_codec_document(), [&](CadDocument& clone) {
    for (const Handle h : order) clone.entity_mut(h)->common_mut().layer = "Edited";
  });
}
BENCHMARK(BM_CodecEntityMutOnClone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CodecTakeEntities(benchmark::State& st) {
  const std::vector<Handle> order = codec_handles_shuffled();
  time_on_copy(st, shared_codec_document(), [&](CadDocument& doc) {
    for (const Handle h : order) {
      if (!doc.take_entity(h)) std::abort();
    }
  });
}
BENCHMARK(BM_CodecTakeEntities)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
