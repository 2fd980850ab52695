#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "geom/spline.hpp"
#include "geom/spline_fit.hpp"

using namespace ovik::geom;

namespace {

// A clamped cubic with `n` control points on a wavy path, uniform interior knots.
Spline wavy_cubic(std::size_t n, bool rational) {
  Spline s;
  s.degree = 3;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    s.control.push_back({x, std::sin(x * 0.37) * 10.0});
    if (rational) s.weights.push_back(1.0 + 0.5 * std::cos(x));
  }
  for (int i = 0; i < 4; ++i) s.knots.push_back(0.0);
  for (std::size_t j = 1; j < n - 3; ++j) s.knots.push_back(static_cast<double>(j));
  for (int i = 0; i < 4; ++i) s.knots.push_back(static_cast<double>(n - 3));
  return s;
}

constexpr std::size_t kPoints = 1'000'000;

void BM_SplinePoints(benchmark::State& state) {
  const Spline s = wavy_cubic(1000, state.range(0) != 0);
  const SplineDomain d = spline_domain(s);
  const double step = (d.hi - d.lo) / static_cast<double>(kPoints - 1);
  for (auto _ : state) {
    double acc = 0.0;
    for (std::size_t i = 0; i < kPoints; ++i) {
      const Vec2 p = spline_point_at(s, d.lo + step * static_cast<double>(i));
      acc += p.x + p.y;
    }
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_SplinePoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SplineDerivatives(benchmark::State& state) {
  const Spline s = wavy_cubic(1000, false);
  const SplineDomain d = spline_domain(s);
  const double step = (d.hi - d.lo) / static_cast<double>(kPoints - 1);
  for (auto _ : state) {
    double acc = 0.0;
    for (std::size_t i = 0; i < kPoints; ++i) {
      const Vec2 p = spline_derivative_at(s, d.lo + step * static_cast<double>(i));
      acc += p.x + p.y;
    }
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_SplineDerivatives)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

std::vector<Vec2> spiral_points(std::size_t n) {
  std::vector<Vec2> p;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = static_cast<double>(i) * 0.0015, r = 10.0 + static_cast<double>(i) * 0.001;
    p.push_back({std::cos(a) * r, std::sin(a) * r});
  }
  return p;
}

// Interpolating 4000 fit points: Chord, SqrtChord and Uniform, open and closed.
void BM_SplineFit(benchmark::State& state) {
  const std::vector<Vec2> pts = spiral_points(4000);
  FitOptions o;
  o.knots = static_cast<KnotParam>(state.range(0));
  const bool closed = state.range(1) != 0;
  for (auto _ : state) {
    Spline s = fit_spline(pts, closed, o);
    benchmark::DoNotOptimize(s.control.data());
  }
}
BENCHMARK(BM_SplineFit)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
