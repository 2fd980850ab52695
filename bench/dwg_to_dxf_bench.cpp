// DWG to DXF end to end, in process: each corpus DWG is read, built into the codec document and
// written as text DXF into the conversion's byte-limited sink, as the conversion worker does for
// `convert` and `info`. Throughput is counted in DWG input bytes.
//
//   bench/run.sh --benchmark_filter=DwgToDxf
//
// Argument: the threads the read may spread record decoding over (0: every thread the process may
// use, as the worker does; 1: the single-thread cost, which a loaded machine disturbs least).
// Wall-clock time, with the CPU time of all the process's threads beside it. Counters: the DWG
// size and the DXF size in bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dwg/bridge.hpp"
#include "corpus_dwg.hpp"

namespace dwg_to_dxf_bench {

void BM_DwgToDxf(benchmark::State& state, const char* release) {
  const std::string dwg = ovik_bench::corpus_dwg_example(release);
  if (dwg.empty()) {
    state.SkipWithError("no corpus DWG drawing");
    return;
  }
  const std::size_t threads = state.range(0) == 0 ? std::max(1u, std::thread::hardware_concurrency())
                                                  : static_cast<std::size_t>(state.range(0));
  std::size_t dxf_bytes = 0;
  std::string error;
  for (auto _ : state) {
    dravelin::run_with_thread_limit(threads, [&] {
      auto converted = dravelin::convert_dwg_to_dxf(dwg, ovik::dwg::kOpenInputLimit, ovik::dwg::kOpenOutputLimit);
      if (!converted) {
        error = converted.error();
        return;
      }
      dxf_bytes = converted->dxf.size();
      benchmark::DoNotOptimize(converted->dxf.data());
    });
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["dwg_bytes"] = static_cast<double>(dwg.size());
  state.counters["dxf_bytes"] = static_cast<double>(dxf_bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(dwg.size()));
}
BENCHMARK_CAPTURE(BM_DwgToDxf, r13, "r13")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r14, "r14")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2000, "2000")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2004, "2004")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2007, "2007")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2010, "2010")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2013, "2013")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2018, "2018")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace dwg_to_dxf_bench
