#include "engine/command/command.hpp"

#include <gtest/gtest.h>

#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using ovik::doc::Handle;
using engine_test::command_log;
using engine_test::printed;
using engine_test::session_with_drawing;

std::vector<Handle> handles_of(std::initializer_list<std::uint64_t> values) {
  std::vector<Handle> out;
  for (auto v : values) out.emplace_back(v);
  return out;
}

CommandInput pick(std::initializer_list<std::uint64_t> values) { return CommandInput::selection(handles_of(values)); }

TEST(SelectObjects, WordsSwitchModesAndUndo) {
  Session s = session_with_drawing();
  SelectObjectsState st;
  for (const char* word : {"REMOVE", " a ", "r"}) {
    ASSERT_EQ(select_objects_step(st, s, CommandInput::text(word))->kind, SelectOutcome::Kind::Pending);
  }
  EXPECT_TRUE(st.remove_mode);
  EXPECT_EQ(select_objects_prompt(st).message, "Remove objects");
  select_objects_step(st, s, CommandInput::keyword("Add"));
  EXPECT_FALSE(st.remove_mode);
  EXPECT_EQ(select_objects_prompt(st).message, "Select objects");

  select_objects_step(st, s, CommandInput::text("ad"));
  EXPECT_EQ(s.output->lines.back(), "*Invalid selection*");
  select_objects_step(st, s, CommandInput::text(""));
  EXPECT_EQ(s.output->lines.back(), "*Invalid selection*");

  select_objects_step(st, s, CommandInput::text("U"));
  EXPECT_EQ(s.output->lines[s.output->lines.size() - 2], "Nothing to undo.");
  EXPECT_EQ(s.output->lines.back(), "0 total");
}

TEST(SelectObjects, AddRemoveAndUndoKeepTheDocumentSelectionInStep) {
  Session s = session_with_drawing();
  SelectObjectsState st;
  select_objects_step(st, s, pick({1, 2}));
  EXPECT_EQ(s.output->lines.back(), "2 found, 2 total");
  select_objects_step(st, s, pick({2}));  // again: nothing recorded, still counted as found
  EXPECT_EQ(s.output->lines.back(), "1 found, 2 total");
  EXPECT_EQ(st.history.size(), 1u);

  st.remove_mode = true;
  select_objects_step(st, s, pick({9}));  // not selected: nothing recorded
  EXPECT_EQ(s.output->lines.back(), "1 found, 2 total");
  select_objects_step(st, s, pick({1}));
  EXPECT_EQ(st.selected, handles_of({2}));
  EXPECT_EQ(current_selection(s), handles_of({2}));

  select_objects_step(st, s, CommandInput::keyword("Undo"));
  EXPECT_EQ(st.selected, handles_of({2, 1}));
  EXPECT_EQ(current_selection(s), handles_of({2, 1}));
  select_objects_step(st, s, pick({}));
  EXPECT_EQ(s.output->lines.back(), "0 found");

  auto done = select_objects_step(st, s, CommandInput::enter());
  EXPECT_EQ(done->kind, SelectOutcome::Kind::Selected);
  EXPECT_EQ(done->handles, handles_of({2, 1}));
  EXPECT_EQ(s.documents[0].previous_selection, handles_of({2, 1}));
  SelectObjectsState empty;
  EXPECT_EQ(select_objects_step(empty, s, CommandInput::enter())->kind, SelectOutcome::Kind::Empty);
}

// Large picks, as `all` gives on a big drawing, with repeats inside a pick and across picks:
// the order of first picking is kept, repeats are dropped, removal and undo take exactly the
// handles of their change.
TEST(SelectObjects, LargePicksKeepTheirOrderAndDropRepeats) {
  Session s = session_with_drawing();
  SelectObjectsState st;
  constexpr std::uint64_t n = 200000;
  std::vector<Handle> first, second, odd;
  for (std::uint64_t i = n; i >= 1; --i) first.emplace_back(i);
  first.emplace_back(n);  // a repeat inside the pick
  for (std::uint64_t i = 1; i <= n + 10; ++i) second.emplace_back(i);
  for (std::uint64_t i = 1; i <= n; i += 2) odd.emplace_back(i);
  select_objects_step(st, s, CommandInput::selection(first));
  ASSERT_EQ(st.selected.size(), n);
  EXPECT_EQ(st.selected.front(), Handle{n});
  EXPECT_EQ(st.selected.back(), Handle{1});
  select_objects_step(st, s, CommandInput::selection(second));  // ten new ones at the end
  ASSERT_EQ(st.selected.size(), n + 10);
  EXPECT_EQ(st.selected[n], Handle{n + 1});
  EXPECT_EQ(s.output->lines.back(), "200010 found, 200010 total");
  st.remove_mode = true;
  select_objects_step(st, s, CommandInput::selection(odd));
  ASSERT_EQ(st.selected.size(), n / 2 + 10);
  EXPECT_EQ(st.selected.front(), Handle{n});
  EXPECT_EQ(st.selected[1], Handle{n - 2});
  select_objects_step(st, s, CommandInput::text("u"));  // the odd ones come back, at the end
  ASSERT_EQ(st.selected.size(), n + 10);
  EXPECT_EQ(st.selected.back(), Handle{1});
  select_objects_step(st, s, CommandInput::text("u"));  // the ten added last go
  ASSERT_EQ(st.selected.size(), n);
  for (const Handle h : st.selected) EXPECT_LE(h.value, n);
}

