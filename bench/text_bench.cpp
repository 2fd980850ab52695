// Texts in pictures: 100,000 single-line texts of 10 characters in the built-in stroke font,
// through the display list and the rasteriser at 2400 × 1600, and one text's run alone.

#include <benchmark/benchmark.h>

#include <random>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "fonts/text_run.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/raster.hpp"

namespace {

using namespace ovik;

const doc::Drawing& text_drawing() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::new_drawing();
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(0, 1000), angle(0, 6.283185307179586);
    std::uniform_int_distribution<int> letter('A', 'Z');
    for (std::uint64_t i = 0; i < 100'000; ++i) {
      doc::Text t;
      for (int k = 0; k < 10; ++k) t.value.push_back(static_cast<char>(letter(rng)));
      t.insert = {pos(rng), pos(rng) * 0.66, 0};
      t.height = 2.5;
      t.widthFactor = 1;
      t.rotation = i % 4 == 0 ? angle(rng) : 0.0;
      t.halign = static_cast<doc::HAlign>(i % 3);
      t.style = "Standard";
      (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(std::move(t)), doc::Handle{0x100 + i}));
    }
    return d;
  }();
  return d;
}

void BM_TextDisplayList100k(benchmark::State& state) {
  const doc::Drawing& d = text_drawing();
  std::size_t items = 0;
  for (auto _ : state) {
    render::DisplayList l = render::build_display_list(d, render::export_render_options());
    items = l.items.size();
    benchmark::DoNotOptimize(l.items.data());
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_TextDisplayList100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextDisplayListAndRaster100k(benchmark::State& state) {
  const doc::Drawing& d = text_drawing();
  render::RasterStyle style;
  for (int i = 0; i < 3; ++i) style.background[i] = render::kScreenBackground[i];
  for (auto _ : state) {
    const render::DisplayList l = render::build_display_list(d, render::export_render_options());
    const render::RasterView v = render::fit_render_view(l.bounds_min, l.bounds_max, 2400, 1600, 0.05);
    auto p = render::rasterize_display_list(l, v, style);
    benchmark::DoNotOptimize(p->rgba.data());
  }
}
BENCHMARK(BM_TextDisplayListAndRaster100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokeTextRun10(benchmark::State& state) {
  for (auto _ : state) {
    fonts::GlyphRun run = fonts::stroke_text_run("QUICK%%d FOX", 2.5, 1.0, 0.0);
    benchmark::DoNotOptimize(run.strokes.data());
  }
}
BENCHMARK(BM_StrokeTextRun10);

}  // namespace
