// A large drawing to PDF and SVG: 100,000 lines and circles on 10 layers, as `convert` plots model
// space onto its default paper, with compressed and with uncompressed page content, and as one
// SVG document; the file size is reported as the counter "bytes".

#include <benchmark/benchmark.h>

#include <random>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "plot/plan.hpp"
#include "plot/svg_plot.hpp"

namespace {

using namespace ovik;

const doc::Drawing& pdf_drawing() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::new_imperial_drawing();
    for (int i = 0; i < 10; ++i) {
      doc::Layer l;
      l.name = "L" + std::to_string(i);
      l.color = colour::Index{static_cast<std::uint8_t>(1 + i)};
      d.layers.push_back(l);
    }
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0, 1000), len(-5, 5), rad(0.5, 3);
    for (std::uint64_t i = 0; i < 100'000; ++i) {
      const double x = pos(rng), y = pos(rng) * 0.66;
      doc::Entity e = i % 2 == 0 ? doc::entity_from_kind(doc::make_kind(doc::Line{{x, y, 0}, {x + len(rng), y + len(rng), 0}}),
                                                        doc::Handle{0x100 + i})
                                 : doc::entity_from_kind(doc::make_kind(doc::Circle{{x, y, 0}, rad(rng)}), doc::Handle{0x100 + i});
      e.common.layer = "L" + std::to_string(i % 10);
      (void)doc::store_insert(d.model_space, std::move(e));
    }
    return d;
  }();
  return d;
}

void BM_PlotPdf100k(benchmark::State& state) {
  const doc::Drawing& d = pdf_drawing();
  plot::PlotOptions options;
  options.compress = state.range(0) != 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pdf = plot::plan_plot_pages(d, {plot::PlotSheet::model()}, options);
    if (!pdf) {
      state.SkipWithError(pdf.error().text().c_str());
      return;
    }
    bytes = pdf->bytes.size();
    benchmark::DoNotOptimize(pdf->bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlotPdf100k)->ArgName("compressed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlotSvg100k(benchmark::State& state) {
  const doc::Drawing& d = pdf_drawing();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = plot::write_svg_plot(d, std::nullopt, true, std::nullopt).take_embedded();
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlotSvg100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
