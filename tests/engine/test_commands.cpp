// The test commands, registered with the process-wide registry before any test runs.

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

#include "base/strings.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/registry.hpp"
#include "engine/document/units.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/undo.hpp"
#include "session_test_util.hpp"

namespace engine_test {

using namespace ovik::engine;
using ovik::doc::Handle;
using nlohmann::json;

std::vector<std::string>& command_log() {
  static std::vector<std::string> log;
  return log;
}

Handle add_test_point(Session& s, double x, double y) {
  ovik::doc::Drawing* d = *active_drawing_mut(s);
  auto added = ovik::doc::add_entity(*d, ovik::doc::SpaceRef::model(), ovik::doc::EntityCommon{},
                                     ovik::doc::make_kind(ovik::doc::Point{{x, y, 0.0}}));
  return *added;
}

namespace {

// Asks for values; logs each ("name:value"). Ends after one value, or at Enter or eXit.
class TestValueMachine final : public CommandMachine {
 public:
  TestValueMachine(std::string name, bool until_enter) : name_(std::move(name)), until_enter_(until_enter) {}
  std::string machine_name() const override { return base_upper(); }
  Prompt machine_prompt(const Session&) const override {
    Prompt p("Enter value", PromptAccepts{.number = true, .enter = true});
    if (until_enter_) return std::move(p).with_keywords({"Undo", "eXit"});
    return p;
  }
  StepResult machine_on_input(Session&, CommandInput input) override {
    if (input.is<CommandInput::Enter>()) return Step::Done;
    if (const auto* k = input.get_if<CommandInput::Keyword>()) {
      command_log().push_back(name_ + ":" + k->keyword);
      return k->keyword == "eXit" ? Step::Done : Step::Continue;
    }
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      command_log().push_back(name_ + ":" + t->text);
      return until_enter_ ? Step::Continue : Step::Done;
    }
    return Step::Continue;
  }

 private:
  std::string base_upper() const { return ovik::base::to_ascii_upper(name_); }
  std::string name_;
  bool until_enter_;
};

// Adds a point for every point given (or "x,y" text); Enter ends it.
class TestDrawMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "TDRAW"; }
  Prompt machine_prompt(const Session&) const override {
    return Prompt("Specify point", PromptAccepts{.point = true, .enter = true});
  }
  StepResult machine_on_input(Session& s, CommandInput input) override {
    if (input.is<CommandInput::Enter>()) return Step::Done;
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      add_test_point(s, p->point.x, p->point.y);
      return Step::Continue;
    }
    const auto* t = input.get_if<CommandInput::Text>();
    if (!t) return Step::Continue;
    const auto parts = ovik::base::split(t->text, ',');
    auto x = parts.size() == 2 ? parse_f64(parts[0]) : std::nullopt;
    auto y = parts.size() == 2 ? parse_f64(parts[1]) : std::nullopt;
    if (!x || !y) return std::unexpected(failed("Invalid point."));
    add_test_point(s, *x, *y);
    return Step::Continue;
  }
};

// Adds a point when it starts, then fails with a bad index on the first input.
class TestBoomMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "TBOOM"; }
  Prompt machine_prompt(const Session&) const override {
    return Prompt("Enter index", PromptAccepts{.number = true, .enter = true});
  }
  StepResult machine_start(Session& s) override {
    add_test_point(s, 1.0, 1.0);
    return Step::Continue;
  }
  StepResult machine_on_input(Session& s, CommandInput input) override {
    add_test_point(s, 2.0, 2.0);
    const std::vector<int> items{1, 2, 3};
    const auto* t = input.get_if<CommandInput::Text>();
    const int value = items.at(t ? std::stoul(t->text) : 99);
    command_log().push_back("tboom:" + std::to_string(value));
    return Step::Continue;
  }
};

// Its prompt fails.
class TestPromptBoomMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "TPROMPTBOOM"; }
  Prompt machine_prompt(const Session&) const override { throw std::runtime_error("no prompt today"); }
  StepResult machine_start(Session& s) override {
    add_test_point(s, 3.0, 3.0);
    return Step::Continue;
  }
  StepResult machine_on_input(Session&, CommandInput) override { return Step::Done; }
};

