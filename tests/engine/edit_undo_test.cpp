// U, UNDO, REDO and MREDO: the tools' results and refusals, marks and groups, and the UNDO and
// MREDO prompts at the command line.

#include "engine/cmd/edit/undo.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace edit_undo_tests {

using namespace ovik::engine;
using engine_test::model_count;
using engine_test::session_with_drawing;
using nlohmann::json;

// The result's JSON text, or the error's text.
std::string outcome(const CommandResult<json>& r) { return r ? r->dump() : r.error().to_string(); }

std::string run_tool(Session& s, std::string_view id, std::string_view args) {
  return outcome(execute_action(s, id, json::parse(args)));
}

// A session whose history holds n steps labelled "s0" to "s{n-1}" (all on the same drawing).
Session session_with_steps(std::size_t n) {
  Session s = session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  for (std::size_t i = 0; i < n; ++i) push_undo_record(slot.undo, UndoRecord{"s" + std::to_string(i), slot.drawing});
  return s;
}

// n points added one action at a time: n steps labelled "Test Add".
void add_points(Session& s, int n) {
  for (int i = 0; i < n; ++i) ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {i, i}}}));
}

std::vector<std::string> output_since(const Session& s, std::size_t from) {
  const auto& lines = s.output->lines;
  return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

TEST(UndoTools, TheFourRows) {
  const struct {
    const char* id;
    std::optional<std::string_view> shortcut;
    std::vector<std::string_view> menu;
    bool interactive;
  } rows[] = {{"u", "Cmd+Z", {"Edit", "Undo"}, false},
              {"undo", std::nullopt, {}, true},
              {"redo", "Cmd+Shift+Z", {"Edit", "Redo"}, false},
              {"mredo", std::nullopt, {}, true}};
  for (const auto& row : rows) {
    const ActionDescriptor* a = find_action(row.id);
    ASSERT_NE(a, nullptr) << row.id;
    EXPECT_EQ(a->shortcut, row.shortcut) << row.id;
    EXPECT_EQ(a->menu, row.menu) << row.id;
    EXPECT_EQ(static_cast<bool>(a->factory), row.interactive) << row.id;
    EXPECT_FALSE(a->edits_drawing) << row.id;  // walking the history is never a step of its own
  }
  Session none = new_session();
  EXPECT_EQ(run_tool(none, "redo", "{}"), "command `redo` is not available right now: no drawing open");
}

TEST(UndoTools, EmptyHistoriesAndTheCount) {
  Session s = session_with_drawing();
  EXPECT_EQ(run_tool(s, "undo", "{}"), R"({"message":"Everything has been undone"})");
  EXPECT_EQ(run_tool(s, "redo", "{}"), R"({"message":"Nothing to redo","redone":[]})");
  EXPECT_EQ(run_tool(s, "mredo", R"({"all":true})"), R"({"message":"Nothing to redo","redone":[]})");

  const struct {
    const char* args;
    std::size_t undone;
  } counts[] = {{R"({"count":0})", 1},   {R"({"count":3})", 3},    {R"({"count":5000})", 1000},
                {R"({"count":-2})", 1},  {R"({"count":2.5})", 1},  {R"({"count":"3"})", 1},
                {R"({"mode":null})", 1}, {R"({"mode":"COUNT","count":2})", 2}};
  for (const auto& c : counts) {
    Session steps = session_with_steps(1200);
    auto r = execute_action(steps, "undo", json::parse(c.args));
    ASSERT_TRUE(r) << c.args;
    EXPECT_EQ((*r)["undone"].size(), c.undone) << c.args;
    EXPECT_EQ(steps.documents[0].undo.redo_list.size(), c.undone) << c.args;
  }
  // redo and u take a count the same way; u ignores what it is given.
  Session steps = session_with_steps(10);
  ASSERT_TRUE(execute_action(steps, "undo", json{{"count", 6}}));
  EXPECT_EQ(run_tool(steps, "u", R"({"count":4})"), R"({"message":"s3","undone":["s3"]})");
  EXPECT_EQ(run_tool(steps, "redo", R"({"count":2})"), R"({"message":"s3, s4","redone":["s3","s4"]})");
  EXPECT_EQ(run_tool(steps, "redo", R"({"count":0})"), R"({"message":"s5","redone":["s5"]})");
}

TEST(UndoTools, LabelsComeInTheOrderUndone) {
  Session s = session_with_drawing();
  for (const char* label : {"Line", "Circle", "Move"}) {
    push_undo_record(s.documents[0].undo, UndoRecord{label, s.documents[0].drawing});
  }
  EXPECT_EQ(run_tool(s, "undo", R"({"count":3})"),
            R"({"message":"Move, Circle, Line","undone":["Move","Circle","Line"]})");
  EXPECT_EQ(run_tool(s, "mredo", R"({"all":false})"), R"({"message":"Line","redone":["Line"]})");
  EXPECT_EQ(run_tool(s, "mredo", R"({"all":true})"), R"({"message":"Circle, Move","redone":["Circle","Move"]})");
}

TEST(UndoTools, ModesTheirMessagesAndRefusals) {
  Session s = session_with_drawing();
  add_points(s, 2);
  const struct {
    const char* id;
    const char* args;
    const char* answer;
  } steps[] = {
      {"undo", R"({"mode":" Mark "})", R"({"marks":1,"message":"Mark set","undoctl":53})"},
      {"undo", R"({"mode":7})", "invalid parameters for `undo`: mode: count, mark, back, begin, end, auto or control"},
      {"undo", R"({"mode":"later"})", "invalid parameters for `undo`: mode: count, mark, back, begin, end, auto or control"},
      {"undo", R"({"mode":"group"})", R"({"marks":1,"message":"Group begun","undoctl":61})"},
      {"undo", R"({"mode":"Begin"})", R"({"marks":1,"message":"Group ended; new group begun","undoctl":61})"},
      {"undo", R"({"mode":"end"})", R"({"marks":1,"message":"Group ended","undoctl":53})"},
      {"undo", R"({"mode":"end"})", R"({"marks":1,"message":"No group to end","undoctl":53})"},
      {"undo", R"({"mode":"auto"})", "invalid parameters for `undo`: `on` (true/false) is required for mode auto"},
      {"undo", R"({"mode":"auto","on":"maybe"})", "invalid parameters for `undo`: `on` (true/false) is required for mode auto"},
      {"undo", R"({"mode":"auto","on":"off"})", R"({"marks":1,"message":"UNDO Auto off","undoctl":49})"},
      {"undo", R"({"mode":"control","control":"layer","on":"no"})",
       R"({"marks":1,"message":"UNDO Control Layer set","undoctl":17})"},
      {"undo", R"({"mode":"control","control":" LAYER "})",
       R"({"marks":1,"message":"UNDO Control Layer set","undoctl":49})"},
      {"undo", R"({"mode":"control","control":"combine","on":0})",
       R"({"marks":1,"message":"UNDO Control Combine set","undoctl":33})"},
      {"undo", R"({"mode":"control","control":"most"})",
       "invalid parameters for `undo`: control: all, none, one, combine or layer"},
      {"undo", R"({"mode":"control","control":"none"})",
       R"({"marks":0,"message":"UNDO Control None: undo is off","undoctl":32})"},
      {"undo", "{}", "Undo is turned off (UNDO Control None); UNDO Control All turns it on."},
      {"u", "{}", "Undo is turned off (UNDO Control None); UNDO Control All turns it on."},
      {"undo", R"({"mode":"mark"})", "UNDO Mark needs UNDO Control All."},
      {"undo", R"({"mode":"control"})", R"({"marks":0,"message":"UNDO Control All","undoctl":33})"},
      {"undo", R"({"mode":"control","control":"one"})",
       R"({"marks":0,"message":"UNDO Control One: only the last step can be undone","undoctl":35})"},
      {"undo", R"({"mode":"back"})", "UNDO Back needs UNDO Control All."},
      {"undo", R"({"mode":"end"})", "UNDO End needs UNDO Control All."},
  };
  for (const auto& step : steps) EXPECT_EQ(run_tool(s, step.id, step.args), step.answer) << step.args;
  // Neither the refusals nor the settings undid anything.
  EXPECT_EQ(model_count(s), 2u);
  EXPECT_TRUE(s.documents[0].undo.redo_list.empty());
}

TEST(UndoTools, BackGoesToTheNewestMark) {
  Session s = session_with_drawing();
  add_points(s, 2);
  ASSERT_TRUE(execute_action(s, "undo", json{{"mode", "mark"}}));
  add_points(s, 2);
  EXPECT_EQ(run_tool(s, "undo", R"({"mode":"back"})"),
            R"({"marks":0,"message":"Test Add, Test Add","undoctl":53,"undone":["Test Add","Test Add"]})");
  EXPECT_EQ(model_count(s), 2u);

  // No mark and no leave to undo everything: nothing changes.
  EXPECT_EQ(run_tool(s, "undo", R"({"mode":"back","confirm":"no"})"),
            R"({"marks":0,"message":"Nothing undone","undoctl":53})");
  EXPECT_EQ(model_count(s), 2u);
  EXPECT_EQ(s.documents[0].undo.redo_list.size(), 2u);

  // A mark right at the top: back at it at once.
  ASSERT_TRUE(execute_action(s, "undo", json{{"mode", "mark"}}));
  EXPECT_EQ(run_tool(s, "undo", R"({"mode":"back"})"),
            R"({"marks":0,"message":"Back at the mark","undoctl":53,"undone":[]})");

  // Without a mark, Back undoes everything.
  EXPECT_EQ(run_tool(s, "undo", R"({"mode":"back"})"),
            R"({"marks":0,"message":"Test Add, Test Add","undoctl":53,"undone":["Test Add","Test Add"]})");
  EXPECT_EQ(model_count(s), 0u);
  EXPECT_EQ(run_tool(s, "undo", R"({"mode":"back"})"),
            R"({"marks":0,"message":"Everything has been undone","undoctl":53,"undone":[]})");

  // What was undone, by counts or Back, is redone last undone first.
  EXPECT_EQ(run_tool(s, "mredo", R"({"all":true})"),
            R"({"message":"Test Add, Test Add, Test Add, Test Add","redone":["Test Add","Test Add","Test Add","Test Add"]})");
  EXPECT_EQ(model_count(s), 4u);
}

TEST(UndoTools, MredoAllGoesPastAThousand) {
  Session s = session_with_steps(1500);
  ASSERT_TRUE(execute_action(s, "undo", json{{"count", 1000}}));
  ASSERT_TRUE(execute_action(s, "undo", json{{"count", 1000}}));
  ASSERT_EQ(s.documents[0].undo.redo_list.size(), 1500u);
  auto r = execute_action(s, "mredo", json{{"all", true}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["redone"].size(), 1500u);
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1500u);
}

TEST(UndoTools, ARunningCommandIsCancelledFirstAndItsWorkUndone) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "tdraw 1,1 2,2"));
  ASSERT_TRUE(s.command->active_command);
  EXPECT_EQ(run_tool(s, "undo", "{}"), R"({"message":"Test Draw","undone":["Test Draw"]})");
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_count(s), 0u);
}

