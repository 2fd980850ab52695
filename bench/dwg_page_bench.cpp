// Decoding DWG pages: the release-2004 and release-2007 decompressors and the release-2007 page
// reader (de-interleaving plus decompression), on streams of about 4 MiB of output made with the
// codec's own instruction encoders; the file header and release-2000 sections of each corpus
// DWG drawing; and the whole read of each corpus drawing, one benchmark per release.
//
//   bench/run.sh --benchmark_filter=Dwg
//
// Throughput is counted in output bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/ac18_compression.hpp"
#include "dravelin/src/io/dwg/ac21_compression.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/file_header.hpp"
#include "dravelin/src/io/dwg/reed_solomon.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kOutput = 4u << 20;

// Alternating literal runs and matches, as drawing data compresses: 12 literal bytes, then a
// match of 8 to 40 bytes up to 2000 bytes back.
struct Ac18Stream {
  Bytes stream;
  std::size_t output = 0;
  Ac18Stream() {
    std::mt19937 rng(18);
    stream = {0x09};
    for (int i = 0; i < 12; ++i) stream.push_back(static_cast<std::uint8_t>(rng()));
    output = 12;
    while (output < kOutput) {
      const std::uint32_t len = 8 + rng() % 33;
      const std::uint32_t off = 1 + rng() % std::min<std::size_t>(2000, output);
      dravelin::encode_ac18_match(stream, off, len, 0);
      dravelin::write_ac18_length(stream, 0, 11, 17);  // a literal run of 12
      for (int i = 0; i < 12; ++i) stream.push_back(static_cast<std::uint8_t>(rng()));
      output += len + 12;
    }
    stream.push_back(0x11);
  }
};

struct Ac21Stream {
  Bytes stream;
  std::size_t output = 0;
  Ac21Stream() {
    std::mt19937 rng(21);
    dravelin::write_ac21_literal_length(stream, 12);
    for (int i = 0; i < 12; ++i) stream.push_back(static_cast<std::uint8_t>(rng()));
    output = 12;
    while (output + 60 < kOutput) {
      const std::uint32_t len = 8 + rng() % 33;
      const std::uint32_t off = 1 + rng() % std::min<std::size_t>(2000, output);
      const auto m = dravelin::encode_ac21_match(len, off);
      stream.insert(stream.end(), m.bytes.begin(), m.bytes.begin() + m.count);
      dravelin::write_ac21_literal_length(stream, 12);
      for (int i = 0; i < 12; ++i) stream.push_back(static_cast<std::uint8_t>(rng()));
      output += len + 12;
    }
  }
};

void BM_DwgAc18Decompress(benchmark::State& state) {
  static const Ac18Stream s;
  for (auto _ : state) benchmark::DoNotOptimize(dravelin::decompress_ac18(s.stream, s.output));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.output));
}
BENCHMARK(BM_DwgAc18Decompress)->Unit(benchmark::kMillisecond);

void BM_DwgAc21Decompress(benchmark::State& state) {
  static const Ac21Stream s;
  Bytes dst(s.output + 64);
  for (auto _ : state) {
    dravelin::decompress_ac21(s.stream, 0, static_cast<std::uint32_t>(s.stream.size()), dst);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.output));
}
BENCHMARK(BM_DwgAc21Decompress)->Unit(benchmark::kMillisecond);

void BM_DwgRsPageRead(benchmark::State& state) {
  static const Ac21Stream s;
  const std::uint64_t n = (s.stream.size() + 7) / 8 * 8;
  const std::uint64_t factor = (n + dravelin::kRsDataBlock - 1) / dravelin::kRsDataBlock;
  static Bytes encoded;
  if (encoded.empty()) {
    encoded.resize(factor * 255);
    (void)dravelin::rs_encode(s.stream, encoded, factor, dravelin::kRsDataBlock, dravelin::kRsDataPolynomial);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(
        dravelin::read_rs_page(encoded, n, factor, dravelin::kRsDataBlock, s.stream.size(), s.output));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.output));
}
BENCHMARK(BM_DwgRsPageRead)->Unit(benchmark::kMillisecond);

// What this build reads of each corpus drawing: the file header, and for the release-2000 family
// its sections.
// $OVIK_CORPUS_DIR/dwg, else the corpus beside the source tree (the program is build/bench/bin/).
std::filesystem::path corpus_dwg_dir() {
  namespace fs = std::filesystem;
  const char* env = std::getenv("OVIK_CORPUS_DIR");
  return env && *env ? fs::path(env) / "dwg"
                     : fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path().parent_path() /
                           ".." / "shared" / "corpus" / "dwg";
}

void BM_DwgCorpusHeaders(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = corpus_dwg_dir();
  std::vector<Bytes> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".dwg") {
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
  if (files.empty()) {
    state.SkipWithError("no corpus DWG drawings");
    return;
  }
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& f : files) {
      dravelin::DwgReader r;
      r.input = std::make_shared<const Bytes>(f);
      dravelin::DwgFileHeader h;
      const std::string v(f.begin(), f.begin() + std::min<std::size_t>(6, f.size()));
      if (v == "AC1012" || v == "AC1014" || v == "AC1015") {
        if (!dravelin::read_file_header_ac15(r, h)) continue;
        for (const auto& [name, loc] : h.locators)
          if (auto s = dravelin::extract_section(r, h, name)) bytes += s->size();
      } else {
        benchmark::DoNotOptimize(dravelin::read_file_header_prefix(r, h));
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_DwgCorpusHeaders)->Unit(benchmark::kMicrosecond);

// The whole read of one corpus drawing (file header, classes, header variables, handle map and
// the object data's read context); throughput in file bytes.
void BM_DwgCorpusRead(benchmark::State& state, const char* release) {
  const auto path = corpus_dwg_dir() / (std::string("ldwg_example_") + release + ".dwg");
  std::ifstream in(path, std::ios::binary);
  const auto file = std::make_shared<const Bytes>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (file->empty()) {
    state.SkipWithError("no corpus DWG drawing");
    return;
  }
  for (auto _ : state) {
    dravelin::DwgReader r;
    r.input = file;
    auto got = dravelin::read_dwg_document(r);
    if (!got) {
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->size()));
}
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r13, "r13")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r14, "r14")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r2000, "2000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r2004, "2004")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r2007, "2007")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r2010, "2010")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r2013, "2013")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DwgCorpusRead, r2018, "2018")->Unit(benchmark::kMillisecond);

}  // namespace