// Replaces the drawing itself, as undo or open do.
class TestReplaceMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "TREPLACE"; }
  Prompt machine_prompt(const Session&) const override { return Prompt("", PromptAccepts{.enter = true}); }
  StepResult machine_start(Session& s) override {
    active_slot(s)->drawing = std::make_shared<ovik::doc::Drawing>(ovik::doc::new_imperial_drawing());
    return Step::Done;
  }
  StepResult machine_on_input(Session&, CommandInput) override { return Step::Done; }
};

// Walks one step back through the history on its first input, then throws.
class TestStepBoomMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "TSTEPBOOM"; }
  Prompt machine_prompt(const Session&) const override { return Prompt("Go", PromptAccepts{.enter = true}); }
  StepResult machine_on_input(Session& s, CommandInput) override {
    (void)undo_one_step(s);
    throw std::runtime_error("after the step");
  }
};

template <class M, class... Args>
MachineFactory factory_of(Args... args) {
  return [=](Session&) -> CommandResult<MachinePtr> { return std::make_unique<M>(args...); };
}

CommandResult<json> no_result(Session&, const json&) { return json(); }

ActionDescriptor test_action(std::string_view id, std::string_view title) {
  ActionDescriptor a;
  a.id = id;
  a.title = title;
  a.availability = require_open_drawing;
  a.handler = no_result;
  return a;
}

CommandResult<json> add_point_handler(Session& s, const json& args) {
  CommandResult<ovik::geom::Vec2> at = point_arg("tadd", args, "at", {});
  if (!at) return std::unexpected(at.error());
  return handle_result(add_test_point(s, at->x, at->y));
}

