// The layer tools on a drawing of two million lines, one million of them on layer Walls, plus a
// hundred blocks that do not use it: "layer.set" renaming Walls (every object on it gets the new
// name; the blocks stay shared with the undo snapshot) through JSON action execution with its
// undo record, and the "layer" listing (the used-layer walk over every object).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <utility>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace {

namespace eng = ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

constexpr std::uint64_t kLayerBenchCount = 2'000'000;

[[maybe_unused]] const bool kLayerBenchFamiliesInstalled = eng::install_command_families();

eng::Session layer_bench_session() {
  doc::Drawing d = doc::new_imperial_drawing();
  d.layers.push_back(doc::new_layer("Walls"));
  std::uint64_t next = 0x100;
  for (std::uint64_t i = 0; i < kLayerBenchCount; ++i) {
    const double x = static_cast<double>(i);
    doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Line{{x, 0, 0}, {x + 10, 5, 0}}), doc::Handle{next++});
    if (i % 2 == 0) e.common.layer = "Walls";
    if (!doc::store_insert(d.model_space, std::move(e))) std::abort();
  }
  for (int b = 0; b < 100; ++b) {
    doc::Block block = doc::new_block("B" + std::to_string(b));
    for (int i = 0; i < 100; ++i)
      if (!doc::store_insert(block.entities, doc::entity_from_kind(doc::make_kind(doc::Line{}), doc::Handle{next++})))
        std::abort();
    d.blocks.insert(std::move(block));
  }
  d.handle_seed = next;
  eng::Session s = eng::new_session();
  eng::open_document(s, std::move(d), "layers", std::nullopt);
  return s;
}

void BM_LayerRenameUsedLayer(benchmark::State& st) {
  eng::Session s = layer_bench_session();
  bool flip = false;
  for (auto _ : st) {
    const json args = flip ? json{{"name", "Partitions"}, {"newName", "Walls"}} : json{{"name", "Walls"}, {"newName", "Partitions"}};
    if (!eng::execute_action(s, "layer.set", args)) std::abort();
    flip = !flip;
  }
  st.counters["objects"] = static_cast<double>(kLayerBenchCount);
}
BENCHMARK(BM_LayerRenameUsedLayer)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_LayerList(benchmark::State& st) {
  eng::Session s = layer_bench_session();
  for (auto _ : st) {
    auto r = eng::execute_action(s, "layer", json::object());
    if (!r || (*r)["layers"].size() != 3) std::abort();
    benchmark::DoNotOptimize(r);
  }
  st.counters["objects"] = static_cast<double>(kLayerBenchCount);
}
BENCHMARK(BM_LayerList)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
