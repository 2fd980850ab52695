// The codec's DXF writer: group writing in text and binary form, a document with large tables,
// one with many dimensions and splines, one with many hatches, and the DXF of each corpus DWG as
// the conversion worker writes it; throughput in bytes written.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dxf/writer/binary_writer.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"
#include "corpus_dwg.hpp"

namespace dxf_write_bench {

using Bytes = std::vector<std::uint8_t>;

void BM_DxfTextGroups(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    dravelin::DxfBufferSink sink(1 << 22);
    dravelin::DxfTextWriter w(sink, std::nullopt);
    for (int i = 0; i < 20000; ++i) {
      (void)w.write_point(10, i * 0.125, i / 3.0, -i * 1e-3);
      (void)w.write_i16(70, static_cast<std::int16_t>(i));
      (void)w.write_string(8, "Layer name");
      (void)w.write_handle(5, 0x1000u + static_cast<unsigned>(i));
    }
    bytes += sink.bytes().size();
    benchmark::DoNotOptimize(sink.bytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_DxfTextGroups)->Unit(benchmark::kMillisecond);

void BM_DxfBinaryGroups(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    dravelin::DxfBufferSink sink(1 << 22);
    auto w = dravelin::DxfBinaryWriter::create(sink);
    for (int i = 0; i < 20000; ++i) {
      (void)w->write_point(10, i * 0.125, i / 3.0, -i * 1e-3);
      (void)w->write_i16(70, static_cast<std::int16_t>(i));
      (void)w->write_string(8, "Layer name");
      (void)w->write_handle(5, 0x1000u + static_cast<unsigned>(i));
    }
    bytes += sink.bytes().size();
    benchmark::DoNotOptimize(sink.bytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_DxfBinaryGroups)->Unit(benchmark::kMillisecond);

// 5000 layers, 500 line types and 500 text styles, written whole.
void BM_DxfWriteLargeTables(benchmark::State& state, bool binary) {
  dravelin::CadDocument doc;
  for (int i = 0; i < 5000; ++i) {
    dravelin::LayerRecord layer("Layer " + std::to_string(i));
    layer.color = dravelin::CadColor::rgb(static_cast<std::uint8_t>(i), 40, 200);
    layer.description = "Layer number " + std::to_string(i);
    (void)doc.layers.add(std::move(layer));
  }
  for (int i = 0; i < 500; ++i) {
    dravelin::LineTypeRecord lt("Dash " + std::to_string(i), "__ __");
    lt.elements.resize(4);
    (void)doc.line_types.add(std::move(lt));
    (void)doc.text_styles.add(dravelin::TextStyleRecord("Style " + std::to_string(i)));
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto written = dravelin::write_dxf_to_bytes({doc, 9, binary});
    if (!written) {
      state.SkipWithError("write failed");
      return;
    }
    bytes += written->bytes.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_DxfWriteLargeTables, text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DxfWriteLargeTables, binary, true)->Unit(benchmark::kMillisecond);

// 50,000 dimensions of the nine kinds in turn and 10,000 splines of 100 weighted control points
// each, in model space.
dravelin::CadDocument dimensions_and_splines() {
  dravelin::CadDocument doc;
  constexpr std::uint8_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
  for (int i = 0; i < 50000; ++i) {
    const double x = i * 0.5;
    dravelin::DimensionType d = dravelin::new_dimension_entity(kCodes[i % 9]);
    std::visit(
        [&](auto& k) {
          if constexpr (requires { k.first_point; }) k.first_point = {x, 1, 0}, k.second_point = {x + 3, 5, 0};
          if constexpr (requires { k.feature_location; }) k.feature_location = {x, 2, 0}, k.leader_end = {x, 7, 0};
        },
        d.kind);
    dravelin::DimensionGeometry& g = dravelin::dimension_geometry(d);
    g.text_middle_point = {x + 1.5, 3.25, 0};
    g.block_name = "*D" + std::to_string(i + 1);
    g.measurement = dravelin::dimension_measurement(d);
    (void)doc.add_entity_to_space(std::move(d));
  }
  for (int i = 0; i < 10000; ++i) {
    std::vector<dravelin::Vector3> points;
    points.reserve(100);
    for (int j = 0; j < 100; ++j) points.push_back({i + j * 0.01, std::sin(j * 0.1) * i, 0});
    dravelin::SplineEntity s = dravelin::new_spline_from_points(3, std::move(points));
    s.rational = true;
    s.weights.assign(100, 1.25);
    (void)doc.add_entity_to_space(std::move(s));
  }
  doc.next_handle_seed();
  return doc;
}

// The whole document written each iteration.
void write_document(benchmark::State& state, const dravelin::CadDocument& doc, bool binary) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto written = dravelin::write_dxf_to_bytes({doc, 9, binary});
    if (!written) {
      state.SkipWithError("write failed");
      return;
    }
    bytes += written->bytes.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_DxfWriteDimensionsAndSplines(benchmark::State& state, bool binary) {
  write_document(state, dimensions_and_splines(), binary);
}
BENCHMARK_CAPTURE(BM_DxfWriteDimensionsAndSplines, text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DxfWriteDimensionsAndSplines, binary, true)->Unit(benchmark::kMillisecond);

// 10,000 pattern hatches, each bounded by one path of 50 line edges around a circle, with two
// pattern lines, in model space.
dravelin::CadDocument hatches() {
  dravelin::CadDocument doc;
  for (int i = 0; i < 10000; ++i) {
    dravelin::Hatch h = dravelin::new_hatch_entity();
    h.solid_fill = false;
    h.pattern.name = "ANSI37";
    h.pattern.lines = {{0.7853981633974483, 0, 0, -0.0883883476483184, 0.0883883476483184, {0.125, -0.0625}},
                       {2.356194490192345, 0, 0, -0.0883883476483184, -0.0883883476483184, {0.125, -0.0625}}};
    dravelin::HatchBoundaryPath path;
    path.flags = 1;
    for (int j = 0; j < 50; ++j) {
      const double a0 = j * 2 * 3.141592653589793 / 50, a1 = (j + 1) * 2 * 3.141592653589793 / 50;
      path.edges.emplace_back(dravelin::LineEdge{{i * 10 + std::cos(a0), std::sin(a0)},
                                                 {i * 10 + std::cos(a1), std::sin(a1)}});
    }
    h.boundary_paths.push_back(std::move(path));
    h.seed_points = {{i * 10.0, 0}};
    (void)doc.add_entity_to_space(dravelin::Boxed<dravelin::Hatch>(std::move(h)));
  }
  doc.next_handle_seed();
  return doc;
}

void BM_DxfWriteHatches(benchmark::State& state, bool binary) { write_document(state, hatches(), binary); }
BENCHMARK_CAPTURE(BM_DxfWriteHatches, text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DxfWriteHatches, binary, true)->Unit(benchmark::kMillisecond);

// The document read once; each iteration writes its text DXF into a size-limited sink.
void BM_DxfWriteCorpusDwg(benchmark::State& state, const char* release) {
  const std::string dwg = ovik_bench::corpus_dwg_example(release);
  const auto file = std::make_shared<const Bytes>(dwg.begin(), dwg.end());
  if (file->empty()) {
    state.SkipWithError("no corpus DWG drawing");
    return;
  }
  dravelin::DwgReader reader;
  reader.input = file;
  reader.options.failsafe = true;
  auto read = dravelin::read_dwg_document(reader);
  if (!read) {
    state.SkipWithError("read failed");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    dravelin::DxfSizeLimitedSink sink(std::size_t{1} << 30);
    auto written = dravelin::write_dxf_document({read->first, 255, false}, sink);
    if (!written) {
      state.SkipWithError("write failed");
      return;
    }
    bytes += sink.bytes().size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_DxfWriteCorpusDwg, r13, "r13")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DxfWriteCorpusDwg, r2000, "2000")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DxfWriteCorpusDwg, r2018, "2018")->Unit(benchmark::kMicrosecond);

}  // namespace dxf_write_bench