// ---- at the command line ---------------------------------------------------------------------

TEST(UndoCommandLine, UAtOnceUndoWithACountAndGroups) {
  Session s = session_with_drawing();
  add_points(s, 3);
  std::size_t mark = s.output->lines.size();
  ASSERT_TRUE(submit_line(s, "u"));
  EXPECT_EQ(output_since(s, mark), (std::vector<std::string>{"Command: U", "Test Add"}));

  const std::uint64_t counter = s.documents[0].change_counter;
  mark = s.output->lines.size();
  ASSERT_TRUE(submit_line(s, "undo 3"));
  EXPECT_EQ(output_since(s, mark), (std::vector<std::string>{"Command: UNDO", "Test Add, Test Add"}));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(s.documents[0].change_counter, counter + 2);  // one for each step, none more
  ASSERT_TRUE(submit_line(s, "redo"));
  EXPECT_EQ(s.output->lines.back(), "Test Add");

  // BEgin, three commands, End: one step labelled "Group", undone and redone as one.
  ASSERT_TRUE(submit_line(s, "undo be"));
  EXPECT_EQ(s.output->lines.back(), "Group begun");
  add_points(s, 3);
  ASSERT_TRUE(submit_line(s, "undo e"));
  EXPECT_EQ(s.output->lines.back(), "Group ended");
  EXPECT_EQ(model_count(s), 4u);
  ASSERT_TRUE(submit_line(s, "u"));
  EXPECT_EQ(s.output->lines.back(), "Group");
  EXPECT_EQ(model_count(s), 1u);
  ASSERT_TRUE(submit_line(s, "redo"));
  EXPECT_EQ(s.output->lines.back(), "Group");
  EXPECT_EQ(model_count(s), 4u);
}

