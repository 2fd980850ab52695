// The TRIM command and EXTRIM on big drawings: 100 picks of the interactive TRIM, each keeping a
// snapshot for the in-command Undo, on a drawing of 1,000,000 lines (the memory the snapshots
// hold is reported); EXTRIM across a drawing of 100,000 lines (time and peak memory); and the
// drag highlight of a fence a millionth long over a circle of radius 1,000,000.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/cmd/modify/trim_machine.hpp"
#include "engine/command/actions.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "proc_status.hpp"

namespace {

namespace doc = ovik::doc;
namespace engine = ovik::engine;
using nlohmann::json;

[[maybe_unused]] const bool kFamiliesReady = engine::install_command_families();

doc::Handle put_line(doc::Drawing& d, double x0, double y0, double x1, double y1) {
  return *doc::add_entity(d, doc::SpaceRef::model(), doc::EntityCommon{},
                          doc::make_kind(doc::Line{{x0, y0, 0}, {x1, y1, 0}}));
}

// 100 picks, each on a short line between two cutting lines of its own, among 1,000,000 lines in
// all. The memory figure is what the drawing and its 100 snapshots hold beyond the drawing alone.
void BM_TrimPicksWithUndo1MObjects(benchmark::State& state) {
  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  {
    doc::Drawing& d = engine::drawing_make_mut(s.documents[0]);
    for (int i = 0; i < 100; ++i) {
      const double x = i * 10.0;
      put_line(d, x, 0, x + 6, 0);
      put_line(d, x + 2, -1, x + 2, 1);
      put_line(d, x + 4, -1, x + 4, 1);
    }
    for (int i = 300; i < 1'000'000; ++i) {
      const double x = (i % 1000) * 10.0, y = 100.0 + (i / 1000) * 10.0;
      put_line(d, x, y, x + 5, y + 5);
    }
  }
  engine::View view;
  view.center = {500, 0};
  view.height = 20;
  engine::set_document_view(s.documents[0], view);
  const std::shared_ptr<const doc::Drawing> start = s.documents[0].drawing;
  long held_kib = 0;
  std::size_t depth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.documents[0].drawing = start;
    s.documents[0].undo = {};
    engine::TrimExtendMachine m(false);
    (void)m.machine_start(s);
    const long before = bench::status_kib("VmRSS:");
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) {
      auto r = m.machine_on_input(s, engine::CommandInput::point({i * 10.0 + 3, 0}));
      if (!r) state.SkipWithError(r.error().to_string().c_str());
    }
    state.PauseTiming();
    held_kib = bench::status_kib("VmRSS:") - before;
    depth = m.undo_depth();
    state.ResumeTiming();
  }
  state.counters["undo_snapshots"] = static_cast<double>(depth);
  state.counters["snapshots_rss_KiB"] = static_cast<double>(held_kib);
}
BENCHMARK(BM_TrimPicksWithUndo1MObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

// A long cutting line across 100,000 short vertical lines; EXTRIM removes everything above it.
void BM_Extrim100kLines(benchmark::State& state) {
  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  doc::Handle edge;
  {
    doc::Drawing& d = engine::drawing_make_mut(s.documents[0]);
    for (int i = 0; i < 100'000; ++i) {
      const double x = (i % 10'000) + 0.5, y = (i / 10'000) * 30.0;
      put_line(d, x, y - 1, x, y + 1);
    }
    edge = put_line(d, -1, 0, 10'001, 0);
  }
  const std::shared_ptr<const doc::Drawing> start = s.documents[0].drawing;
  const json args{{"edge", doc::handle_hex(edge)}, {"side", {5000, 0.5}}};
  for (auto _ : state) {
    state.PauseTiming();
    s.documents[0].drawing = start;
    s.documents[0].undo = {};
    state.ResumeTiming();
    auto r = engine::execute_action(s, "extrim", args);
    if (!r || (*r)["trimmed"] != 10'000) state.SkipWithError(r ? r->dump().c_str() : r.error().to_string().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["peak_rss_KiB"] = static_cast<double>(bench::status_kib("VmHWM:"));
}
BENCHMARK(BM_Extrim100kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The drag highlight of a fence a millionth long over a circle of radius 1,000,000 cut by a line,
// with a pixel of a millionth.
void BM_FenceHighlightTinyFenceHugeCircle(benchmark::State& state) {
  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  {
    doc::Drawing& d = engine::drawing_make_mut(s.documents[0]);
    (void)doc::add_entity(d, doc::SpaceRef::model(), doc::EntityCommon{}, doc::make_kind(doc::Circle{{0, 0, 0}, 1e6}));
    put_line(d, 0, -2e6, 0, 2e6);
  }
  engine::View view;
  view.center = {1e6, 0};
  view.height = 1e-6;
  engine::set_document_view(s.documents[0], view);
  engine::TrimExtendMachine m(false);
  (void)m.machine_start(s);
  (void)m.machine_on_input(s, engine::CommandInput::keyword("Fence"));
  (void)m.machine_on_input(s, engine::CommandInput::point({1e6 - 5e-7, 0}));
  for (auto _ : state) {
    auto shown = m.drag_preview(s, {1e6 + 5e-7, 0});
    benchmark::DoNotOptimize(shown);
    auto hover = m.hover_preview(s, doc::Handle{0x100}, {1e6, 0});
    benchmark::DoNotOptimize(hover);
  }
}
BENCHMARK(BM_FenceHighlightTinyFenceHugeCircle)->Unit(benchmark::kMillisecond);

}  // namespace
