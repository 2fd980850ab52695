// The command line and JSON action execution at volume: a script of 100,000 lines, each running
// a small registered command that asks for a point and a number and adds a circle, and 100,000
// actions with JSON arguments that add a circle each. Every command and action goes the whole
// way: name lookup, availability, the guarded machine, the finite-coordinates check, upkeep and
// one undo step.
//
// The centre comes through point entry (typed "x,y" read as a point in the current UCS).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/registry.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/json_args.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"

namespace {

namespace eng = ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

constexpr int kLines = 100'000;

eng::CommandResult<doc::Handle> add_circle(eng::Session& s, ovik::geom::Vec2 centre, double radius) {
  auto d = eng::active_drawing_mut(s);
  if (!d) return std::unexpected(d.error());
  auto added = doc::add_entity(**d, doc::SpaceRef::model(), doc::EntityCommon{},
                               doc::make_kind(doc::Circle{{centre.x, centre.y, 0.0}, radius}));
  if (!added) return std::unexpected(eng::failed("no such space"));
  return *added;
}

// CIRCLE-like: "Specify center point", then "Specify radius".
class BenchCircleMachine final : public eng::CommandMachine {
 public:
  std::string machine_name() const override { return "BCIRCLE"; }
  eng::Prompt machine_prompt(const eng::Session&) const override {
    if (!centre_) return eng::Prompt("Specify center point", eng::PromptAccepts{.point = true});
    eng::Prompt p("Specify radius", eng::PromptAccepts{.point = true, .number = true});
    p.base_point = centre_;
    return p;
  }
  eng::StepResult machine_on_input(eng::Session& s, eng::CommandInput input) override {
    if (const auto* p = input.get_if<eng::CommandInput::Point>(); p && !centre_) {
      centre_ = p->point;
      return eng::Step::Continue;
    }
    const auto* t = input.get_if<eng::CommandInput::Text>();
    if (!t) return eng::Step::Continue;
    if (!centre_) {
      const auto parts = ovik::base::split(t->text, ',');
      const auto x = parts.size() == 2 ? eng::parse_f64(parts[0]) : std::nullopt;
      const auto y = parts.size() == 2 ? eng::parse_f64(parts[1]) : std::nullopt;
      if (!x || !y) return std::unexpected(eng::failed("Invalid point."));
      centre_ = ovik::geom::Vec2{*x, *y};
      return eng::Step::Continue;
    }
    const auto r = eng::parse_f64(t->text);
    if (!r || !(*r > 0.0)) return std::unexpected(eng::failed("Requires a positive number."));
    auto added = add_circle(s, *centre_, *r);
    if (!added) return std::unexpected(added.error());
    return eng::Step::Done;
  }

 private:
  std::optional<ovik::geom::Vec2> centre_;
};

eng::CommandResult<json> bench_circle_action(eng::Session& s, const json& args) {
  auto at = eng::point_arg("bcircle", args, "at", {});
  if (!at) return std::unexpected(at.error());
  auto r = eng::number_arg("bcircle", args, "radius");
  if (!r) return std::unexpected(r.error());
  auto added = add_circle(s, *at, *r);
  if (!added) return std::unexpected(added.error());
  return eng::handle_result(*added);
}

std::vector<eng::ActionDescriptor> bench_registrar() {
  eng::ActionDescriptor d;
  d.id = "bcircle";
  d.title = "Bench Circle";
  d.availability = eng::require_open_drawing;
  d.factory = [](eng::Session&) -> eng::CommandResult<eng::MachinePtr> {
    return std::make_unique<BenchCircleMachine>();
  };
  d.handler = bench_circle_action;
  d.edits_drawing = true;
  return {d};
}

[[maybe_unused]] const bool kBenchRegistered = eng::add_action_registrar(bench_registrar);
[[maybe_unused]] const bool kFamiliesInstalled = eng::install_command_families();

void BM_ScriptLines(benchmark::State& state) {
  std::string script;
  for (int i = 0; i < kLines; ++i) {
    script += "bcircle " + std::to_string(i % 1000) + "," + std::to_string(i / 1000) + " " +
              std::to_string(1 + i % 7) + "\n";
  }
  for (auto _ : state) {
    eng::Session s = eng::new_session();
    eng::start_new_drawing(s, false);
    auto r = eng::run_script(s, script);
    if (!r || eng::active_drawing(s)->model_space.size() != kLines) state.SkipWithError("script failed");
    benchmark::DoNotOptimize(s.output->lines.size());
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JsonActions(benchmark::State& state) {
  std::vector<json> args;
  args.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    args.push_back(json{{"at", {i % 1000, i / 1000}}, {"radius", 1 + i % 7}});
  }
  for (auto _ : state) {
    eng::Session s = eng::new_session();
    eng::start_new_drawing(s, false);
    for (const json& a : args) {
      auto r = eng::execute_action(s, "bcircle", a);
      if (!r) {
        state.SkipWithError("action failed");
        break;
      }
      benchmark::DoNotOptimize(r->size());
    }
  }
  state.counters["actions_per_second"] =
      benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JsonActions)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
