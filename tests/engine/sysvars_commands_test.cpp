// The system-variable commands and tools (SETVAR, getvar, sysvars), a variable name typed at the
// command line, and the menu-bar and tool-bar settings.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/cmd/drafting/variables.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/interface_bars.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/read.hpp"
#include "session_test_util.hpp"

namespace sysvar_command_tests {

using namespace ovik::engine;
using engine_test::printed;
using engine_test::session_with_drawing;
using nlohmann::json;

std::string action_error(Session& s, std::string_view id, const json& args) {
  const CommandResult<json> r = execute_action(s, id, args);
  return r ? "(ok) " + r->dump() : r.error().to_string();
}

json inspect(Session& s) {
  const CommandResult<json> r = execute_action(s, "drawing.inspect", json{{"entities", false}});
  EXPECT_TRUE(r);
  return r ? *r : json();
}

TEST(SysvarTools, DescriptorsAndFlags) {
  const ActionDescriptor* setvar = find_action("setvar");
  ASSERT_NE(setvar, nullptr);
  EXPECT_TRUE(setvar->edits_drawing);
  EXPECT_TRUE(setvar->transparent);
  EXPECT_TRUE(setvar->factory);
  EXPECT_EQ(resolve_action_name("SET"), "setvar");
  for (const char* id : {"getvar", "sysvars", "menubar", "toolbar"}) {
    const ActionDescriptor* a = find_action(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_FALSE(a->edits_drawing) << id;
    EXPECT_FALSE(a->transparent) << id;
  }
  EXPECT_EQ(resolve_action_name("-toolbar"), "toolbar");
  Session none = new_session();
  EXPECT_EQ(action_error(none, "setvar", json{{"name", "osmode"}, {"value", 1}}),
            "command `setvar` is not available right now: no drawing open");
  EXPECT_EQ(action_error(none, "getvar", json{{"name", "osmode"}}), R"((ok) {"name":"OSMODE","value":4133})");
}

TEST(SysvarTools, SetvarGetvarAndSysvars) {
  Session s = session_with_drawing();
  const std::uint64_t counter = active_slot(s)->change_counter;
  EXPECT_EQ(action_error(s, "setvar", json{{"name", "orthomode"}, {"value", 1}}), R"((ok) {"name":"ORTHOMODE","value":1})");
  EXPECT_EQ(active_slot(s)->change_counter, counter + 1);
  EXPECT_TRUE(inspect(s).at("undo").empty());  // a session setting: no undo step

  EXPECT_EQ(action_error(s, "setvar", json{{"name", "polysides"}, {"value", 2}}),
            "invalid parameters for `setvar`: invalid value for POLYSIDES (3 to 1024)");
  for (const char* blank : {"", "  ", "$", " $$ "}) {
    EXPECT_EQ(action_error(s, "setvar", json{{"name", blank}, {"value", 2}}),
              "invalid parameters for `setvar`: `name` is required")
        << blank;
  }
  EXPECT_EQ(action_error(s, "setvar", json{{"name", 3}, {"value", 2}}), "invalid parameters for `setvar`: `name` is required");
  EXPECT_EQ(action_error(s, "setvar", json{{"name", "plinewid"}}), "invalid parameters for `setvar`: `value` is required");
  EXPECT_EQ(action_error(s, "setvar", json{{"name", "plinewid"}, {"value", nullptr}}),
            "invalid parameters for `setvar`: invalid value for PLINEWID (a number of at least 0)");
  EXPECT_EQ(active_slot(s)->change_counter, counter + 1);
  EXPECT_EQ(inspect(s).at("dirty"), false);

  EXPECT_EQ(action_error(s, "setvar", json{{"name", "plinewid"}, {"value", 0.5}}), R"((ok) {"name":"PLINEWID","value":0.5})");
  EXPECT_EQ(inspect(s).at("undo"), json::array({"Set Variable"}));
  EXPECT_EQ(inspect(s).at("dirty"), true);

  EXPECT_EQ(action_error(s, "getvar", json{{"name", "Foo"}}), "invalid parameters for `getvar`: unknown variable `Foo`");
  EXPECT_EQ(action_error(s, "getvar", json{{"name", 5}}), "invalid parameters for `getvar`: `name` is required");
  EXPECT_EQ(action_error(s, "getvar", json()), "invalid parameters for `getvar`: `name` is required");

  const CommandResult<json> all = execute_action(s, "sysvars", json::object());
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, sysvar_snapshot(s));
  EXPECT_EQ(all->at("PLINEWID"), json(0.5));
}

TEST(SysvarTools, ValueText) {
  EXPECT_EQ(sysvar_value_text(json("a b")), "a b");
  EXPECT_EQ(sysvar_value_text(json::array({0.5, 0.5})), "0.5,0.5");
  EXPECT_EQ(sysvar_value_text(json(5)), "5");
  EXPECT_EQ(sysvar_value_text(json(0.5)), "0.5");
  EXPECT_EQ(sysvar_value_text(json(true)), "true");
  EXPECT_EQ(sysvar_value_text(json::parse(R"({"x":1.0})")), R"({"x":1.0})");
}

TEST(SetvarCommand, ListsNamesAndReadOnlyAndUnknownVariables) {
  Session s = session_with_drawing();
  ASSERT_TRUE(run_script(s, "setvar\n?\n"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_TRUE(printed(s, "OSMODE       4133"));
  EXPECT_TRUE(printed(s, "SELECTIONAREAOPACITY 25"));
  EXPECT_TRUE(printed(s, "SNAPUNIT     0.5,0.5"));
  // One line per variable, in byte order of the names, each name padded to 12.
  const json all = sysvar_snapshot(s);
  std::vector<std::string> expected;
  for (const auto& [name, value] : all.items()) {
    std::string line = name;
    line.resize(std::max<std::size_t>(12, name.size()), ' ');
    expected.push_back(line + " " + sysvar_value_text(value));
  }
  const auto& lines = s.output->lines;
  const auto first = std::find(lines.begin(), lines.end(), expected.front());
  ASSERT_NE(first, lines.end());
  ASSERT_GE(static_cast<std::size_t>(lines.end() - first), expected.size());
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);

  ASSERT_TRUE(run_script(s, "setvar\ndwgname\n"));
  EXPECT_TRUE(printed(s, "DWGNAME = Drawing1 (read only)"));
  EXPECT_FALSE(s.command->active_command);
  ASSERT_TRUE(run_script(s, "setvar\nfoo\n"));
  EXPECT_TRUE(printed(s, "Unknown variable FOO. Type SETVAR ? to list variables."));
  EXPECT_FALSE(s.command->active_command);
}

TEST(SetvarCommand, ARefusedValueAsksAgainAndChangesNothing) {
  Session s = session_with_drawing();
  ASSERT_TRUE(run_script(s, "setvar\nosmode\n-5\n"));
  EXPECT_TRUE(printed(s, "invalid parameters for `setvar`: invalid value for OSMODE"));
  const std::optional<Prompt> prompt = pending_prompt(s);
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->message, "Enter new value for OSMODE");
  EXPECT_EQ(prompt->default_text, "4133");
  ASSERT_TRUE(run_script(s, "\n"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(get_sysvar(s, "OSMODE"), json(4133));

  ASSERT_TRUE(run_script(s, "setvar\nplinewid\n-1\n\n"));
  const json state = inspect(s);
  EXPECT_EQ(state.at("dirty"), false);
  EXPECT_TRUE(state.at("undo").empty());
}

TEST(SetvarCommand, AnAcceptedValueIsOneUndoStep) {
  Session s = session_with_drawing();
  const std::uint64_t counter = active_slot(s)->change_counter;
  ASSERT_TRUE(run_script(s, "setvar\nplinewid\n-1\n0.5\nchamfera 2\n"));
  EXPECT_EQ(get_sysvar(s, "PLINEWID"), json(0.5));
  EXPECT_EQ(get_sysvar(s, "CHAMFERA"), json(2.0));
  EXPECT_EQ(inspect(s).at("undo"), json::array({"Set Variable", "Set Variable"}));
  EXPECT_GT(active_slot(s)->change_counter, counter);
}

TEST(SetvarCommand, AVariableNameAtTheCommandLine) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "osmode 3"));
  EXPECT_EQ(get_sysvar(s, "OSMODE"), json(3));
  EXPECT_TRUE(printed(s, "Command: SETVAR"));
  for (const char* decorated : {"-osmode", "_osmode", ".osmode"}) {
    const CommandResult<void> r = submit_line(s, decorated);
    ASSERT_FALSE(r) << decorated;
    EXPECT_TRUE(r.error().is<CommandError::UnknownCommand>()) << decorated;
  }

