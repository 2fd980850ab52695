// Building the codec document from a DWG file: the whole read of each corpus drawing of the
// 2000 and 2018 releases with the record decoding on one thread and on every thread the process
// may use, so that the gain of the parallel passes can be told from the single-thread cost.
//
//   bench/run.sh --benchmark_filter=DwgBuild
//
// PERF=1 adds the builder's own phase lines on standard error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "corpus_dwg.hpp"

namespace {

void BM_DwgBuild(benchmark::State& state, const char* release) {
  const std::string file = ovik_bench::corpus_dwg_example(release);
  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(file.begin(), file.end());
  if (bytes->empty()) {
    state.SkipWithError("no corpus DWG drawing");
    return;
  }
  const std::size_t threads = state.range(0) == 0 ? std::max(1u, std::thread::hardware_concurrency())
                                                  : static_cast<std::size_t>(state.range(0));
  std::uint64_t entities = 0;
  for (auto _ : state) {
    dravelin::run_with_thread_limit(threads, [&] {
      dravelin::DwgReader reader;
      reader.input = bytes;
      auto got = dravelin::read_dwg_document(reader);
      if (got) entities = got->first.entity_count();
      benchmark::DoNotOptimize(got);
    });
  }
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["threads"] = static_cast<double>(threads);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes->size()));
}

// Argument 0: every thread the process may use.
BENCHMARK_CAPTURE(BM_DwgBuild, r2000, "2000")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgBuild, r2018, "2018")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
