// TRIM and EXTEND at the command line: picks, Quick and Standard mode, fences, crossing
// windows, eRase, in-command Undo and the option prompts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/output.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace trim_command_tests {

using namespace ovik::engine;
using namespace modify_test;

// The line (0,0)-(10,0) between the cutting lines x = 3 and x = 7.
struct Bars {
  Session s = engine_test::session_with_drawing();
  doc::Handle line = add_line(s, 0, 0, 10, 0);
  doc::Handle left = add_line(s, 3, -5, 3, 5);
  doc::Handle right = add_line(s, 7, -5, 7, 5);
};

bool printed(const Session& s, std::string_view text) {
  return std::find(s.output->lines.begin(), s.output->lines.end(), text) != s.output->lines.end();
}

bool running(const Session& s) { return s.command->active_command.has_value(); }

std::size_t object_count(const Session& s) { return model_handles(s).size(); }

std::optional<std::int64_t> header_int(const Session& s, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(active_drawing(s)->header, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

TEST(TrimScript, QuickPicksTrimToTheNearestEdgesInOneUndoStep) {
  Bars t;
  ASSERT_TRUE(run_script(t.s, "trim 1,0 9,0\n\n"));
  EXPECT_TRUE(printed(t.s, "Current settings: Projection=UCS, Edge=None, Mode=Quick"));
  EXPECT_FALSE(printed(t.s, "Select cutting edges ..."));
  EXPECT_FALSE(running(t.s));
  expect_line(t.s, t.line, 3, 0, 7, 0);
  EXPECT_EQ(object_count(t.s), 3u);
  ASSERT_EQ(undo_steps(t.s), 1u);
  EXPECT_EQ(active_slot(t.s)->undo.undo_list.back().label, "Trim");
}

TEST(TrimScript, UndoTakesBackOnePickAtATime) {
  Bars t;
  ASSERT_TRUE(run_script(t.s, "trim 1,0 9,0 u"));
  expect_line(t.s, t.line, 3, 0, 10, 0);
  ASSERT_TRUE(run_script(t.s, "u"));
  expect_line(t.s, t.line, 0, 0, 10, 0);
  const std::size_t before = t.s.output->lines.size();
  ASSERT_TRUE(run_script(t.s, "u"));
  ASSERT_EQ(t.s.output->lines.size(), before + 1);
  EXPECT_EQ(t.s.output->lines.back(), "Nothing to undo.");
  EXPECT_TRUE(running(t.s));
  ASSERT_TRUE(run_script(t.s, "\n"));
  EXPECT_FALSE(running(t.s));
  expect_line(t.s, t.line, 0, 0, 10, 0);
}

// A failed pick prints why, changes nothing and keeps the command going.
TEST(TrimScript, FailedPicksChangeNothing) {
  {
    Session s = engine_test::session_with_drawing();
    const doc::Handle a = add_line(s, 0, 0, 10, 0);
    add_line(s, 5, -5, 5, 5);
    const auto before = active_slot(s)->drawing;
    ASSERT_TRUE(run_script(s, "trim 5,0"));
    EXPECT_EQ(s.output->lines.back(), "The pick is on the cut: nothing to trim.");
    EXPECT_TRUE(running(s));
    EXPECT_EQ(active_slot(s)->drawing, before);
    ASSERT_TRUE(run_script(s, "\n"));
    expect_line(s, a, 0, 0, 10, 0);
    EXPECT_EQ(undo_steps(s), 0u);
  }
  {
    // Standard mode with every object as an edge: a line reaching no edge stays.
    Session s = engine_test::session_with_drawing();
    const doc::Handle a = add_line(s, 0, 0, 10, 0);
    const doc::Handle b = add_line(s, 20, 0, 30, 0);
    ASSERT_TRUE(run_script(s, "trim o s  25,0"));
    const std::vector<std::string>& lines = s.output->lines;
    const auto select = std::find(lines.begin(), lines.end(), "Select cutting edges ...");
    ASSERT_NE(select, lines.end());
    EXPECT_NE(std::find(select, lines.end(), "Object does not intersect a cutting edge."), lines.end());
    ASSERT_TRUE(run_script(s, "\n"));
    expect_line(s, a, 0, 0, 10, 0);
    expect_line(s, b, 20, 0, 30, 0);
    EXPECT_EQ(header_int(s, "TRIMEXTENDMODE"), 0);
    // Standard mode is kept: the next TRIM asks for the edges at once.
    const std::size_t from = s.output->lines.size();
    ASSERT_TRUE(run_script(s, "trim"));
    ASSERT_GE(s.output->lines.size(), from + 3);
    EXPECT_EQ(s.output->lines[from + 1], "Current settings: Projection=UCS, Edge=None, Mode=Standard");
    EXPECT_EQ(s.output->lines[from + 2], "Select cutting edges ...");
    EXPECT_EQ(pending_prompt(s)->message, "Select objects or");
    EXPECT_EQ(pending_prompt(s)->default_text, "select all");
    // The implied-extension option is offered in Standard mode only.
    ASSERT_TRUE(run_script(s, "\n"));
    const std::vector<std::string> words = pending_prompt(s)->keywords;
    EXPECT_NE(std::find(words.begin(), words.end(), "Edge"), words.end());
    ASSERT_TRUE(run_script(s, "o x"));
    EXPECT_EQ(s.output->lines.back(), "Invalid option keyword.");
    EXPECT_EQ(pending_prompt(s)->message, "Enter a trim mode option");
    ASSERT_TRUE(run_script(s, "q\n\n"));
    EXPECT_FALSE(running(s));
    EXPECT_EQ(header_int(s, "TRIMEXTENDMODE"), 1);
  }
}

TEST(TrimScript, QuickModeErasesAnObjectThatReachesNoEdge) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 10, 0);
  const doc::Handle b = add_line(s, 20, 0, 30, 0);
  ASSERT_TRUE(run_script(s, "trim 25,0\n\n"));
  expect_line(s, a, 0, 0, 10, 0);
  EXPECT_FALSE(doc::find_entity(*active_drawing(s), b));
  EXPECT_EQ(undo_steps(s), 1u);
}

