// Building the codec document from a DWG file: the whole read of each corpus drawing of the
// 2000 and 2018 releases with the record decoding on one thread and on every thread the process
// may use, so that the gain of the parallel passes can be told from the single-thread cost; and
// the decoding of 10,000 hatch records of 50 line edges and two pattern lines on one thread.
//
//   bench/run.sh --benchmark_filter=DwgBuild
//
// PERF=1 adds the builder's own phase lines on standard error.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dravelin/src/io/dwg/bit_writer.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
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

// The bit codes the hatch records need, through the codec's own bit writer.
struct RecordBits {
  dravelin::DwgBitWriter w{dravelin::DwgVersionClass::AC15, dravelin::CadVersion::AC1015};
  RecordBits& rc(std::uint8_t v) {
    w.write_byte(v);
    return *this;
  }
  RecordBits& raw(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.write_byte(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  RecordBits& code(int c) {
    w.write_bit((c & 2) != 0);
    w.write_bit((c & 1) != 0);
    return *this;
  }
  RecordBits& bit(bool b) {
    w.write_bit(b);
    return *this;
  }
  RecordBits& bs(std::uint16_t v) { return code(0).raw(v, 2); }
  RecordBits& bl(std::uint32_t v) { return code(0).raw(v, 4); }
  RecordBits& rd(double v) { return raw(std::bit_cast<std::uint64_t>(v), 8); }
  RecordBits& bd(double v) { return code(0).rd(v); }
  RecordBits& tv(std::string_view s) {
    bs(static_cast<std::uint16_t>(s.size()));
    for (const char c : s) rc(static_cast<std::uint8_t>(c));
    return *this;
  }
};

// A 2000 HATCH record's data: one edge path of 50 line edges around a circle, two pattern lines of
// two dashes each, one seed point.
std::vector<std::uint8_t> hatch_record(int n) {
  RecordBits b;
  b.bd(0).bd(0).bd(0).bd(1).tv("ANSI37").bit(false).bit(false).bl(1);
  b.bl(1).bl(50);
  const double cx = n * 10.0;
  for (int i = 0; i < 50; ++i) {
    const double a0 = i * 2 * 3.141592653589793 / 50, a1 = (i + 1) * 2 * 3.141592653589793 / 50;
    b.rc(1).rd(cx + std::cos(a0)).rd(std::sin(a0)).rd(cx + std::cos(a1)).rd(std::sin(a1));
  }
  b.bl(0).bs(0).bs(1).bd(0).bd(1).bit(false).bs(2);
  for (const double angle : {0.7853981633974483, 2.356194490192345})
    b.bd(angle).bd(0).bd(0).bd(-0.0883883476483184).bd(0.0883883476483184).bs(2).bd(0.125).bd(-0.0625);
  b.bl(1).rd(cx).rd(0);
  return std::move(b.w).finish();
}

void BM_DwgDecodeHatchRecords(benchmark::State& state) {
  std::vector<std::vector<std::uint8_t>> records;
  std::int64_t total = 0;
  for (int i = 0; i < 10000; ++i) {
    records.push_back(hatch_record(i));
    total += static_cast<std::int64_t>(records.back().size());
  }
  const dravelin::CadVersion v = dravelin::CadVersion::AC1015;
  const auto context = dravelin::new_read_context({}, v, {});
  const dravelin::TextEncoding cp = context->code_page;
  const dravelin::DwgHandleNames names;
  const dravelin::DwgClassMaps classes;
  std::size_t built = 0;
  for (auto _ : state) {
    dravelin::DwgRecordBatch batch;
    for (const auto& record : records) {
      dravelin::DwgMergedReader r(dravelin::DwgBitReader::from_bytes(record, v, cp), cp, v);
      dravelin::CadEntityCommon common;
      (void)dravelin::read_dwg_entity_data(*context, 78, 78, r, std::move(common), batch, names, classes);
    }
    built = batch.entities.size();
    benchmark::DoNotOptimize(batch);
  }
  if (built != records.size()) state.SkipWithError("a record did not decode");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total);
}
BENCHMARK(BM_DwgDecodeHatchRecords)->Unit(benchmark::kMillisecond);

}  // namespace
