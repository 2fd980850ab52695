#include "engine/command/cmdline.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/input/point_state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using engine_test::command_log;
using engine_test::model_count;
using engine_test::printed;
using engine_test::session_with_drawing;
using Log = std::vector<std::string>;

TEST(NextToken, SplitsAtBlanksAndKeepsLispExpressionsWhole) {
  const struct {
    const char* text;
    const char* token;
    const char* rest;  // nullptr: no rest
  } cases[] = {
      {"line 0,0", "line", "0,0"},
      {"line\t0,0", "line", "0,0"},
      {"line", "line", nullptr},
      {" line", "", "line"},
      {"line ", "line", ""},
      {"(+ 1 2) (setq a 1)", "(+ 1 2)", "(setq a 1)"},
      {"(princ \"a)b\") x", "(princ \"a)b\")", "x"},
      {"(princ \"a\\\")\")", "(princ \"a\\\")\")", nullptr},
      {"!(foo)bar", "!(foo)", "bar"},
      {"(unclosed (", "(unclosed (", nullptr},
      {"!abc def", "!abc", "def"},
      {"", "", nullptr},
  };
  for (const auto& c : cases) {
    const auto [token, rest] = next_token(c.text);
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_EQ(rest.has_value(), c.rest != nullptr) << c.text;
    if (rest && c.rest) {
      EXPECT_EQ(*rest, c.rest) << c.text;
    }
  }
}

TEST(CommandLine, UnknownWordsAndMissingDocument) {
  Session s = new_session();
  auto r = submit_line(s, "bogus");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "unknown command `bogus`");
  // The name stays as typed in the message.
  EXPECT_EQ(submit_line(s, "-Bogus").error().to_string(), "unknown command `-Bogus`");

  // A command's availability check runs before anything starts.
  r = submit_line(s, "cmda");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "command `cmda` is not available right now: no drawing open");
  EXPECT_FALSE(s.command->active_command);

  // An interactive command that is always available still needs a drawing to work on.
  r = submit_line(s, "tzoom");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "no active document");
  EXPECT_FALSE(s.command->active_command);
}

TEST(CommandLine, ScriptSpaceActsAsEnterAndLinesRunSeveralCommands) {
  Session s = session_with_drawing();
  ASSERT_TRUE(run_script(s, "cmdA 1 cmdB 2\n\n"));
  EXPECT_EQ(command_log(), (Log{"cmda:1", "cmdb:2"}));
  EXPECT_FALSE(s.command->active_command);  // the empty line was Enter and ended CMDB
  EXPECT_TRUE(printed(s, "Command: CMDA"));
  EXPECT_TRUE(printed(s, "Command: CMDB"));
  EXPECT_EQ(s.command->last_command, "cmdb");
  EXPECT_EQ(s.command->commands_started, 2u);
  EXPECT_FALSE(s.command->script_running);
}

TEST(CommandLine, TypedLineEndsWithTheCommandItStarted) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "cmda 1 cmdb 2\r\n"));
  EXPECT_EQ(command_log(), Log{"cmda:1"});
  EXPECT_FALSE(s.command->active_command);

  // Leading blanks of a typed line at an idle prompt are removed...
  ASSERT_TRUE(submit_line(s, "  cmdb 3"));
  EXPECT_EQ(command_log().back(), "cmdb:3");
  ASSERT_TRUE(s.command->active_command);
  // ...and keywords answer the running command's prompt, case ignored.
  ASSERT_TRUE(submit_line(s, "X"));
  EXPECT_EQ(command_log().back(), "cmdb:eXit");
  EXPECT_FALSE(s.command->active_command);

  // In a script the same blanks are Enter tokens: the first repeats the last command (CMDB), the
  // second ends it, then CMDA runs.
  command_log().clear();
  s.output->lines.clear();
  ASSERT_TRUE(run_script(s, "  cmda 4"));
  EXPECT_EQ(command_log(), Log{"cmda:4"});
  EXPECT_EQ(s.output->lines, (Log{"Command: CMDB", "Command: CMDA"}));
  EXPECT_FALSE(s.command->active_command);
}

TEST(CommandLine, ScriptCommentsByteOrderMarkAndErrors) {
  Session s = session_with_drawing();
  ASSERT_TRUE(run_script(s, "\xEF\xBB\xBF; a comment\r\n   ;another\ncmda 7  \r\n"));
  EXPECT_EQ(command_log(), Log{"cmda:7"});

  // An error stops the script; what ran before keeps its effect.
  command_log().clear();
  auto r = run_script(s, "cmda 1\nbogus\ncmda 2\n");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "unknown command `bogus`");
  EXPECT_EQ(command_log(), Log{"cmda:1"});
  EXPECT_FALSE(s.command->script_running);

  // No script inside a script.
  s.command->script_running = true;
  EXPECT_EQ(run_script(s, "cmda 1").error().to_string(),
            "invalid parameters for `script`: a script is already running; nested scripts are not supported");
}

