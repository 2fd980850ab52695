#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "geom/spline.hpp"
#include "geom/spline_intersect.hpp"
#include "geom/spline_nearest.hpp"

using namespace ovik::geom;

namespace {

// A clamped uniform cubic with `n` control points along x, waving with the given amplitude,
// frequency and phase.
Spline crossing_wave(std::size_t n, double amp, double freq, double phase) {
  Spline s;
  s.degree = 3;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    s.control.push_back({x, amp * std::sin(x * freq + phase)});
  }
  s.knots.assign(4, 0.0);
  for (std::size_t j = 1; j < n - 3; ++j) s.knots.push_back(static_cast<double>(j));
  s.knots.insert(s.knots.end(), 4, static_cast<double>(n - 3));
  return s;
}

// Two cubics of 1,000 control points each that cross a few hundred times.
void BM_SplineSplineIntersections(benchmark::State& state) {
  const Spline a = crossing_wave(1000, 10.0, 0.37, 0.0);
  const Spline b = crossing_wave(1000, 8.0, 0.23, 1.0);
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<Vec2> pts = spline_spline_intersections(a, b);
    found = pts.size();
    benchmark::DoNotOptimize(pts.data());
  }
  state.counters["points"] = static_cast<double>(found);
}
BENCHMARK(BM_SplineSplineIntersections)->Unit(benchmark::kMillisecond);

// A line across the whole of such a spline.
void BM_LineSplineIntersections(benchmark::State& state) {
  const Spline s = crossing_wave(1000, 10.0, 0.37, 0.0);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto hits = spline_segment_intersections(s, {-5.0, -3.0}, {1005.0, 2.0});
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["points"] = static_cast<double>(found);
}
BENCHMARK(BM_LineSplineIntersections)->Unit(benchmark::kMillisecond);

// Projecting points onto such a spline, the span hulls skipping the far spans.
void BM_SplineNearestParam(benchmark::State& state) {
  const Spline s = crossing_wave(1000, 10.0, 0.37, 0.0);
  for (auto _ : state) {
    double acc = 0.0;
    for (int i = 0; i < 100; ++i) acc += *spline_nearest_param(s, {i * 9.97, 12.0});
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SplineNearestParam)->Unit(benchmark::kMillisecond);

}  // namespace
