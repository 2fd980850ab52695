// The property tools on a drawing of a million lines, all of them selected: "properties.set" of
// a colour through JSON action execution (argument checks, lock test per object, the edit of
// every object, the undo record) and "properties.describe" (resolving, counting and merging the
// six rows of the General group over every object).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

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

constexpr std::uint64_t kPropsFirst = 0x100;
constexpr std::uint64_t kPropsCount = 1'000'000;

[[maybe_unused]] const bool kPropsFamiliesInstalled = eng::install_command_families();

// A session with a million lines open, every one of them selected.
eng::Session props_session() {
  doc::Drawing d = doc::new_imperial_drawing();
  std::vector<doc::Handle> all;
  all.reserve(kPropsCount);
  for (std::uint64_t i = 0; i < kPropsCount; ++i) {
    const double x = static_cast<double>(i);
    const doc::Handle h{kPropsFirst + i};
    if (!doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(doc::Line{{x, 0, 0}, {x + 10, 5, 0}}), h))) {
      std::abort();
    }
    all.push_back(h);
  }
  d.handle_seed = kPropsFirst + kPropsCount;
  eng::Session s = eng::new_session();
  eng::open_document(s, std::move(d), "lines", std::nullopt);
  eng::set_selection(s, std::move(all));
  return s;
}

void BM_PropertiesSetColour(benchmark::State& st) {
  eng::Session s = props_session();
  int colour = 1;
  for (auto _ : st) {
    auto r = eng::execute_action(s, "properties.set", json{{"color", colour}});
    if (!r || (*r)["changed"] != kPropsCount) std::abort();
    colour = colour % 255 + 1;
  }
  st.counters["objects"] = static_cast<double>(kPropsCount);
}
BENCHMARK(BM_PropertiesSetColour)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PropertiesDescribe(benchmark::State& st) {
  eng::Session s = props_session();
  for (auto _ : st) {
    auto r = eng::execute_action(s, "properties.describe", json::object());
    if (!r || (*r)["count"] != kPropsCount) std::abort();
    benchmark::DoNotOptimize(r);
  }
  st.counters["objects"] = static_cast<double>(kPropsCount);
}
BENCHMARK(BM_PropertiesDescribe)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
