// Flattening a large bulge polyline: the work the renderer and the hatch boundaries do on every
// regeneration of a big outline.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>

#include "geom/polyline.hpp"

namespace {

using ovik::geom::BulgePolyline;
using ovik::geom::BulgeVertex;
using ovik::geom::Vec2;

constexpr std::size_t kVertices = 1'000'000;
// A display tolerance of a hundredth of a drawing unit, on pieces 1 to 10 units long.
constexpr double kTolerance = 0.01;

// A closed outline wandering like a drawn boundary: pieces of 1 to 10 units in slowly turning
// directions, half of them straight and half arcs with bulges of magnitude 0.05 to 1.
const BulgePolyline& big_polyline() {
  static const BulgePolyline poly = [] {
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> step(1.0, 10.0);
    std::uniform_real_distribution<double> turn(-0.6, 0.6);
    std::uniform_real_distribution<double> bulge(0.05, 1.0);
    std::bernoulli_distribution arc(0.5);
    std::bernoulli_distribution left(0.5);
    BulgePolyline p;
    p.closed = true;
    p.vertices.reserve(kVertices);
    Vec2 at{0.0, 0.0};
    double heading = 0.0;
    for (std::size_t i = 0; i < kVertices; ++i) {
      const double b = arc(rng) ? (left(rng) ? 1.0 : -1.0) * bulge(rng) : 0.0;
      p.vertices.push_back(BulgeVertex{at, b, 0.0, 0.0});
      heading += turn(rng);
      at += Vec2{std::cos(heading), std::sin(heading)} * step(rng);
    }
    return p;
  }();
  return poly;
}

// A budget large enough that no piece is cut short: every arc is flattened in full.
void BM_PolylineFlatten1M(benchmark::State& state) {
  const BulgePolyline& poly = big_polyline();
  std::size_t points = 0;
  for (auto _ : state) {
    std::size_t budget = std::numeric_limits<std::size_t>::max();
    const auto out = ovik::geom::flatten_polyline(poly, kTolerance, budget);
    points = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kVertices));
}
BENCHMARK(BM_PolylineFlatten1M)->Unit(benchmark::kMillisecond);

// The default flattening: its 4,000,000-point budget runs out part way, after which pieces give
// only their ends.
void BM_PolylineFlattenDefault1M(benchmark::State& state) {
  const BulgePolyline& poly = big_polyline();
  std::size_t points = 0;
  for (auto _ : state) {
    const auto out = ovik::geom::flatten_polyline_default(poly, kTolerance);
    points = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kVertices));
}
BENCHMARK(BM_PolylineFlattenDefault1M)->Unit(benchmark::kMillisecond);

}  // namespace
