// Opening a generated drawing of 1,000,000 lines and circles, as text DXF and as binary DXF:
// the whole read (tokenizing, the sections, placement) into a drawing.
//
//   bench/run.sh --benchmark_filter=DxfOpen
//
// Reported: seconds per open, MB/s of input, and the peak resident memory during the opens
// (the input bytes included). The drawings are made in memory on first use.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dxf/reader.hpp"
#include "dxf/writer.hpp"
#include "io/open.hpp"

namespace {

using ovik::dxf::DxfTag;
using ovik::dxf::DxfTextTarget;
using ovik::dxf::DxfValue;

constexpr std::size_t kOpenBenchEntities = 1'000'000;

DxfTag open_text(std::int32_t code, std::string_view s) { return DxfTag(code, DxfValue::from_text(s)); }
DxfTag open_real(std::int32_t code, double d) { return DxfTag(code, DxfValue::from_real(d)); }

// Half lines, half circles, on a dozen layers, with handles, owners and subclass markers.
std::vector<DxfTag> open_bench_tags() {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coord(-50000.0, 50000.0);
  std::uniform_int_distribution<int> layer(0, 11);
  const auto c = [&] { return std::round(coord(rng) * 1e4) / 1e4; };
  std::vector<DxfTag> tags{open_text(0, "SECTION"), open_text(2, "HEADER"), open_text(9, "$ACADVER"),
                           open_text(1, "AC1032"),  open_text(0, "ENDSEC"), open_text(0, "SECTION"),
                           open_text(2, "ENTITIES")};
  tags.reserve(kOpenBenchEntities * 12 + 16);
  char hbuf[24];
  for (std::size_t e = 0; e < kOpenBenchEntities; ++e) {
    const bool is_line = e % 2 == 0;
    tags.push_back(open_text(0, is_line ? "LINE" : "CIRCLE"));
    std::snprintf(hbuf, sizeof hbuf, "%llX", static_cast<unsigned long long>(0x100 + e));
    tags.push_back(open_text(5, hbuf));
    tags.push_back(open_text(330, "1F"));
    tags.push_back(open_text(100, "AcDbEntity"));
    tags.push_back(open_text(8, "LAYER_" + std::to_string(layer(rng))));
    if (is_line) {
      tags.push_back(open_text(100, "AcDbLine"));
      for (int code : {10, 20, 30, 11, 21, 31}) tags.push_back(open_real(code, code == 30 || code == 31 ? 0.0 : c()));
    } else {
      tags.push_back(open_text(100, "AcDbCircle"));
      for (int code : {10, 20, 30}) tags.push_back(open_real(code, code == 30 ? 0.0 : c()));
      tags.push_back(open_real(40, std::abs(c()) / 100 + 1));
    }
  }
  tags.push_back(open_text(0, "ENDSEC"));
  tags.push_back(open_text(0, "EOF"));
  return tags;
}

// One form at a time is kept, so that the peak memory of an open counts only its own input.
const std::string& open_bench_drawing(bool binary) {
  static std::string bytes;
  static bool is_binary = false;
  if (bytes.empty() || is_binary != binary) {
    bytes = std::string();
    const std::vector<DxfTag> tags = open_bench_tags();
    bytes = binary ? ovik::dxf::dxf_tags_to_binary(tags, DxfTextTarget{DxfTextTarget::Utf8{}})
                   : ovik::dxf::dxf_tags_to_text(tags, true);
    is_binary = binary;
  }
  return bytes;
}

// Resident memory figures of this process from /proc, in bytes.
std::uint64_t proc_status_bytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.starts_with(prefix)) return std::stoull(line.substr(prefix.size())) * 1024;
  return 0;
}