TEST(UndoCommandLine, TheMainPromptAndItsRefusals) {
  Session s = session_with_drawing();
  add_points(s, 2);
  ASSERT_TRUE(submit_line(s, "undo"));
  EXPECT_EQ(command_line_prompt(s), "UNDO Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>:");
  for (const char* refused : {"0", "abc", "-1", "+", "1.5"}) {
    ASSERT_TRUE(submit_line(s, refused));
    EXPECT_EQ(s.output->lines.back(), "Requires a positive integer.") << refused;
    EXPECT_TRUE(s.command->active_command) << refused;
  }
  ASSERT_TRUE(submit_line(s, ""));  // Enter: one step
  EXPECT_EQ(s.output->lines.back(), "Test Add");
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_count(s), 1u);
  ASSERT_TRUE(submit_line(s, "undo +1"));
  EXPECT_EQ(model_count(s), 0u);

  // Cancelling asks nothing more and changes nothing.
  ASSERT_TRUE(submit_line(s, "undo"));
  cancel_command(s);
  EXPECT_EQ(s.output->lines.back(), "*Cancel*");
  EXPECT_FALSE(s.command->active_command);
}

TEST(UndoCommandLine, OptionPromptsAndControl) {
  Session s = session_with_drawing();
  add_points(s, 1);
  constexpr const char* kControlPrompt = "UNDO Enter an UNDO control option or [All/None/One/Combine/Layer] <All>:";
  const struct {
    const char* line;
    const char* printed;  // the last line printed
    const char* prompt;   // while UNDO still asks; null once it ended
  } steps[] = {
      {"undo a", "Command: UNDO", "UNDO Enter UNDO Auto mode or [ON/OFF] <ON>:"},
      {"maybe", "Enter ON or OFF.", "UNDO Enter UNDO Auto mode or [ON/OFF] <ON>:"},
      {"off", "UNDO Auto off", nullptr},
      {"undo a", "Command: UNDO", "UNDO Enter UNDO Auto mode or [ON/OFF] <OFF>:"},
      {"", "UNDO Auto off", nullptr},
      {"undo c", "Command: UNDO", kControlPrompt},
      {"c", "Command: UNDO", "UNDO Combine zooms and pans into one undo step? [Yes/No] <Yes>:"},
      {"perhaps", "Answer Yes or No.", "UNDO Combine zooms and pans into one undo step? [Yes/No] <Yes>:"},
      {"n", "UNDO Control Combine set", nullptr},
      {"undo c l", "Command: UNDO", "UNDO Combine layer property changes into one undo step? [Yes/No] <Yes>:"},
      {"y", "UNDO Control Layer set", nullptr},
      {"undo c", "Command: UNDO", kControlPrompt},
      {"everything", "Enter All, None, One, Combine or Layer.", kControlPrompt},
      {"one", "UNDO Control One: only the last step can be undone", nullptr},
      {"undo", "Command: UNDO", "UNDO Enter the number of operations to undo or [Control] <1>:"},
      {"m", "Requires a positive integer.", "UNDO Enter the number of operations to undo or [Control] <1>:"},
      {"c none", "UNDO Control None: undo is off", nullptr},
      // Undo turned off: UNDO asks for a control option at once.
      {"undo", "Command: UNDO", kControlPrompt},
      {"", "UNDO Control All", nullptr},
      {"undo b", "Command: UNDO", "UNDO No mark: undo everything? [Yes/No] <Yes>:"},
      {"n", "Nothing undone", nullptr},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(submit_line(s, step.line)) << step.line;
    EXPECT_EQ(s.output->lines.back(), step.printed) << step.line;
    if (step.prompt) {
      EXPECT_EQ(command_line_prompt(s), step.prompt) << step.line;
    } else {
      EXPECT_FALSE(s.command->active_command) << step.line;
    }
  }
  EXPECT_EQ(undoctl_value(s.documents[0].undo), 33);
  EXPECT_EQ(model_count(s), 1u);                         // nothing was undone
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());  // Control None dropped the step
}

