// Quick select and select similar over a model space of 1,000,000 mixed objects on ten layers:
// quick select by layer (and by type and layer), and select similar from one line with the
// default mode (layer and name) and with mode 0 (every line).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <random>
#include <string>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "mixed_drawing.hpp"

namespace {

using nlohmann::json;
using ovik::engine::Session;

constexpr int kQselectLayers = 10;

// A session whose drawing holds the mixed objects, object i on layer "L<i mod 10>".
struct QselectBenchSession {
  Session session = ovik::engine::new_session();
  std::string line_handle;  // a line on layer L3

  QselectBenchSession() {
    ovik::engine::install_command_families();
    ovik::engine::start_new_drawing(session, false);
    ovik::doc::Drawing& d = **ovik::engine::active_drawing_mut(session);
    std::mt19937_64 rng(1234);
    for (std::size_t i = 0; i < bench_drawing::kMixedObjects; ++i) {
      ovik::doc::EntityCommon common;
      common.layer = "L" + std::to_string(i % kQselectLayers);
      const ovik::doc::EntityKind kind = bench_drawing::mixed_kind(rng);
      const bool line = ovik::doc::kind_if<ovik::doc::Line>(kind) != nullptr;
      const auto h = ovik::doc::add_entity(d, ovik::doc::SpaceRef::model(), std::move(common), kind);
      if (line && i % kQselectLayers == 3 && line_handle.empty()) line_handle = ovik::doc::handle_hex(*h);
    }
  }
};

QselectBenchSession& qselect_bench_session() {
  static QselectBenchSession s;
  return s;
}

void run_tool(benchmark::State& state, std::string_view id, const json& args) {
  QselectBenchSession& b = qselect_bench_session();
  std::size_t selected = 0;
  for (auto _ : state) {
    auto r = ovik::engine::execute_action(b.session, id, args);
    if (!r) {
      state.SkipWithError(r.error().to_string().c_str());
      return;
    }
    selected = (*r)["selected"].get<std::size_t>();
  }
  state.counters["selected"] = static_cast<double>(selected);
}

void BM_QselectByLayer(benchmark::State& state) { run_tool(state, "qselect", {{"layer", "L3"}}); }
BENCHMARK(BM_QselectByLayer)->Unit(benchmark::kMillisecond);

void BM_QselectByTypeAndLayer(benchmark::State& state) {
  run_tool(state, "qselect", {{"type", "Circle"}, {"layer", "l7"}});
}
BENCHMARK(BM_QselectByTypeAndLayer)->Unit(benchmark::kMillisecond);

void BM_SelectSimilarLayerAndName(benchmark::State& state) {
  run_tool(state, "selectsimilar", {{"handle", qselect_bench_session().line_handle}});
}
BENCHMARK(BM_SelectSimilarLayerAndName)->Unit(benchmark::kMillisecond);

void BM_SelectSimilarEveryLine(benchmark::State& state) {
  run_tool(state, "selectsimilar", {{"handle", qselect_bench_session().line_handle}, {"mode", 0}});
}
BENCHMARK(BM_SelectSimilarEveryLine)->Unit(benchmark::kMillisecond);

}  // namespace