TEST(SelectObjects, HistoryKeepsTheLastThousandChanges) {
  Session s = session_with_drawing();
  SelectObjectsState st;
  for (std::uint64_t i = 1; i <= 1001; ++i) select_objects_step(st, s, CommandInput::selection({Handle{i}}));
  EXPECT_EQ(st.history.size(), 1000u);
  for (int i = 0; i < 1000; ++i) select_objects_step(st, s, CommandInput::text("u"));
  EXPECT_EQ(st.selected, handles_of({1}));
}

TEST(SelectThenAction, PickFirstRunsAtOnceUnlessPickfirstIsOff) {
  Session s = session_with_drawing();
  set_selection(s, handles_of({4, 5}));
  ASSERT_TRUE(execute_command(s, "tsel", false));
  EXPECT_EQ(command_log(), std::vector<std::string>{"tselact:2"});
  EXPECT_TRUE(printed(s, "acted"));
  EXPECT_FALSE(s.command->active_command);

  command_log().clear();
  s.settings->profile.pickfirst = false;
  set_selection(s, handles_of({4, 5}));
  ASSERT_TRUE(execute_command(s, "tsel", false));
  ASSERT_TRUE(s.command->active_command);
  EXPECT_EQ(pending_prompt(s)->message, "Select objects");
  ASSERT_TRUE(parse_input(s, pick({7})));
  ASSERT_TRUE(parse_input(s, CommandInput::enter()));
  EXPECT_EQ(command_log(), std::vector<std::string>{"tselact:1"});
  EXPECT_TRUE(current_selection(s).empty());  // cleared after the action

  // Enter with nothing selected ends without the action.
  command_log().clear();
  ASSERT_TRUE(execute_command(s, "tsel", false));
  ASSERT_TRUE(parse_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_TRUE(command_log().empty());
}

TEST(SelectThenAction, PerPickAndSinglePick) {
  Session s = session_with_drawing();
  ASSERT_TRUE(execute_command(s, "tlayoff", false));
  EXPECT_EQ(pending_prompt(s)->message, "Select an object");
  ASSERT_TRUE(parse_input(s, pick({1})));
  ASSERT_TRUE(parse_input(s, pick({})));
  EXPECT_EQ(s.output->lines.back(), "0 found");
  ASSERT_TRUE(parse_input(s, pick({2, 3})));
  EXPECT_TRUE(s.command->active_command);
  ASSERT_TRUE(parse_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(command_log(), (std::vector<std::string>{"tselact:1", "tselact:2"}));

  command_log().clear();
  ASSERT_TRUE(execute_command(s, "tsingle", false));
  EXPECT_EQ(pending_prompt(s)->message, "Select one");
  ASSERT_TRUE(parse_input(s, pick({8})));
  EXPECT_FALSE(s.command->active_command);  // a custom prompt without per-pick ends at the first pick
  EXPECT_EQ(command_log(), std::vector<std::string>{"tselact:1"});
}

TEST(CommandMachine, DefaultsOfTheFrontEndHooks) {
  SelectThenAction m("tselact", "TSEL", std::nullopt, false);
  Session s = new_session();
  EXPECT_TRUE(m.machine_preview(s, {}).empty());
  EXPECT_FALSE(m.machine_drag_transform(s, {}));
  EXPECT_FALSE(m.machine_live_array_params());
  EXPECT_FALSE(m.machine_array_switch());
  auto applied = m.machine_apply_array_params(s, ovik::doc::ArrayParams{});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().to_string(), "this command has no live array parameters");
}

}  // namespace