TEST(UndoCommandLine, BackWithAMarkGoesThereWithoutAsking) {
  Session s = session_with_drawing();
  add_points(s, 1);
  ASSERT_TRUE(submit_line(s, "undo m"));
  add_points(s, 2);
  ASSERT_TRUE(submit_line(s, "undo b"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(s.output->lines.back(), "Test Add, Test Add");
  EXPECT_EQ(model_count(s), 1u);

  // A mark set inside an open group goes when Back closes the group: UNDO asks before it
  // undoes everything.
  ASSERT_TRUE(submit_line(s, "undo be"));
  add_points(s, 1);
  ASSERT_TRUE(submit_line(s, "undo m"));
  add_points(s, 1);
  ASSERT_TRUE(submit_line(s, "undo b"));
  EXPECT_EQ(command_line_prompt(s), "UNDO No mark: undo everything? [Yes/No] <Yes>:");
  ASSERT_TRUE(submit_line(s, "n"));
  EXPECT_EQ(s.output->lines.back(), "Nothing undone");
  EXPECT_EQ(model_count(s), 3u);
}

TEST(UndoCommandLine, UndoTypedWhileLineWaitsIsLinesOwnUndo) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_line(s, "line 0,0 10,0 20,0"));
  ASSERT_TRUE(submit_line(s, "undo"));
  EXPECT_TRUE(s.command->active_command);
  EXPECT_EQ(model_count(s), 1u);
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);  // LINE's one step
  ASSERT_TRUE(submit_line(s, "undo 1"));
  EXPECT_EQ(model_count(s), 0u);
}

