// 10,000 fillet solves between an ellipse and a spline (the circles of one radius touching both),
// each with its own ellipse, as FILLET would ask for them one pick after another.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geom/fillet_curves.hpp"

namespace {

using namespace ovik::geom;

void BM_EllipseSplineFilletSolves10k(benchmark::State& state) {
  Spline wave;
  wave.degree = 3;
  wave.control = {{-6, 1}, {-3, -2}, {0, 2}, {3, -2}, {6, 1}, {9, 0}};
  wave.knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  const FilletCurve spline = fillet_shapes::SplineCurve{wave};
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (int i = 0; i < 10'000; ++i) {
      const double shift = (i % 100) * 0.01;
      const FilletCurve ellipse = fillet_shapes::Ellipse{EllipticArc{{shift, 1.5 + shift}, {3, 0.5}, 0.5, 0, kTwoPi}};
      const std::vector<FilletSolution> s = fillet_solutions(ellipse, spline, 0.5, {});
      found += s.size();
      benchmark::DoNotOptimize(s);
    }
  }
  state.counters["solutions"] = static_cast<double>(found);
}
BENCHMARK(BM_EllipseSplineFilletSolves10k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