// Starts a new peak: the kernel resets the high-water mark to the current size.
void reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void open_bench(benchmark::State& state, bool binary) {
  const std::string& bytes = open_bench_drawing(binary);
  std::size_t entities = 0;
  reset_peak_rss();
  for (auto _ : state) {
    auto r = ovik::io::open_drawing(bytes, "bench.dxf");
    if (!r) {
      state.SkipWithError(r.error().text().c_str());
      return;
    }
    entities = r->drawing.model_space.size();
    benchmark::DoNotOptimize(r->drawing.handle_seed);
    // Closing the drawing is not part of opening it.
    state.PauseTiming();
    r = ovik::io::OpenResult{};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
  state.counters["entities"] = double(entities);
  state.counters["MB"] = double(bytes.size()) / 1e6;
  state.counters["peak_MB"] = double(proc_status_bytes("VmHWM")) / 1e6;
}

// A million polylines, text DXF: LWPOLYLINEs of four vertices with an arc, and 2D POLYLINE
// sequences of three VERTEX records and a SEQEND, alternating.
const std::string& open_polyline_drawing() {
  static const std::string bytes = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coord(-50000.0, 50000.0);
    const auto c = [&] { return std::round(coord(rng) * 1e4) / 1e4; };
    std::vector<DxfTag> tags{open_text(0, "SECTION"), open_text(2, "HEADER"), open_text(9, "$ACADVER"),
                             open_text(1, "AC1032"),  open_text(0, "ENDSEC"), open_text(0, "SECTION"),
                             open_text(2, "ENTITIES")};
    tags.reserve(kOpenBenchEntities * 20 + 16);
    const auto head = [&](std::string_view type, std::string_view subclass) {
      tags.push_back(open_text(0, type));
      tags.push_back(open_text(330, "1F"));
      tags.push_back(open_text(100, "AcDbEntity"));
      tags.push_back(open_text(8, "0"));
      tags.push_back(open_text(100, subclass));
    };
    for (std::size_t e = 0; e < kOpenBenchEntities; ++e) {
      const double x = c(), y = c();
      if (e % 2 == 0) {
        head("LWPOLYLINE", "AcDbPolyline");
        tags.push_back(DxfTag(90, DxfValue::from_integer(4)));
        tags.push_back(DxfTag(70, DxfValue::from_integer(1)));
        for (int v = 0; v < 4; ++v) {
          tags.push_back(open_real(10, x + (v == 1 || v == 2 ? 10 : 0)));
          tags.push_back(open_real(20, y + (v >= 2 ? 10 : 0)));
          if (v == 1) tags.push_back(open_real(42, 0.4));
        }
      } else {
        head("POLYLINE", "AcDb2dPolyline");
        tags.push_back(DxfTag(66, DxfValue::from_integer(1)));
        tags.push_back(DxfTag(70, DxfValue::from_integer(0)));
        for (int v = 0; v < 3; ++v) {
          head("VERTEX", "AcDbVertex");
          tags.push_back(open_real(10, x + v * 5));
          tags.push_back(open_real(20, y - v * 5));
        }
        tags.push_back(open_text(0, "SEQEND"));
      }
    }
    tags.push_back(open_text(0, "ENDSEC"));
    tags.push_back(open_text(0, "EOF"));
    return ovik::dxf::dxf_tags_to_text(tags, true);
  }();
  return bytes;
}

void BM_DxfOpenPolylines(benchmark::State& state) {
  const std::string& bytes = open_polyline_drawing();
  std::size_t entities = 0;
  for (auto _ : state) {
    auto r = ovik::io::open_drawing(bytes, "bench.dxf");
    if (!r) {
      state.SkipWithError(r.error().text().c_str());
      return;
    }
    entities = r->drawing.model_space.size();
    benchmark::DoNotOptimize(r->drawing.handle_seed);
    state.PauseTiming();
    r = ovik::io::OpenResult{};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
  state.counters["entities"] = double(entities);
  state.counters["MB"] = double(bytes.size()) / 1e6;
}

void BM_DxfOpenText(benchmark::State& state) { open_bench(state, false); }
void BM_DxfOpenBinary(benchmark::State& state) { open_bench(state, true); }

BENCHMARK(BM_DxfOpenText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DxfOpenBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DxfOpenPolylines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
