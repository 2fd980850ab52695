// Tokenizing a large generated drawing, as text DXF and as binary DXF.
//
//   bench/run.sh --benchmark_filter=Dxf
//
// The drawing (about 200 MB as text) is made in memory on first use: a header, then entities of
// the usual kinds with handles, layers, subclass markers, coordinates and some texts.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dxf/reader.hpp"
#include "dxf/writer.hpp"

namespace {

using namespace ovik::dxf;

constexpr std::size_t kTargetTextBytes = 200u << 20;

DxfTag t(std::int32_t code, std::string_view s) { return DxfTag(code, DxfValue::from_text(s)); }
DxfTag r(std::int32_t code, double d) { return DxfTag(code, DxfValue::from_real(d)); }
DxfTag i(std::int32_t code, std::int64_t v) { return DxfTag(code, DxfValue::from_integer(v)); }

// One batch of entities; `handle` runs on across batches.
std::vector<DxfTag> entity_batch(std::mt19937_64& rng, std::uint64_t& handle, std::size_t entities) {
  std::uniform_real_distribution<double> coord(-50000.0, 50000.0);
  std::uniform_int_distribution<int> kind(0, 9), layer(0, 11), count(3, 12);
  auto c = [&] { return std::round(coord(rng) * 1e6) / 1e6; };
  char hbuf[24];
  std::vector<DxfTag> tags;
  tags.reserve(entities * 24);
  for (std::size_t e = 0; e < entities; ++e) {
    const int k = kind(rng);
    const char* type = k < 5 ? "LINE" : k < 7 ? "LWPOLYLINE" : k < 9 ? "CIRCLE" : "TEXT";
    tags.push_back(t(0, type));
    std::snprintf(hbuf, sizeof hbuf, "%llX", static_cast<unsigned long long>(handle++));
    tags.push_back(t(5, hbuf));
    tags.push_back(t(330, "1F"));
    tags.push_back(t(100, "AcDbEntity"));
    tags.push_back(t(8, "LAYER_" + std::to_string(layer(rng))));
    if (k < 5) {
      tags.push_back(t(100, "AcDbLine"));
      for (int code : {10, 20, 30, 11, 21, 31}) tags.push_back(r(code, code % 10 == 0 && code >= 30 ? 0.0 : c()));
    } else if (k < 7) {
      tags.push_back(t(100, "AcDbPolyline"));
      const int n = count(rng);
      tags.push_back(i(90, n));
      tags.push_back(i(70, 0));
      for (int v = 0; v < n; ++v) {
        tags.push_back(r(10, c()));
        tags.push_back(r(20, c()));
      }
    } else if (k < 9) {
      tags.push_back(t(100, "AcDbCircle"));
      tags.push_back(r(10, c()));
      tags.push_back(r(20, c()));
      tags.push_back(r(30, 0.0));
      tags.push_back(r(40, std::abs(c()) / 100));
    } else {
      tags.push_back(t(100, "AcDbText"));
      tags.push_back(r(10, c()));
      tags.push_back(r(20, c()));
      tags.push_back(r(30, 0.0));
      tags.push_back(r(40, 2.5));
      tags.push_back(t(1, "Room " + std::to_string(handle % 1000) + " - storage and plant"));
      tags.push_back(t(100, "AcDbText"));
    }
  }
  return tags;
}

std::vector<DxfTag> head() {
  return {t(0, "SECTION"), t(2, "HEADER"), t(9, "$ACADVER"), t(1, "AC1032"), t(0, "ENDSEC"),
          t(0, "SECTION"), t(2, "ENTITIES")};
}
std::vector<DxfTag> tail() { return {t(0, "ENDSEC"), t(0, "EOF")}; }

// The same drawing in both forms: batches are appended until the text form reaches its size.
const std::string& drawing(bool binary) {
  static std::string text_form, binary_form;
  std::string& out = binary ? binary_form : text_form;
  if (!out.empty()) return out;
  std::mt19937_64 rng(42);
  std::uint64_t handle = 0x100;
  std::size_t text_bytes = 0;
  auto append = [&](const std::vector<DxfTag>& tags) {
    const std::string text = format_dxf_text(tags, DxfTextTarget{DxfTextTarget::Utf8{}});
    text_bytes += text.size();
    if (binary) out += dxf_tags_to_binary(tags, DxfTextTarget{DxfTextTarget::Utf8{}}).substr(BINARY_DXF_SENTINEL.size());
    else out += text;
  };
  if (binary) out = BINARY_DXF_SENTINEL;
  append(head());
  while (text_bytes < kTargetTextBytes) append(entity_batch(rng, handle, 20000));
  append(tail());
  return out;
}

void tokenize(benchmark::State& state, bool binary) {
  const std::string& bytes = drawing(binary);
  std::size_t groups = 0;
  for (auto _ : state) {
    auto result = tokenize_dxf(bytes, DXF_TAG_LIMIT_DEFAULT);
    if (!result) {
      state.SkipWithError(result.error().message().c_str());
      return;
    }
    groups = result->tags.size();
    benchmark::DoNotOptimize(result->tags.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
  state.counters["groups"] = double(groups);
  state.counters["MB"] = double(bytes.size()) / 1e6;
}

void BM_DxfTokenizeText(benchmark::State& state) { tokenize(state, false); }
void BM_DxfTokenizeBinary(benchmark::State& state) { tokenize(state, true); }

BENCHMARK(BM_DxfTokenizeText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfTokenizeBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
