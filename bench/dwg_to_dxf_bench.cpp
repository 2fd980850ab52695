// DWG to DXF end to end, in process: each corpus DWG is read, built into the codec document and
// written as text DXF into the conversion's byte-limited sink, as the conversion worker does for
// `convert` and `info`. Throughput is counted in DWG input bytes.
//
//   bench/run.sh --benchmark_filter=DwgToDxf
//
// Counters: the DWG size and the DXF size in bytes. Wall-clock time, since the read spreads record
// decoding over the worker threads.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"
#include "dwg/bridge.hpp"

namespace dwg_to_dxf_bench {

std::filesystem::path corpus_dwg_dir() {
  if (const char* env = std::getenv("OVIK_CORPUS_DIR"); env && *env) return std::filesystem::path(env) / "dwg";
  return std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / ".." / ".." / ".." / "shared" /
         "corpus" / "dwg";
}

void BM_DwgToDxf(benchmark::State& state, const char* release) {
  const auto path = corpus_dwg_dir() / (std::string("ldwg_example_") + release + ".dwg");
  std::ifstream in(path, std::ios::binary);
  const std::string dwg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (dwg.empty()) {
    state.SkipWithError("no corpus DWG drawing");
    return;
  }
  std::size_t dxf_bytes = 0;
  for (auto _ : state) {
    auto converted = dravelin::convert_dwg_to_dxf(dwg, ovik::dwg::kOpenInputLimit, ovik::dwg::kOpenOutputLimit);
    if (!converted) {
      state.SkipWithError(converted.error().c_str());
      return;
    }
    dxf_bytes = converted->dxf.size();
    benchmark::DoNotOptimize(converted->dxf.data());
  }
  state.counters["dwg_bytes"] = static_cast<double>(dwg.size());
  state.counters["dxf_bytes"] = static_cast<double>(dxf_bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(dwg.size()));
}
BENCHMARK_CAPTURE(BM_DwgToDxf, r13, "r13")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r14, "r14")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2000, "2000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2004, "2004")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2007, "2007")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2010, "2010")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2013, "2013")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DwgToDxf, r2018, "2018")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace dwg_to_dxf_bench
