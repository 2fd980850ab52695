// Saving a drawing of 1,000,000 entities (half lines, half circles) as text and as binary DXF,
// group list and bytes together. Reports the size written and the throughput.
#include <benchmark/benchmark.h>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"
#include "io/save.hpp"

namespace {

const ovik::doc::Drawing& million_entity_drawing() {
  static const ovik::doc::Drawing d = [] {
    using namespace ovik;
    doc::Drawing out = doc::new_imperial_drawing();
    std::uint64_t h = 0x1000;
    for (int i = 0; i < 1'000'000; ++i) {
      const double x = i % 1000, y = i / 1000;
      doc::EntityKind k = i % 2 ? doc::make_kind(doc::Circle{{x, y, 0}, 0.5})
                                : doc::make_kind(doc::Line{{x, y, 0}, {x + 0.75, y + 0.25, 0}});
      (void)doc::store_insert(out.model_space, doc::entity_from_kind(std::move(k), doc::Handle{h++}));
    }
    out.handle_seed = h;
    return out;
  }();
  return d;
}

void save_million(benchmark::State& state, ovik::io::DxfFileFormat format) {
  const auto& d = million_entity_drawing();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto saved = ovik::io::save_dxf_bytes(d, ovik::dxf::DxfVersion::AC1032, format);
    bytes = saved.bytes.size();
    benchmark::DoNotOptimize(saved.bytes.data());
  }
  state.counters["MB"] = double(bytes) / 1e6;
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}

void BM_DxfSaveMillionText(benchmark::State& state) { save_million(state, ovik::io::DxfFileFormat::Text); }
void BM_DxfSaveMillionBinary(benchmark::State& state) { save_million(state, ovik::io::DxfFileFormat::Binary); }

// The save as convert and run --save make it: the bytes handed on piece by piece while they are
// formatted, never held whole.
void save_million_streamed(benchmark::State& state, ovik::io::DxfFileFormat format) {
  const auto& d = million_entity_drawing();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto saved = ovik::io::save_dxf_stream(d, ovik::dxf::DxfVersion::AC1032, format);
    bytes = 0;
    const bool done = saved.write_into([&](std::string_view piece) {
      bytes += piece.size();
      benchmark::DoNotOptimize(piece.data());
      return true;
    });
    benchmark::DoNotOptimize(done);
  }
  state.counters["MB"] = double(bytes) / 1e6;
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}

void BM_DxfSaveMillionTextStreamed(benchmark::State& state) { save_million_streamed(state, ovik::io::DxfFileFormat::Text); }
void BM_DxfSaveMillionBinaryStreamed(benchmark::State& state) {
  save_million_streamed(state, ovik::io::DxfFileFormat::Binary);
}

}  // namespace

BENCHMARK(BM_DxfSaveMillionText)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_DxfSaveMillionBinary)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_DxfSaveMillionTextStreamed)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_DxfSaveMillionBinaryStreamed)->Unit(benchmark::kSecond)->Iterations(3);

namespace {
void BM_DxfSaveMillionTagsOnly(benchmark::State& state) {
  const auto& d = million_entity_drawing();
  for (auto _ : state) {
    auto tags = ovik::io::save_dxf(d, ovik::dxf::DxfVersion::AC1032);
    benchmark::DoNotOptimize(tags.data());
  }
}
}  // namespace
BENCHMARK(BM_DxfSaveMillionTagsOnly)->Unit(benchmark::kSecond)->Iterations(3);

namespace {
// 1,000,000 polylines: lightweight ones of four vertices with an arc, and 3D ones of three
// vertices, each written as a POLYLINE, three VERTEX records and a SEQEND.
const ovik::doc::Drawing& million_polyline_drawing() {
  static const ovik::doc::Drawing d = [] {
    using namespace ovik;
    doc::Drawing out = doc::new_imperial_drawing();
    std::uint64_t h = 0x1000;
    for (int i = 0; i < 1'000'000; ++i) {
      const double x = i % 1000, y = i / 1000;
      doc::EntityKind k =
          i % 2 ? doc::make_kind(doc::Polyline3d{{{x, y, 0}, {x + 0.5, y, 1}, {x + 0.5, y + 0.5, 2}}, false})
                : doc::make_kind(doc::LwPolyline{
                      {{{x, y}, 0, 0, 0}, {{x + 0.5, y}, 0.4, 0, 0}, {{x + 0.5, y + 0.5}, 0, 0, 0}, {{x, y + 0.5}, 0, 0, 0}},
                      true, 0, 0, false});
      (void)doc::store_insert(out.model_space, doc::entity_from_kind(std::move(k), doc::Handle{h++}));
    }
    out.handle_seed = h;
    return out;
  }();
  return d;
}

void BM_DxfSaveMillionPolylines(benchmark::State& state) {
  const auto& d = million_polyline_drawing();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto saved = ovik::io::save_dxf_bytes(d, ovik::dxf::DxfVersion::AC1032, ovik::io::DxfFileFormat::Text);
    bytes = saved.bytes.size();
    benchmark::DoNotOptimize(saved.bytes.data());
  }
  state.counters["MB"] = double(bytes) / 1e6;
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
}  // namespace
BENCHMARK(BM_DxfSaveMillionPolylines)->Unit(benchmark::kSecond)->Iterations(3);
