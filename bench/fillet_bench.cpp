// FILLET and CHAMFER of every corner of one big closed polyline.
//
// - BM_FilletPolylineTool/100000: the `fillet` tool with `polyline` true on a closed polyline of
//   100,000 corners (the whole action path: snapshot, the rewrite, upkeep, one undo record).
// - BM_FilletPolylineCorners/100000: the corner geometry alone.
// - BM_ChamferPolylineTool/100000: the `chamfer` tool on the same polyline.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "geom/fillet.hpp"

namespace {

namespace eng = ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

[[maybe_unused]] const bool kFilletFamiliesInstalled = eng::install_command_families();

// A closed star of `corners` vertices alternating between radii 1000 and 990: every corner is
// sharp and its neighbours leave room for a radius of 1.
std::vector<ovik::geom::BulgeVertex> star(std::int64_t corners) {
  std::vector<ovik::geom::BulgeVertex> v;
  v.reserve(static_cast<std::size_t>(corners));
  for (std::int64_t i = 0; i < corners; ++i) {
    const double a = 2.0 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(corners);
    const double r = i % 2 == 0 ? 1000.0 : 990.0;
    v.push_back({{r * std::cos(a), r * std::sin(a)}});
  }
  return v;
}

eng::Session star_session(std::int64_t corners) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::LwPolyline p;
  p.vertices = star(corners);
  p.closed = true;
  if (!doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(std::move(p)), doc::Handle{0x100}))) {
    std::abort();
  }
  d.handle_seed = 0x101;
  eng::Session s = eng::new_session();
  eng::open_document(s, std::move(d), "star", std::nullopt);
  return s;
}

void run_tool(benchmark::State& state, const char* id, json args, const char* key) {
  const std::int64_t corners = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    eng::Session s = star_session(corners);
    state.ResumeTiming();
    auto r = eng::execute_action(s, id, args);
    if (!r || (*r)[key] != corners) std::abort();
    state.PauseTiming();
    { eng::Session gone = std::move(s); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * corners);
}

void BM_FilletPolylineTool(benchmark::State& state) {
  run_tool(state, "fillet", {{"handle", "100"}, {"polyline", true}, {"radius", 0.01}}, "filleted");
}
BENCHMARK(BM_FilletPolylineTool)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChamferPolylineTool(benchmark::State& state) {
  run_tool(state, "chamfer", {{"handle", "100"}, {"polyline", true}, {"d1", 0.01}}, "chamfered");
}
BENCHMARK(BM_ChamferPolylineTool)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilletPolylineCorners(benchmark::State& state) {
  const std::vector<ovik::geom::BulgeVertex> v = star(state.range(0));
  for (auto _ : state) {
    ovik::geom::CornerRounding out = ovik::geom::fillet_polyline_corners(v, true, 0.01);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilletPolylineCorners)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