TEST(TrimScript, FencesWindowsAndChosenEdges) {
  {
    Bars t;  // a typed fence through the middle portion
    ASSERT_TRUE(run_script(t.s, "trim f 5,-1 5,1\n\n"));
    expect_line(t.s, t.line, 0, 0, 3, 0);
    ASSERT_EQ(object_count(t.s), 4u);
    const doc::Handle piece = model_handles(t.s).back();
    expect_line(t.s, piece, 7, 0, 10, 0);
  }
  {
    Bars t;  // a pick on empty space in Quick mode starts a two-point fence
    ASSERT_TRUE(run_script(t.s, "trim 5,-1"));
    EXPECT_EQ(pending_prompt(t.s)->message, "Specify next fence point");
    EXPECT_EQ(pending_prompt(t.s)->base_point, (ovik::geom::Vec2{5, -1}));
    ASSERT_TRUE(run_script(t.s, "5,1\n"));
    expect_line(t.s, t.line, 0, 0, 3, 0);
    EXPECT_EQ(object_count(t.s), 4u);
  }
  {
    Bars t;  // Standard mode: the empty pick is a crossing window's first corner
    ASSERT_TRUE(run_script(t.s, "trim o s  1,-1"));
    EXPECT_EQ(pending_prompt(t.s)->message, "Specify opposite corner");
    ASSERT_TRUE(run_script(t.s, "2,1\n"));
    expect_line(t.s, t.line, 3, 0, 10, 0);
  }
  {
    Bars t;  // a fence of one point changes nothing; Undo drops fence points
    ASSERT_TRUE(run_script(t.s, "trim f 5,-1 u\n\n"));
    EXPECT_EQ(pending_prompt(t.s)->message, "Select object to trim or shift-select to extend");
    ASSERT_TRUE(run_script(t.s, "\n"));
    expect_line(t.s, t.line, 0, 0, 10, 0);
    EXPECT_EQ(undo_steps(t.s), 0u);
  }
  {
    Bars t;  // only the chosen edge cuts
    ASSERT_TRUE(run_script(t.s, "trim t 7,4\n 1,0\n\n"));
    EXPECT_FALSE(running(t.s));
    expect_line(t.s, t.line, 7, 0, 10, 0);
  }
}

