// The drawing commands at volume: PLINE typed with many vertices (each vertex updates the one
// polyline in the drawing in place, so the time grows linearly with the vertex count), and the
// arc constructions the ARC variants and the polyline arc options run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/arc_construct.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"

namespace {

namespace eng = ovik::engine;
using ovik::geom::Vec2;

[[maybe_unused]] const bool kDrawFamiliesInstalled = eng::install_command_families();

// "pline" and a zigzag of n vertices, every tenth segment an arc, then Enter.
std::string pline_script(int n) {
  std::string script = "pline";
  for (int i = 0; i < n; ++i) {
    if (i % 10 == 5) script += " a";
    if (i % 10 == 6) script += " l";
    script += " " + std::to_string(i) + "," + std::to_string(i % 2);
  }
  script += "\n\n";
  return script;
}

void BM_PlineScript(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string script = pline_script(n);
  for (auto _ : state) {
    eng::Session s = eng::new_session();
    eng::start_new_drawing(s, false);
    auto r = eng::run_script(s, script);
    const ovik::doc::Drawing* d = eng::active_drawing(s);
    if (!r || d->model_space.size() != 1) {
      state.SkipWithError("script failed");
      break;
    }
    const auto* pl = ovik::doc::kind_if<ovik::doc::LwPolyline>(d->model_space.begin()->kind);
    if (!pl || pl->vertices.size() != static_cast<std::size_t>(n)) state.SkipWithError("wrong polyline");
  }
  state.SetComplexityN(n);
  state.counters["vertices_per_second"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlineScript)->Arg(2500)->Arg(5000)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

constexpr int kConstructions = 1'000'000;

void BM_ArcConstructions1M(benchmark::State& state) {
  std::mt19937_64 rng(28);
  std::uniform_real_distribution<double> coord(-100.0, 100.0);
  std::uniform_real_distribution<double> angle(-6.0, 6.0);
  struct Input {
    Vec2 a, b;
    double value;
  };
  std::vector<Input> inputs(1024);
  for (Input& in : inputs) in = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, angle(rng)};
  for (auto _ : state) {
    std::size_t made = 0;
    for (int i = 0; i < kConstructions; ++i) {
      const Input& in = inputs[static_cast<std::size_t>(i) & 1023];
      std::optional<eng::ArcGeom> arc;
      switch (i % 5) {
        case 0: arc = eng::arc_start_centre_angle(in.a, in.b, in.value); break;
        case 1: arc = eng::arc_start_centre_chord(in.a, in.b, in.value * 20.0); break;
        case 2: arc = eng::arc_start_end_angle(in.a, in.b, in.value); break;
        case 3: arc = eng::arc_start_tangent_end(in.a, Vec2{std::cos(in.value), std::sin(in.value)}, in.b); break;
        default: arc = eng::arc_start_end_radius(in.a, in.b, in.value * 50.0); break;
      }
      if (arc && eng::arc_is_storable(*arc)) ++made;
      benchmark::DoNotOptimize(arc);
    }
    state.counters["arcs"] = static_cast<double>(made);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kConstructions);
}
BENCHMARK(BM_ArcConstructions1M)->Unit(benchmark::kMillisecond);

}  // namespace
