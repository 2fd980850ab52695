// Decoding DWG pages: the release-2004 and release-2007 decompressors and the release-2007 page
// reader (de-interleaving plus decompression), on streams of about 4 MiB of output made with the
// codec's own instruction encoders; and the file header and release-2000 sections of each corpus
// DWG drawing.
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
void BM_DwgCorpusHeaders(benchmark::State& state) {
  namespace fs = std::filesystem;
  // $OVIK_CORPUS_DIR/dwg, else the corpus beside the source tree (the program is build/bench/bin/).
  const char* env = std::getenv("OVIK_CORPUS_DIR");
  const fs::path dir = env && *env ? fs::path(env) / "dwg"
                                   : fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path()
                                             .parent_path() / ".." / "shared" / "corpus" / "dwg";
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

}  // namespace
