// Tangent circles, rectangles and polygons at volume: the three-tangent solver over random
// lines and circles, and RECTANG and POLYGON typed many times in one script.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "geom/tangent.hpp"

namespace {

namespace eng = ovik::engine;
using ovik::geom::TangentCircle;
using ovik::geom::TangentLine;
using ovik::geom::TangentPick;
using ovik::geom::Vec2;

[[maybe_unused]] const bool kShapeFamiliesInstalled = eng::install_command_families();

// Triples of random lines and circles, each picked at a random point on it.
std::vector<std::array<TangentPick, 3>> random_triples(std::size_t n) {
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> coord(-100.0, 100.0);
  std::uniform_real_distribution<double> radius(1.0, 30.0);
  std::uniform_real_distribution<double> turn(0.0, 6.283185307179586);
  auto one = [&]() -> TangentPick {
    if (rng() % 2 == 0) {
      const Vec2 a{coord(rng), coord(rng)};
      const Vec2 b{coord(rng), coord(rng)};
      return {TangentLine{a, b}, a + (b - a) * 0.5};
    }
    const Vec2 c{coord(rng), coord(rng)};
    const double r = radius(rng);
    const double t = turn(rng);
    return {TangentCircle{c, r}, c + Vec2{std::cos(t), std::sin(t)} * r};
  };
  std::vector<std::array<TangentPick, 3>> out(n);
  for (auto& triple : out) triple = {one(), one(), one()};
  return out;
}

void BM_ThreeTangentSolves(benchmark::State& state) {
  const auto triples = random_triples(static_cast<std::size_t>(state.range(0)));
  std::size_t solved = 0;
  for (auto _ : state) {
    solved = 0;
    for (const auto& triple : triples) {
      if (ovik::geom::three_tangent_circle(triple)) ++solved;
    }
    benchmark::DoNotOptimize(solved);
  }
  state.counters["solved"] = static_cast<double>(solved);
  state.counters["solves_per_second"] = benchmark::Counter(
      static_cast<double>(triples.size()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreeTangentSolves)->Arg(10'000)->Unit(benchmark::kMillisecond);

// n commands of one kind, each on its own line.
std::string shape_script(int n, bool polygons) {
  std::string script;
  for (int i = 0; i < n; ++i) {
    const std::string x = std::to_string(i % 100 * 20);
    const std::string y = std::to_string(i / 100 * 20);
    if (polygons) {
      script += "polygon " + std::to_string(3 + i % 8) + " " + x + "," + y + " i @5,0\n";
    } else {
      script += "rectang " + x + "," + y + " @10,5\n";
    }
  }
  return script;
}

void run_shapes(benchmark::State& state, bool polygons) {
  const int n = static_cast<int>(state.range(0));
  const std::string script = shape_script(n, polygons);
  for (auto _ : state) {
    eng::Session s = eng::new_session();
    eng::start_new_drawing(s, false);
    auto r = eng::run_script(s, script);
    if (!r || eng::active_drawing(s)->model_space.size() != static_cast<std::size_t>(n)) {
      state.SkipWithError("script failed");
      break;
    }
  }
  state.counters["commands_per_second"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RectangScript(benchmark::State& state) { run_shapes(state, false); }
void BM_PolygonScript(benchmark::State& state) { run_shapes(state, true); }
BENCHMARK(BM_RectangScript)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonScript)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
