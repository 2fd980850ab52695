// Line types and hatches in pictures at 2400 × 1600: 100,000 dashed lines, and 10,000 ANSI31
// hatches of 1 × 1 unit, through the display list and the rasteriser.

#include <benchmark/benchmark.h>

#include <random>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/linetype.hpp"
#include "render/raster.hpp"

namespace {

using namespace ovik;

const doc::Drawing& dashed_lines() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::new_drawing();
    d.linetypes.push_back(render::linetype_from_dashes("DASHED", "__ __", std::vector<double>{0.5, -0.25}));
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> pos(0, 1000), len(-5, 5);
    for (std::uint64_t i = 0; i < 100'000; ++i) {
      const double x = pos(rng), y = pos(rng) * 0.66;
      doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Line{{x, y, 0}, {x + len(rng), y + len(rng), 0}}),
                                            doc::Handle{0x100 + i});
      e.common.linetype = "DASHED";
      (void)doc::store_insert(d.model_space, std::move(e));
    }
    return d;
  }();
  return d;
}

const doc::Drawing& small_hatches() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::new_drawing();
    for (std::uint64_t i = 0; i < 10'000; ++i) {
      const double x = double(i % 100) * 1.5, y = double(i / 100) * 1.5;
      doc::Hatch h;
      h.pattern = "ANSI31";
      h.scale = 1;
      doc::BoundaryLoop l;
      for (geom::Vec2 p : {geom::Vec2{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}) l.vertices.push_back({p, 0, 0, 0});
      h.loops.push_back(std::move(l));
      (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(std::move(h)), doc::Handle{0x100 + i}));
    }
    return d;
  }();
  return d;
}

void run_picture(benchmark::State& state, const doc::Drawing& d) {
  render::RasterStyle style;
  for (int i = 0; i < 3; ++i) style.background[i] = render::kScreenBackground[i];
  std::size_t items = 0;
  for (auto _ : state) {
    const render::DisplayList l = render::build_display_list(d, render::export_render_options());
    const render::RasterView v = render::fit_render_view(l.bounds_min, l.bounds_max, 2400, 1600, 0.05);
    auto p = render::rasterize_display_list(l, v, style);
    items = l.items.size();
    benchmark::DoNotOptimize(p->rgba.data());
  }
  state.counters["items"] = static_cast<double>(items);
}

void BM_DashedLines100kPicture(benchmark::State& state) { run_picture(state, dashed_lines()); }
BENCHMARK(BM_DashedLines100kPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DashedLines100kDisplayList(benchmark::State& state) {
  for (auto _ : state) {
    render::DisplayList l = render::build_display_list(dashed_lines(), render::export_render_options());
    benchmark::DoNotOptimize(l.items.data());
  }
}
BENCHMARK(BM_DashedLines100kDisplayList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ansi31Hatches10kPicture(benchmark::State& state) { run_picture(state, small_hatches()); }
BENCHMARK(BM_Ansi31Hatches10kPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ansi31Hatches10kDisplayList(benchmark::State& state) {
  for (auto _ : state) {
    render::DisplayList l = render::build_display_list(small_hatches(), render::export_render_options());
    benchmark::DoNotOptimize(l.items.data());
  }
}
BENCHMARK(BM_Ansi31Hatches10kDisplayList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
