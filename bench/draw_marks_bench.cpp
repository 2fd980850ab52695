// MEASURE and REVCLOUD at their limits: 20,000 marks along a spline of 1,000 control points, and
// a cloud of 20,000 arcs around a circle of radius 1e6. Each run starts from the same drawing.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/draw/divide.hpp"
#include "engine/cmd/draw/revcloud.hpp"
#include "engine/cmd/draw/segment_path.hpp"
#include "engine/cmd/families.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "geom/spline_fit.hpp"

namespace {

namespace eng = ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;
using ovik::geom::Vec2;

[[maybe_unused]] const bool kMarksFamiliesInstalled = eng::install_command_families();

struct Prepared {
  eng::Session session = eng::new_session();
  std::shared_ptr<const doc::Drawing> start;
  doc::Handle object;
};

// A session holding one object; the drawing it starts from is kept to go back to.
std::unique_ptr<Prepared> prepared(doc::EntityKind kind) {
  auto p = std::make_unique<Prepared>();
  eng::start_new_drawing(p->session, false);
  p->object = *eng::session_add_entity(p->session, std::move(kind));
  p->start = eng::active_slot(p->session)->drawing;
  return p;
}

void BM_MeasureSplineOfThousandControlPoints(benchmark::State& state) {
  std::vector<Vec2> control;
  for (int i = 0; i < 1000; ++i) control.push_back({i * 1.0, (i % 2) * 3.0 + std::sin(i * 0.1) * 10.0});
  doc::EntityKind spline = doc::make_kind(ovik::geom::clamped_uniform_spline(std::move(control), 3));
  const double total = eng::path_length(*eng::entity_to_segments(spline));
  auto p = prepared(std::move(spline));
  const json args{{"handle", doc::handle_hex(p->object)}, {"length", total / 20000.0}};
  std::size_t marks = 0;
  for (auto _ : state) {
    eng::active_slot(p->session)->drawing = p->start;
    auto r = eng::measure_action(p->session, args);
    if (!r) {
      state.SkipWithError("measure failed");
      break;
    }
    marks = (*r)["handles"].size();
  }
  state.counters["marks"] = static_cast<double>(marks);
}
BENCHMARK(BM_MeasureSplineOfThousandControlPoints)->Unit(benchmark::kMillisecond);

void BM_RevcloudAroundHugeCircle(benchmark::State& state) {
  auto p = prepared(doc::make_kind(doc::Circle{{0, 0, 0}, 1e6}));
  const double perimeter = 2.0 * 3.141592653589793 * 1e6;
  const json args{{"handle", doc::handle_hex(p->object)}, {"arcLength", perimeter / 20000.0}};
  std::size_t arcs = 0;
  for (auto _ : state) {
    eng::active_slot(p->session)->drawing = p->start;
    auto r = eng::revcloud_action(p->session, args);
    if (!r) {
      state.SkipWithError("revcloud failed");
      break;
    }
    const auto e = doc::find_entity(*eng::active_drawing(p->session), *doc::parse_handle_hex((*r)["handle"].get<std::string>()));
    arcs = doc::kind_if<doc::LwPolyline>(e->kind)->vertices.size();
  }
  state.counters["arcs"] = static_cast<double>(arcs);
}
BENCHMARK(BM_RevcloudAroundHugeCircle)->Unit(benchmark::kMillisecond);

}  // namespace
