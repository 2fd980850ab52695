// MOVE, COPY, ERASE and OOPS of many selected lines through JSON action execution (the whole
// path a command takes: snapshot, the edit, the finite check, upkeep and one undo record).
//
// - BM_MoveSelected/1000000: one move of a million selected lines (goal: under a second).
// - BM_CopySelected/100000: one copy of 100,000 selected lines.
// - BM_EraseThenOops/1000000: an erase of a million selected lines and the OOPS that brings
//   them back; counters `erase_s` and `oops_s` split the time.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <vector>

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

[[maybe_unused]] const bool kModifyFamiliesInstalled = eng::install_command_families();

// A session whose drawing holds `count` lines, all of them selected.
eng::Session selected_lines(std::uint64_t count) {
  doc::Drawing d = doc::new_imperial_drawing();
  std::vector<doc::Handle> handles;
  handles.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i);
    const doc::Handle h{0x100 + i};
    if (!doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(doc::Line{{x, 0, 0}, {x + 1, 1, 0}}), h))) {
      std::abort();
    }
    handles.push_back(h);
  }
  d.handle_seed = 0x100 + count;
  eng::Session s = eng::new_session();
  eng::open_document(s, std::move(d), "lines", std::nullopt);
  eng::active_slot(s)->selection = std::move(handles);
  return s;
}

void run_or_abort(eng::Session& s, const char* id, const json& args) {
  if (!eng::execute_action(s, id, args)) std::abort();
}

// One run of the action per iteration on a fresh session; only the action is timed.
void time_action(benchmark::State& state, const char* id, const json& args) {
  for (auto _ : state) {
    state.PauseTiming();
    eng::Session s = selected_lines(static_cast<std::uint64_t>(state.range(0)));
    state.ResumeTiming();
    run_or_abort(s, id, args);
    state.PauseTiming();
    s = eng::Session();
    state.ResumeTiming();
  }
}

void BM_MoveSelected(benchmark::State& state) { time_action(state, "move", json{{"delta", {5, 0}}}); }
BENCHMARK(BM_MoveSelected)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopySelected(benchmark::State& state) { time_action(state, "copy", json{{"delta", {0, 5}}}); }
BENCHMARK(BM_CopySelected)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EraseThenOops(benchmark::State& state) {
  double erase_s = 0.0;
  double oops_s = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::Session s = selected_lines(static_cast<std::uint64_t>(state.range(0)));
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    run_or_abort(s, "erase", json::object());
    const auto t1 = std::chrono::steady_clock::now();
    run_or_abort(s, "oops", json::object());
    const auto t2 = std::chrono::steady_clock::now();
    erase_s += std::chrono::duration<double>(t1 - t0).count();
    oops_s += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    if (eng::active_drawing(s)->model_space.size() != static_cast<std::size_t>(state.range(0))) std::abort();
    s = eng::Session();
    state.ResumeTiming();
  }
  state.counters["erase_s"] = erase_s / static_cast<double>(state.iterations());
  state.counters["oops_s"] = oops_s / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EraseThenOops)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