  // Transparently inside a running command, which then resumes.
  ASSERT_TRUE(submit_line(s, "line 0,0 'orthomode 1 10,0"));
  EXPECT_EQ(get_sysvar(s, "ORTHOMODE"), json(1));
  EXPECT_TRUE(printed(s, ">>SETVAR"));
  EXPECT_TRUE(printed(s, "Resuming LINE command."));
  ASSERT_TRUE(s.command->active_command);
  EXPECT_EQ(s.command->active_command->name, "line");
  EXPECT_EQ(engine_test::model_count(s), 1u);
}

TEST(InterfaceBars, MenubarTool) {
  Session s = new_session();
  const struct {
    json args;
    const char* answer;
  } cases[] = {
      {json{{"value", "+1"}}, R"((ok) {"value":1})"},
      {json{{"value", 0}}, R"((ok) {"value":0})"},
      {json{{"value", "01"}}, R"((ok) {"value":1})"},
      {json{{"value", "-0"}}, "invalid parameters for `menubar`: `value` must be 0 or 1"},
      {json{{"value", "+"}}, "invalid parameters for `menubar`: `value` must be 0 or 1"},
      {json{{"value", " 1"}}, "invalid parameters for `menubar`: `value` must be 0 or 1"},
      {json{{"value", 2}}, "invalid parameters for `menubar`: `value` must be 0 or 1"},
      {json{{"value", 1.0}}, "invalid parameters for `menubar`: `value` must be 0 or 1"},
      {json{{"value", true}}, "invalid parameters for `menubar`: `value` must be 0 or 1"},
      {json{{"value", "000000000000000000000001"}}, R"((ok) {"value":1})"},
      {json{{"value", "100000000000000000000001"}}, "invalid parameters for `menubar`: `value` must be 0 or 1"},
      {json{{"value", nullptr}}, R"((ok) {"value":1})"},
      {json(), R"((ok) {"value":1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(action_error(s, "menubar", c.args), c.answer) << c.args.dump();
  EXPECT_EQ(s.settings->menu_bar_visible, 1);
}

TEST(InterfaceBars, ToolbarTool) {
  Session s = new_session();
  EXPECT_EQ(action_error(s, "toolbar", json{{"show", false}}), R"((ok) {"show":false})");
  EXPECT_EQ(action_error(s, "toolbar", json{{"show", nullptr}}), R"((ok) {"show":false})");
  EXPECT_EQ(action_error(s, "toolbar", json{{"show", 1}}), "invalid parameters for `toolbar`: `show` must be true or false");
  EXPECT_EQ(action_error(s, "toolbar", json()), R"((ok) {"show":false})");
  EXPECT_EQ(s.settings->tool_bar_visible, 0);
}

TEST(InterfaceBars, TypedMenubarAndToolbar) {
  Session s = session_with_drawing();  // typed commands run on a document
  ASSERT_TRUE(run_script(s, "menubar\n2\n"));
  EXPECT_TRUE(printed(s, "Requires 0 or 1."));
  ASSERT_TRUE(s.command->active_command);
  EXPECT_EQ(pending_prompt(s)->default_text, "1");
  ASSERT_TRUE(run_script(s, "0\n"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(s.settings->menu_bar_visible, 0);

  const struct {
    const char* typed;
    int visible;  // -1: refused, still asking
  } cases[] = {{"H", 0}, {"sho", 1}, {"hide", 0}, {"", 1}, {"shown", -1}, {"x", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    s.output->lines.clear();
    ASSERT_TRUE(run_script(s, std::string("toolbar\n") + c.typed + "\n"));
    if (c.visible < 0) {
      EXPECT_TRUE(printed(s, "Invalid option keyword."));
      EXPECT_TRUE(s.command->active_command);
      ASSERT_TRUE(run_script(s, "\n"));  // Enter shows
      EXPECT_EQ(s.settings->tool_bar_visible, 1);
    } else {
      EXPECT_FALSE(s.command->active_command);
      EXPECT_EQ(s.settings->tool_bar_visible, c.visible);
    }
  }
  ASSERT_TRUE(run_script(s, "-toolbar\nh\n"));
  EXPECT_EQ(s.settings->tool_bar_visible, 0);
}

}  // namespace sysvar_command_tests