std::vector<ActionDescriptor> test_registrar() {
  std::vector<ActionDescriptor> all;

  ActionDescriptor cmda = test_action("cmda", "Command A");
  cmda.factory = factory_of<TestValueMachine>(std::string("cmda"), false);
  all.push_back(cmda);

  ActionDescriptor cmdb = test_action("cmdb", "Command B");
  cmdb.aliases = {"cb"};
  cmdb.factory = factory_of<TestValueMachine>(std::string("cmdb"), true);
  all.push_back(cmdb);

  ActionDescriptor tzoom = test_action("tzoom", "Test Zoom");
  tzoom.factory = factory_of<TestValueMachine>(std::string("tzoom"), false);
  tzoom.transparent = true;
  tzoom.availability = always_available;
  all.push_back(tzoom);

  ActionDescriptor tdraw = test_action("tdraw", "Test Draw");
  tdraw.factory = factory_of<TestDrawMachine>();
  tdraw.edits_drawing = true;
  all.push_back(tdraw);

  ActionDescriptor tboom = test_action("tboom", "Test Boom");
  tboom.factory = factory_of<TestBoomMachine>();
  tboom.edits_drawing = true;
  all.push_back(tboom);

  ActionDescriptor tpromptboom = test_action("tpromptboom", "Test Prompt Boom");
  tpromptboom.factory = factory_of<TestPromptBoomMachine>();
  tpromptboom.edits_drawing = true;
  all.push_back(tpromptboom);

  ActionDescriptor treplace = test_action("treplace", "Test Replace");
  treplace.factory = factory_of<TestReplaceMachine>();
  all.push_back(treplace);

  ActionDescriptor tsel = test_action("tsel", "Test Select");
  tsel.factory = [](Session&) -> CommandResult<MachinePtr> {
    return std::make_unique<SelectThenAction>("tselact", "TSEL", std::nullopt, false);
  };
  all.push_back(tsel);

  ActionDescriptor tlayoff = test_action("tlayoff", "Test Per Pick");
  tlayoff.factory = [](Session&) -> CommandResult<MachinePtr> {
    return std::make_unique<SelectThenAction>("tselact", "TLAYOFF", std::string("Select an object"), true);
  };
  all.push_back(tlayoff);

  ActionDescriptor tsingle = test_action("tsingle", "Test Single");
  tsingle.factory = [](Session&) -> CommandResult<MachinePtr> {
    return std::make_unique<SelectThenAction>("tselact", "TSINGLE", std::string("Select one"), false);
  };
  all.push_back(tsingle);

  ActionDescriptor tselact = test_action("tselact", "Test Selection Action");
  tselact.handler = [](Session&, const json& args) -> CommandResult<json> {
    command_log().push_back("tselact:" + std::to_string(args.at("handles").size()));
    return json{{"message", "acted"}};
  };
  all.push_back(tselact);

  ActionDescriptor tadd = test_action("tadd", "Test Add");
  tadd.aliases = {"ta"};
  tadd.shortcut = "Cmd+T";
  tadd.menu = {"Test", "Add"};
  tadd.params = "{at: [x, y]} -> {handle}";
  tadd.edits_drawing = true;
  tadd.handler = add_point_handler;
  all.push_back(tadd);

  ActionDescriptor tfail = test_action("tfail", "Test Fail");
  tfail.edits_drawing = true;
  tfail.handler = [](Session&, const json&) -> CommandResult<json> {
    return std::unexpected(invalid_params("tfail", "`n` is required"));
  };
  all.push_back(tfail);

  ActionDescriptor tpartial = test_action("tpartial", "Test Partial");
  tpartial.edits_drawing = true;
  tpartial.handler = [](Session& s, const json&) -> CommandResult<json> {
    add_test_point(s, 5.0, 5.0);
    return std::unexpected(failed("stopped half way"));
  };
  all.push_back(tpartial);

  ActionDescriptor tthrow = test_action("tthrow", "Test Throw");
  tthrow.edits_drawing = true;
  tthrow.handler = [](Session& s, const json& args) -> CommandResult<json> {
    add_test_point(s, 6.0, 6.0);
    set_selection(s, {Handle{0x999}});
    const std::vector<int> items{1, 2};
    return json(items.at(args.value("index", 0u)));
  };
  all.push_back(tthrow);

  ActionDescriptor tinf = test_action("tinf", "Test Infinite");
  tinf.edits_drawing = true;
  tinf.handler = [](Session& s, const json&) -> CommandResult<json> {
    return handle_result(add_test_point(s, INFINITY, 0.0));
  };
  all.push_back(tinf);

  ActionDescriptor tinfo = test_action("tinfo", "Test Info");
  tinfo.handler = [](Session&, const json&) -> CommandResult<json> {
    return json{{"message", "first line\r\nsecond line"}};
  };
  all.push_back(tinfo);

  ActionDescriptor techo = test_action("techo", "Test Echo");
  techo.availability = always_available;
  techo.transparent = true;
  techo.handler = [](Session&, const json& args) -> CommandResult<json> { return args; };
  all.push_back(techo);

  ActionDescriptor tbadfactory = test_action("tbadfactory", "Test Bad Factory");
  tbadfactory.factory = [](Session&) -> CommandResult<MachinePtr> { throw std::runtime_error("no machine"); };
  all.push_back(tbadfactory);

  ActionDescriptor tselreq = test_action("tselreq", "Test Needs Selection");
  tselreq.availability = require_selection;
  all.push_back(tselreq);

  // Moves the point with that handle one unit along x: an edit of one object.
  ActionDescriptor tnudge = test_action("tnudge", "Test Nudge");
  tnudge.edits_drawing = true;
  tnudge.handler = [](Session& s, const json& args) -> CommandResult<json> {
    const std::optional<Handle> h = json_handle(args.value("handle", json()));
    ovik::doc::Entity* e = h ? ovik::doc::store_get_mut((*active_drawing_mut(s))->model_space, *h) : nullptr;
    auto* point = e ? ovik::doc::kind_if<ovik::doc::Point>(e->kind) : nullptr;
    if (!point) return std::unexpected(failed("no such point"));
    point->p.x += 1.0;
    return json();
  };
  all.push_back(tnudge);

  // Walk one step back through the history (as the undo commands do, without the records-undo
  // flag), then fail or throw.
  ActionDescriptor tstepfail = test_action("tstepfail", "Test Step Fail");
  tstepfail.handler = [](Session& s, const json&) -> CommandResult<json> {
    (void)undo_one_step(s);
    return std::unexpected(failed("failed after the step"));
  };
  all.push_back(tstepfail);
  ActionDescriptor tstepthrow = test_action("tstepthrow", "Test Step Throw");
  tstepthrow.handler = [](Session& s, const json&) -> CommandResult<json> {
    (void)undo_one_step(s);
    throw std::runtime_error("thrown after the step");
  };
  all.push_back(tstepthrow);
  ActionDescriptor tstepboom = test_action("tstepboom", "Test Step Boom");
  tstepboom.factory = factory_of<TestStepBoomMachine>();
  all.push_back(tstepboom);

  return all;
}

[[maybe_unused]] const bool kTestCommandsRegistered = add_action_registrar(test_registrar);
// The command families, as the program installs them at start-up.
[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

}  // namespace

}  // namespace engine_test