TEST(CommandLine, LispIsAnsweredAndTheLineGoesOn) {
  Session s = session_with_drawing();
  ASSERT_TRUE(run_script(s, "(setq a \"(\") cmda 5"));
  EXPECT_TRUE(printed(s, "\"(\""));
  EXPECT_EQ(command_log(), Log{"cmda:5"});
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "!a"));
  EXPECT_EQ(s.output->lines, Log{"\"(\""});
  // A lone "!" is a command name.
  EXPECT_EQ(submit_line(s, "!").error().to_string(), "unknown command `!`");
}

TEST(CommandLine, NameWithJsonRunsTheActionAndPrintsItsResult) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "TEcho {\"b\": [1, 2], \"a\": \"x\"}"));
  EXPECT_EQ(s.output->lines.back(), R"({"a":"x","b":[1,2]})");
  ASSERT_TRUE(submit_line(s, "ta {\"at\": [1, 2]}"));
  EXPECT_EQ(model_count(s), 1u);

  auto bad = submit_line(s, "TEcho {\"b\": ");
  ASSERT_FALSE(bad);
  ASSERT_TRUE(bad.error().is<CommandError::InvalidParams>());
  EXPECT_EQ(bad.error().get_if<CommandError::InvalidParams>()->command, "TEcho");

  // Nesting is bounded before anything walks the value.
  const std::string deep = "techo {\"a\": " + std::string(200, '[') + std::string(200, ']') + "}";
  auto too_deep = submit_line(s, deep);
  ASSERT_FALSE(too_deep);
  EXPECT_TRUE(too_deep.error().is<CommandError::InvalidParams>());
}

TEST(CommandLine, CommandsWithoutMachinesPrintTheirMessage) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "tinfo"));
  const Log tail(s.output->lines.end() - 3, s.output->lines.end());
  EXPECT_EQ(tail, (Log{"Command: TINFO", "first line", "second line"}));
}

TEST(CommandLine, TransparentCommandSuspendsAndResumes) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "cmdb 1"));
  ASSERT_TRUE(submit_line(s, "'tzoom"));
  EXPECT_TRUE(printed(s, ">>TZOOM"));
  ASSERT_TRUE(s.command->suspended_command);
  EXPECT_EQ(s.command->suspended_command->name, "cmdb");
  // A second transparent command waits its turn.
  ASSERT_TRUE(execute_command(s, "'tzoom", false));
  EXPECT_EQ(s.output->lines.back(), "A transparent command is already in progress.");
  ASSERT_TRUE(submit_line(s, "9"));
  EXPECT_EQ(s.output->lines.back(), "Resuming CMDB command.");
  EXPECT_FALSE(s.command->suspended_command);
  ASSERT_TRUE(submit_line(s, "2"));
  EXPECT_EQ(command_log(), (Log{"cmdb:1", "tzoom:9", "cmdb:2"}));
  EXPECT_EQ(s.command->last_command, "cmdb");  // a transparent start is not the last command

  // A transparent tool without a machine runs at once.
  ASSERT_TRUE(submit_line(s, "'techo"));
  EXPECT_TRUE(printed(s, ">>Test Echo"));
  EXPECT_TRUE(s.command->active_command);

  // An apostrophe on a command that cannot run transparently starts it normally.
  ASSERT_TRUE(execute_command(s, "'cmda", false));
  EXPECT_EQ(s.command->active_command->name, "cmda");
  EXPECT_TRUE(printed(s, "*Cancel*"));
}

TEST(CommandLine, UndoWordGoesToACommandThatOffersUndo) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "cmdb 1"));
  ASSERT_TRUE(execute_command(s, "u", false));
  EXPECT_EQ(command_log().back(), "cmdb:Undo");
  EXPECT_EQ(s.output->lines.back(), "Command: U");
  EXPECT_TRUE(s.command->active_command);
}

TEST(CommandLine, EscapeCancelsTransparentAndOuterCommand) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "cmdb 1"));
  ASSERT_TRUE(submit_line(s, "'tzoom"));
  s.output->lines.clear();
  cancel_command(s);
  EXPECT_EQ(s.output->lines, Log{"*Cancel*"});
  EXPECT_FALSE(s.command->active_command);
  EXPECT_FALSE(s.command->suspended_command);

  set_selection(s, {ovik::doc::Handle{5}});
  cancel_command(s);  // nothing running: the selection goes
  EXPECT_TRUE(current_selection(s).empty());
}

