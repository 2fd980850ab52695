// Block references in pictures at 2400 × 1600: 100,000 references to a block of 10 entities
// (1,000,000 entities drawn), through the display list alone and with the rasteriser. The
// counter `parallel_equals_sequential` says whether the parallel build gave the sequential list.
// The clipped variant gives every reference a clip boundary over half of its block.

#include <benchmark/benchmark.h>

#include <random>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/raster.hpp"

namespace block_bench {

using namespace ovik;

doc::Drawing make_references(bool clipped) {
  doc::Drawing d = doc::new_drawing();
  doc::Block blk;
  blk.name = "TEN";
  for (std::uint64_t i = 0; i < 10; ++i) {
    const double a = double(i) * 0.6;
    doc::Entity e = doc::entity_from_kind(
        doc::make_kind(doc::Line{{0, 0, 0}, {std::cos(a), std::sin(a), 0}}), doc::Handle{0x10 + i});
    if (i % 2 == 0) e.common.color = colour::ByBlock{};
    (void)doc::store_insert(blk.entities, std::move(e));
  }
  d.blocks.insert(std::move(blk));
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> pos(0, 1000), turn(0, 6.28), size(0.5, 2);
  for (std::uint64_t i = 0; i < 100'000; ++i) {
    doc::Insert r;
    r.block = "TEN";
    r.insert = {pos(rng), pos(rng) * 0.66, 0};
    const double s = size(rng);
    r.scale = {s, s, 1};
    r.rotation = turn(rng);
    if (clipped) r.clip = doc::InsertClip{{{-1, -1}, {0.5, 1}}, true, i % 2 == 1};
    doc::Entity e = doc::entity_from_kind(doc::make_kind(std::move(r)), doc::Handle{0x1000 + i});
    e.common.color = colour::Index{static_cast<std::uint8_t>(1 + i % 250)};
    (void)doc::store_insert(d.model_space, std::move(e));
  }
  return d;
}

const doc::Drawing& many_references() {
  static const doc::Drawing d = make_references(false);
  return d;
}

const doc::Drawing& many_clipped_references() {
  static const doc::Drawing d = make_references(true);
  return d;
}

void references_display_list(benchmark::State& state, const doc::Drawing& d) {
  std::size_t items = 0;
  for (auto _ : state) {
    render::DisplayList l = render::build_display_list(d, render::export_render_options());
    items = l.items.size();
    benchmark::DoNotOptimize(l.items.data());
  }
  state.counters["items"] = static_cast<double>(items);
  const render::DisplayList seq =
      render::build_display_list(d, render::export_render_options(), false, render::BuildMode::Sequential);
  const render::DisplayList par =
      render::build_display_list(d, render::export_render_options(), false, render::BuildMode::Parallel);
  state.counters["parallel_equals_sequential"] = seq == par ? 1.0 : 0.0;
  state.counters["nested_entities"] = static_cast<double>(seq.nested_entity_count);
}
void BM_References100kDisplayList(benchmark::State& state) { references_display_list(state, many_references()); }
BENCHMARK(BM_References100kDisplayList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClippedReferences100kDisplayList(benchmark::State& state) {
  references_display_list(state, many_clipped_references());
}
BENCHMARK(BM_ClippedReferences100kDisplayList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_References100kPicture(benchmark::State& state) {
  const doc::Drawing& d = many_references();
  render::RasterStyle style;
  for (int i = 0; i < 3; ++i) style.background[i] = render::kScreenBackground[i];
  for (auto _ : state) {
    const render::DisplayList l = render::build_display_list(d, render::export_render_options());
    const render::RasterView v = render::fit_render_view(l.bounds_min, l.bounds_max, 2400, 1600, 0.05);
    auto p = render::rasterize_display_list(l, v, style);
    benchmark::DoNotOptimize(p->rgba.data());
  }
}
BENCHMARK(BM_References100kPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace block_bench
