// Pictures of a large drawing: 100,000 lines and circles on 10 layers, as the PNG export makes
// them at 2400 × 1600: the display list, the rasteriser and the PNG encoder, each alone and all
// together.

#include <benchmark/benchmark.h>

#include <random>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/png.hpp"
#include "render/raster.hpp"

namespace {

using namespace ovik;

const doc::Drawing& big_drawing() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::new_drawing();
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

render::RasterStyle screen_style() {
  render::RasterStyle s;
  for (int i = 0; i < 3; ++i) s.background[i] = render::kScreenBackground[i];
  return s;
}

void BM_RenderDisplayList100k(benchmark::State& state) {
  const doc::Drawing& d = big_drawing();
  for (auto _ : state) {
    render::DisplayList l = render::build_display_list(d, render::export_render_options());
    benchmark::DoNotOptimize(l.items.data());
  }
}
BENCHMARK(BM_RenderDisplayList100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderRaster100k(benchmark::State& state) {
  const render::DisplayList l = render::build_display_list(big_drawing(), render::export_render_options());
  const render::RasterView v = render::fit_render_view(l.bounds_min, l.bounds_max, 2400, 1600, 0.05);
  for (auto _ : state) {
    auto p = render::rasterize_display_list(l, v, screen_style());
    benchmark::DoNotOptimize(p->rgba.data());
  }
}
BENCHMARK(BM_RenderRaster100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderPngEncode100k(benchmark::State& state) {
  const render::DisplayList l = render::build_display_list(big_drawing(), render::export_render_options());
  const render::RasterView v = render::fit_render_view(l.bounds_min, l.bounds_max, 2400, 1600, 0.05);
  const auto p = render::rasterize_display_list(l, v, screen_style());
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = render::encode_pixmap_png(*p);
    bytes = png->size();
    benchmark::DoNotOptimize(png->data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderPngEncode100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Display list and raster together: the goal is under a second.
void BM_RenderListAndRaster100k(benchmark::State& state) {
  const doc::Drawing& d = big_drawing();
  for (auto _ : state) {
    const render::DisplayList l = render::build_display_list(d, render::export_render_options());
    const render::RasterView v = render::fit_render_view(l.bounds_min, l.bounds_max, 2400, 1600, 0.05);
    auto p = render::rasterize_display_list(l, v, screen_style());
    benchmark::DoNotOptimize(p->rgba.data());
  }
}
BENCHMARK(BM_RenderListAndRaster100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderExportPng100k(benchmark::State& state) {
  const doc::Drawing& d = big_drawing();
  for (auto _ : state) {
    auto png = render::export_drawing_png(d, 2400, 1600, std::nullopt);
    benchmark::DoNotOptimize(png->bytes.data());
  }
}
BENCHMARK(BM_RenderExportPng100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