TEST(MredoCommandLine, AllLastACountAndEnter) {
  Session s = session_with_drawing();
  add_points(s, 4);
  ASSERT_TRUE(execute_action(s, "undo", json{{"count", 4}}));
  ASSERT_TRUE(submit_line(s, "mredo"));
  EXPECT_EQ(command_line_prompt(s), "MREDO Enter number of actions or [All/Last]:");
  ASSERT_TRUE(submit_line(s, "0"));
  EXPECT_EQ(s.output->lines.back(), "Requires a positive integer.");
  ASSERT_TRUE(submit_line(s, "l"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_count(s), 1u);
  ASSERT_TRUE(submit_line(s, "mredo +1"));
  EXPECT_EQ(model_count(s), 2u);
  ASSERT_TRUE(submit_line(s, "mredo"));
  ASSERT_TRUE(submit_line(s, ""));  // Enter: ends without redoing
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_count(s), 2u);
  ASSERT_TRUE(submit_line(s, "mredo a"));
  EXPECT_EQ(s.output->lines.back(), "Test Add, Test Add");
  EXPECT_EQ(model_count(s), 4u);
}

TEST(UndoCounts, TypedCountsAreDigitsWithAnOptionalPlus) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> value;
  } cases[] = {{"3", 3},          {"+3", 3},           {"0", 0},  {"+", std::nullopt}, {"-", std::nullopt},
               {"-3", std::nullopt}, {"3x", std::nullopt}, {"", std::nullopt},
               {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_step_count(c.text), c.value) << c.text;
}

}  // namespace edit_undo_tests