TEST(TrimScript, EraseLeavesLockedObjects) {
  Bars t;
  const doc::Handle kept = add_line(t.s, 0, 20, 10, 20, "fixed");
  lock_layer(t.s, "fixed");
  ASSERT_TRUE(run_script(t.s, "trim r l\n\n"));
  EXPECT_TRUE(doc::find_entity(*active_drawing(t.s), kept));
  EXPECT_EQ(pending_prompt(t.s)->message, "Select object to trim or shift-select to extend");
  ASSERT_TRUE(run_script(t.s, "r 5,0\n\n\n"));
  EXPECT_FALSE(running(t.s));
  EXPECT_FALSE(doc::find_entity(*active_drawing(t.s), t.line));
  EXPECT_EQ(object_count(t.s), 3u);
  // eRase then Undo: the erased object comes back inside the command.
  Bars u;
  ASSERT_TRUE(run_script(u.s, "trim r 5,0\n\n"));
  EXPECT_FALSE(doc::find_entity(*active_drawing(u.s), u.line));
  ASSERT_TRUE(run_script(u.s, "u\n\n"));
  EXPECT_TRUE(doc::find_entity(*active_drawing(u.s), u.line));
}

TEST(TrimScript, OptionsSurviveUndo) {
  Bars t;
  ASSERT_TRUE(run_script(t.s, "trim 1,0 p n e"));
  EXPECT_EQ(header_int(t.s, "PROJMODE"), 0);
  // "Edge" is not offered in Quick mode, so "e" is no keyword here.
  EXPECT_FALSE(header_int(t.s, "EDGEMODE"));
  ASSERT_TRUE(run_script(t.s, "u\n\n"));
  EXPECT_FALSE(running(t.s));
  expect_line(t.s, t.line, 0, 0, 10, 0);
  EXPECT_EQ(header_int(t.s, "PROJMODE"), 0);
  ASSERT_TRUE(run_script(t.s, "trim\n"));
  EXPECT_TRUE(printed(t.s, "Current settings: Projection=None, Edge=None, Mode=Quick"));
}

TEST(ExtendScript, PickExtendsTheNearerEndToTheBoundary) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 4, 0);
  add_line(s, 10, -5, 10, 5);
  ASSERT_TRUE(run_script(s, "extend"));
  const std::vector<std::string> words = pending_prompt(s)->keywords;
  EXPECT_EQ(pending_prompt(s)->message, "Select object to extend or shift-select to trim");
  EXPECT_EQ(std::find(words.begin(), words.end(), "eRase"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "Boundary edges"), words.end());
  ASSERT_TRUE(run_script(s, "3.5,0\n\n"));
  expect_line(s, a, 0, 0, 10, 0);
  EXPECT_EQ(undo_steps(s), 1u);
  EXPECT_EQ(active_slot(s)->undo.undo_list.back().label, "Extend");
}

// Implied edge extension: in Standard mode with EDGEMODE 1 a short edge cuts where its line
// would; in Quick mode EDGEMODE has no effect.
TEST(TrimScript, ImpliedEdgeExtension) {
  for (const bool standard : {false, true}) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle a = add_line(s, 0, 0, 10, 0);
    add_line(s, 5, 2, 5, 5);
    doc::set_header_int(drawing_mut(s).header, "EDGEMODE", 1);
    if (standard) doc::set_header_int(drawing_mut(s).header, "TRIMEXTENDMODE", 0);
    ASSERT_TRUE(run_script(s, standard ? "trim \n 8,0\n\n" : "trim 8,0\n\n"));
    if (standard) {
      EXPECT_TRUE(printed(s, "Current settings: Projection=UCS, Edge=Extend, Mode=Standard"));
      expect_line(s, a, 0, 0, 5, 0);
    } else {
      // Quick: the edge reaches nowhere near, so the line goes as a whole.
      EXPECT_FALSE(doc::find_entity(*active_drawing(s), a));
    }
  }
}

}  // namespace trim_command_tests
