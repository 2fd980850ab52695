// TRIM and EXTEND as automation actions: one pick on a drawing of 100,000 lines (goal: well
// under 10 ms), and a fence that trims 10,000 lines in one action. Each iteration starts again
// from the same drawing (a shared copy, so only what the action edits is copied).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <random>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace {

namespace doc = ovik::doc;
namespace engine = ovik::engine;
using nlohmann::json;

[[maybe_unused]] const bool kFamiliesInstalled = engine::install_command_families();

doc::Handle add_line(doc::Drawing& d, double x0, double y0, double x1, double y1) {
  return *doc::add_entity(d, doc::SpaceRef::model(), doc::EntityCommon{},
                          doc::make_kind(doc::Line{{x0, y0, 0}, {x1, y1, 0}}));
}

struct PickDrawing {
  engine::Session session = engine::new_session();
  std::shared_ptr<const doc::Drawing> start;
  doc::Handle trimmed;   // crossed by two lines around its middle
  doc::Handle extended;  // a boundary lies ahead of its end
};

// 100,000 lines of length 5 to 60 in every direction over a square of 10,000 units, and two
// horizontal lines of our own in the middle.
PickDrawing& pick_drawing() {
  static PickDrawing p = [] {
    PickDrawing out;
    engine::start_new_drawing(out.session, false);
    doc::Drawing& d = engine::drawing_make_mut(out.session.documents[0]);
    std::mt19937 rng(30);
    std::uniform_real_distribution<double> at(0.0, 10000.0);
    std::uniform_real_distribution<double> len(5.0, 60.0);
    std::uniform_real_distribution<double> turn(0.0, 6.283185307179586);
    for (int i = 0; i < 99'996; ++i) {
      const double x = at(rng), y = at(rng), a = turn(rng), l = len(rng);
      add_line(d, x, y, x + l * std::cos(a), y + l * std::sin(a));
    }
    out.trimmed = add_line(d, 5000, 5000.5, 5010, 5000.5);
    add_line(d, 5003, 4990, 5003, 5010);
    add_line(d, 5007, 4990, 5007, 5010);
    out.extended = add_line(d, 5020, 5000.25, 5024, 5000.25);
    out.start = out.session.documents[0].drawing;
    return out;
  }();
  return p;
}

void run_pick(benchmark::State& state, std::string_view id, doc::Handle h, double x, double y) {
  PickDrawing& p = pick_drawing();
  engine::DocumentSlot& slot = p.session.documents[0];
  const json args{{"handle", doc::handle_hex(h)}, {"pick", {x, y}}};
  for (auto _ : state) {
    state.PauseTiming();
    slot.drawing = p.start;
    slot.undo = {};
    state.ResumeTiming();
    auto r = engine::execute_action(p.session, id, args);
    if (!r) state.SkipWithError(r.error().to_string().c_str());
    benchmark::DoNotOptimize(r);
  }
}

void BM_TrimPick100kLines(benchmark::State& state) {
  run_pick(state, "trim", pick_drawing().trimmed, 5005, 5000.5);
}
BENCHMARK(BM_TrimPick100kLines)->Unit(benchmark::kMillisecond);

void BM_ExtendPick100kLines(benchmark::State& state) {
  run_pick(state, "extend", pick_drawing().extended, 5023.5, 5000.25);
}
BENCHMARK(BM_ExtendPick100kLines)->Unit(benchmark::kMillisecond);

// 10,000 vertical lines one unit apart between two long horizontal edges; the fence runs along
// the middle and trims every line between the edges.
void BM_TrimFence10kLines(benchmark::State& state) {
  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  doc::Drawing& d = engine::drawing_make_mut(s.documents[0]);
  for (int i = 0; i < 10'000; ++i) add_line(d, i + 0.5, -5, i + 0.5, 5);
  add_line(d, -1, -2, 10'001, -2);
  add_line(d, -1, 2, 10'001, 2);
  const std::shared_ptr<const doc::Drawing> start = s.documents[0].drawing;
  const json args{{"fence", {{-0.7, 0.1}, {10'000.7, 0.1}}}};
  for (auto _ : state) {
    state.PauseTiming();
    s.documents[0].drawing = start;
    s.documents[0].undo = {};
    state.ResumeTiming();
    auto r = engine::execute_action(s, "trim", args);
    if (!r || (*r)["trimmed"] != 10'000) state.SkipWithError(r ? r->dump().c_str() : r.error().to_string().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TrimFence10kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