TEST(CommandLine, EachCommandThatChangedTheDrawingIsOneUndoStep) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  ASSERT_TRUE(run_script(s, "tdraw 1,1 2,2 3,3\n\n"));
  EXPECT_TRUE(s.command->last_command_created);
  ASSERT_TRUE(run_script(s, "cmda 1\n"));
  EXPECT_FALSE(s.command->last_command_created);
  const DocumentSlot& slot = s.documents[0];
  EXPECT_EQ(model_count(s), 3u);
  ASSERT_EQ(slot.undo.undo_list.size(), 1u);  // CMDA changed nothing
  EXPECT_EQ(slot.undo.undo_list[0].label, "Test Draw");
  EXPECT_EQ(slot.undo.undo_list[0].drawing, before);
  EXPECT_GT(slot.change_counter, 1u);

  // A rejected entry is printed and the command asks again.
  ASSERT_TRUE(submit_line(s, "tdraw"));
  ASSERT_TRUE(submit_line(s, "oops"));
  EXPECT_EQ(s.output->lines.back(), "Invalid point.");
  EXPECT_TRUE(s.command->active_command);
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_EQ(slot.undo.undo_list.size(), 1u);

  // A command that replaces the drawing itself records no step of its own.
  ASSERT_TRUE(submit_line(s, "treplace"));
  EXPECT_EQ(slot.undo.undo_list.size(), 1u);
  EXPECT_EQ(model_count(s), 0u);
}

TEST(CommandGuard, MachineThatThrowsLeavesTheDrawingAsItWas) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  ASSERT_TRUE(submit_line(s, "tboom"));
  EXPECT_EQ(model_count(s), 1u);  // its start changed the drawing
  auto r = submit_line(s, "7");  // a bad index inside the command
  ASSERT_FALSE(r);
  ASSERT_TRUE(r.error().is<CommandError::Internal>());
  EXPECT_EQ(s.output->lines.back().rfind("Internal error in TBOOM: ", 0), 0u) << s.output->lines.back();
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());

  // The session keeps working.
  ASSERT_TRUE(submit_line(s, "tdraw 4,4 "));
  EXPECT_EQ(model_count(s), 1u);
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);

  // A good index keeps the command running.
  ASSERT_TRUE(submit_line(s, "tboom"));
  ASSERT_TRUE(submit_line(s, "1"));
  EXPECT_EQ(command_log().back(), "tboom:2");
  cancel_command(s);
}

TEST(CommandGuard, FactoryThatThrowsStartsNothing) {
  Session s = session_with_drawing();
  auto r = submit_line(s, "tbadfactory");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "internal error in `tbadfactory` (the drawing was kept as it was): no machine");
  EXPECT_FALSE(s.command->active_command);
  EXPECT_TRUE(submit_line(s, "cmda 1"));
}

TEST(CommandGuard, FailedPromptAsksForEnterThenEndsTheCommand) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  ASSERT_TRUE(submit_line(s, "tpromptboom"));
  const auto prompt = pending_prompt(s);
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->message, "Internal error; press Enter to end the command");
  EXPECT_EQ(prompt->accepts, (PromptAccepts{.text = true, .enter = true}));
  auto r = submit_line(s, "");
  ASSERT_FALSE(r);
  EXPECT_EQ(s.output->lines.back(), "Internal error in tpromptboom: panic in prompt");
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_FALSE(s.command->active_command);
}

TEST(CommandGuard, PromptShowsPendingPointModifiers) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "tdraw"));
  using K = PointModifier::Kind;
  auto mod = [](K kind, std::optional<ovik::geom::Vec2> held = std::nullopt, std::uint32_t modes = 0) {
    PointModifier m;
    m.kind = kind;
    m.held = held;
    m.snap_modes = modes;
    return m;
  };
  PointModifier filter = mod(K::Filter);
  filter.filter_x = filter.filter_y = true;
  PointModifier held_filter = filter;
  held_filter.held = ovik::geom::Vec2{};
  const ovik::geom::Vec2 p12{1, 2};
  const struct {
    std::vector<PointModifier> stack;
    const char* message;
  } cases[] = {
      {{mod(K::MidBetween)}, "First point of mid"},
      {{mod(K::MidBetween, p12)}, "Second point of mid"},
      {{filter}, ".XY of"},
      {{held_filter}, "(need Z)"},
      {{mod(K::MidBetween), mod(K::Osnap, std::nullopt, 2)}, "Midpoint of"},
      {{mod(K::Osnap, std::nullopt, 6)}, "None of"},
      {{mod(K::From)}, "Base point"},
      {{mod(K::Tracking, ovik::geom::Vec2{})}, "Next point (Press ENTER to end tracking)"},
      {{mod(K::AngleOverride)}, "Specify point"},
  };
  for (const auto& c : cases) {
    s.point_entry->point_modifiers = c.stack;
    EXPECT_EQ(pending_prompt(s)->message, c.message);
  }
  s.point_entry->point_modifiers = {mod(K::MidBetween, p12)};
  EXPECT_EQ(pending_prompt(s)->base_point, p12);
  cancel_command(s);
  EXPECT_TRUE(s.point_entry->point_modifiers.empty());
}

TEST(BlockEditor, LayoutCommandsAreRefused) {
  Session s = session_with_drawing();
  EXPECT_FALSE(block_editor_check(s, "layout"));
  s.documents[0].block_editing = BlockEditorState{"DOOR", nullptr};
  EXPECT_EQ(block_editor_check(s, "mspace"),
            "Not available in the Block Editor (editing \"DOOR\"); close it first (BCLOSE).");
  EXPECT_FALSE(block_editor_check(s, "line"));
}

}  // namespace
