// The DWG worker bridge's own cost: 256 MiB streamed to a fake worker (a shell that reads its
// input to the end and answers with a small success reply), so that the time is the pipe
// transport of the request and the process start, not a conversion.
//
//   bench/run.sh --benchmark_filter=DwgWorker
//
// Throughput is counted in request bytes.

#include <benchmark/benchmark.h>

#include <string>

#include "dwg/bridge.hpp"
#include "dwg/messages.hpp"

namespace {

void BM_DwgWorkerStream256MiB(benchmark::State& state) {
  const std::string reply = ovik::dwg::encode_success_head({}, 3) + "DXF";
  // dd reads with read(): the request is copied into the fake worker as a real worker reads it.
  std::string script = "dd bs=1M of=/dev/null status=none; printf '";
  for (unsigned char c : reply) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    script += buf;
  }
  script += "'";
  ovik::dwg::use_worker("/bin/sh", {"-c", script});
  const std::string payload(256u << 20, 'x');
  const std::string head = ovik::dwg::build_request_head(ovik::dwg::kOpDwgToDxf, payload.size(), 1 << 20, "");
  for (auto _ : state) {
    auto out = ovik::dwg::run_worker_request(head, payload, 1 << 20, "reading this file");
    if (!std::holds_alternative<ovik::dwg::outcome::Converted>(out)) state.SkipWithError("the fake worker failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(BM_DwgWorkerStream256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
