// DIVIDE and MEASURE at the command line and as tools: where the marks fall, which end MEASURE
// starts from, the refused entries and tool arguments, and that a failure keeps nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/divide.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using nlohmann::json;
using ovik::geom::Vec2;
namespace doc = ovik::doc;

std::vector<Vec2> marks(const Session& s) {
  std::vector<Vec2> out;
  for (const doc::Point& p : model_kinds<doc::Point>(s)) out.push_back({p.p.x, p.p.y});
  return out;
}

void expect_marks(const Session& s, const std::vector<Vec2>& want, const std::string& what) {
  const std::vector<Vec2> got = marks(s);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " mark " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " mark " << i;
  }
}

std::string first_handle(const Session& s) {
  return doc::handle_hex(active_drawing(s)->model_space.begin()->handle);
}

TEST(DivideMeasure, MarksAlongLinesCirclesAndPolylines) {
  struct Case {
    const char* script;
    std::vector<Vec2> marks;
  };
  const double r = std::sqrt(0.5) * 2.0;
  const Case cases[] = {
      {"line 0,0 10,0  divide 5,0 4\n", {{2.5, 0}, {5, 0}, {7.5, 0}}},
      {"line 0,0 10,0  measure 1,0 3\n", {{3, 0}, {6, 0}, {9, 0}}},
      {"line 0,0 10,0  measure 1,0 5\n", {{5, 0}}},
      // Picked nearer the far end: measured from there.
      {"line 0,0 10,0  measure 9,0 3\n", {{7, 0}, {4, 0}, {1, 0}}},
      // A circle starts at its angle 0 and runs counter-clockwise, wherever it is picked.
      {"circle 0,0 2\ndivide -2,0 4\n", {{2, 0}, {0, 2}, {-2, 0}, {0, -2}}},
      {"circle 0,0 2\nmeasure 0,-2 3.14159265358979\n", {{0, 2}, {-2, 0}, {0, -2}}},
      {"circle 0,0 2\ndivide 2,0 8\n", {{2, 0}, {r, r}, {0, 2}, {-r, r}, {-2, 0}, {-r, -r}, {0, -2}, {r, -r}}},
      // An open polyline picked on its last edge is measured from its end.
      {"pline 0,0 4,0 4,4\n\nmeasure 4,3 3\n", {{4, 1}, {2, 0}}},
      {"pline 0,0 4,0 4,4\n\nmeasure 1,0 3\n", {{3, 0}, {4, 2}}},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    ASSERT_TRUE(run_script(s, c.script)) << c.script;
    EXPECT_FALSE(s.command->active_command) << c.script;
    expect_marks(s, c.marks, c.script);
  }
}

TEST(DivideMeasure, OneUndoStepNamedAfterTheCommand) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0  divide 5,0 4\n"));
  const auto& undo = s.documents[0].undo.undo_list;
  ASSERT_EQ(undo.size(), 2u);
  EXPECT_EQ(undo[0].label, "Line");
  EXPECT_EQ(undo[1].label, "Divide");
  auto inspected = execute_action(s, "drawing.inspect", json::object());
  ASSERT_TRUE(inspected);
  EXPECT_EQ((*inspected)["undo"], json::array({"Divide", "Line"}));
}

TEST(DivideMeasure, RefusedEntriesKeepTheCommandAsking) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0\n\n"));
  ASSERT_TRUE(submit_line(s, "divide"));
  EXPECT_EQ(command_line_prompt(s), "DIVIDE Select object to divide:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "5,5"));
  EXPECT_TRUE(engine_test::printed(s, "*Invalid selection*"));
  ASSERT_TRUE(submit_line(s, "5,0"));
  EXPECT_EQ(command_line_prompt(s), "DIVIDE Enter the number of segments or [Block]:");
  for (const char* entry : {"1", "32768", "2.5", "-3", "x", "4.0"}) {
    s.output->lines.clear();
    ASSERT_TRUE(submit_line(s, entry)) << entry;
    EXPECT_TRUE(engine_test::printed(s, "Requires an integer between 2 and 32767, or option keyword.")) << entry;
  }
  ASSERT_TRUE(submit_line(s, "+3"));
  EXPECT_FALSE(s.command->active_command);
  expect_marks(s, {{10.0 / 3, 0}, {20.0 / 3, 0}}, "+3");

  // A point, a text and a block reference have no path.
  Session p = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(p, "point 1,1\n"));
  ASSERT_TRUE(submit_line(p, "measure"));
  p.output->lines.clear();
  ASSERT_TRUE(submit_line(p, "1,1"));
  EXPECT_TRUE(engine_test::printed(p, "Cannot divide/measure that object."));
  EXPECT_EQ(command_line_prompt(p), "MEASURE Select object to measure:");
}

TEST(DivideMeasure, MeasureTakesAPointOrATypedLength) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0\n\n"));
  ASSERT_TRUE(submit_line(s, "measure"));
  ASSERT_TRUE(submit_line(s, "1,0"));
  EXPECT_EQ(command_line_prompt(s), "MEASURE Specify length of segment or [Block]:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "abc"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a number."));
  // Too short a length is the tool's refusal; the command keeps asking.
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "0.0004"));
  EXPECT_TRUE(engine_test::printed(s, "invalid parameters for `measure`: length must be positive (and not tiny)"));
  ASSERT_TRUE(s.command->active_command);
  // The distance from the pick point to a point.
  ASSERT_TRUE(submit_line(s, "1,4"));
  expect_marks(s, {{4, 0}, {8, 0}}, "measured by a point");
}

TEST(DivideMeasure, BlockNamesAreCheckedAndInsertionIsNotAvailable) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0\n\n"));
  (*active_drawing_mut(s))->blocks.insert(doc::new_block("Tick"));
  ASSERT_TRUE(submit_line(s, "divide"));
  ASSERT_TRUE(submit_line(s, "5,0"));
  ASSERT_TRUE(submit_line(s, "b"));
  EXPECT_EQ(command_line_prompt(s), "DIVIDE Enter name of block to insert:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "Nope"));
  EXPECT_TRUE(engine_test::printed(s, "Block \"Nope\" not found."));
  ASSERT_TRUE(submit_line(s, "tick"));
  EXPECT_EQ(command_line_prompt(s), "DIVIDE Align block with object? [Yes/No] <Y>:");
  ASSERT_TRUE(submit_line(s, "n"));
  // With a block chosen the count prompt no longer offers one.
  EXPECT_EQ(command_line_prompt(s), "DIVIDE Enter the number of segments:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "x"));
  EXPECT_TRUE(engine_test::printed(s, "Requires an integer between 2 and 32767."));
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "4"));
  EXPECT_TRUE(engine_test::printed(s, "inserting blocks is not available in this build"));
  EXPECT_TRUE(marks(s).empty());
  EXPECT_EQ(engine_test::model_count(s), 1u);

  // The arguments the command hands to the tool.
  DivideMeasureCommand machine(true);
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::point({5, 0})));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::keyword("Block")));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::text(" Tick ")));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::text("No")));
  EXPECT_EQ(machine.step, 1);
  EXPECT_EQ(machine.tool_args(), json::parse(R"({"handle":"100","from":[5.0,0.0],"align":false,"block":"Tick"})"));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::keyword("Block")));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::text("Tick")));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::enter()));
  EXPECT_FALSE(machine.align);
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::keyword("Block")));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::text("Tick")));
  ASSERT_TRUE(machine.machine_on_input(s, CommandInput::text("")));
  EXPECT_TRUE(machine.align);
}

TEST(DivideMeasure, ToolArgumentsAndTheirMessages) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0\n\npoint 20,20\n"));
  const std::string line = first_handle(s);
  const auto before = s.documents[0].drawing;
  struct Case {
    const char* id;
    json args;
    std::string message;
  };
  const Case cases[] = {
      {"divide", {{"segments", 4}}, "invalid parameters for `divide`: `handle` is required"},
      {"divide", {{"handle", line}, {"segments", 1}}, "invalid parameters for `divide`: segments must be 2..32767"},
      {"divide", {{"handle", line}, {"segments", 40000}}, "invalid parameters for `divide`: segments must be 2..32767"},
      {"divide", {{"handle", line}}, "invalid parameters for `divide`: `segments` (2..32767) is required"},
      {"divide", {{"handle", line}, {"segments", 4.0}}, "invalid parameters for `divide`: `segments` (2..32767) is required"},
      {"divide", {{"handle", line}, {"segments", -3}}, "invalid parameters for `divide`: `segments` (2..32767) is required"},
      {"divide", {{"handle", line}, {"segments", 2.5}}, "invalid parameters for `divide`: `segments` (2..32767) is required"},
      {"divide", {{"handle", line}, {"segments", "4"}}, "invalid parameters for `divide`: `segments` (2..32767) is required"},
      {"divide", {{"handle", line}, {"segments", 4}, {"block", "X"}}, "Block \"X\" not found."},
      {"divide", {{"handle", "101"}, {"segments", 4}}, "Cannot divide/measure that object."},
      {"divide", {{"handle", "FFF"}, {"segments", 4}}, "no such object"},
      {"measure", {{"handle", line}}, "invalid parameters for `measure`: `length` (number) is required"},
      {"measure", {{"handle", line}, {"length", 0.0004}},
       "invalid parameters for `measure`: length must be positive (and not tiny)"},
      {"measure", {{"handle", line}, {"length", -1}}, "invalid parameters for `measure`: length must be positive (and not tiny)"},
      {"measure", {{"handle", line}, {"length", 3}, {"block", "X"}}, "Block \"X\" not found."},
  };
  for (const Case& c : cases) {
    auto r = execute_action(s, c.id, c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().to_string(), c.message) << c.args.dump();
    EXPECT_EQ(s.documents[0].drawing, before) << c.args.dump();
  }

  auto divided = execute_action(s, "divide", {{"handle", line}, {"segments", 4}});
  ASSERT_TRUE(divided);
  EXPECT_EQ((*divided)["handles"], json::array({"102", "103", "104"}));
  // `from` picks the end; other keys are ignored by divide.
  auto measured = execute_action(s, "measure", {{"handle", line}, {"length", 3}, {"from", {9, 0}}});
  ASSERT_TRUE(measured);
  EXPECT_EQ((*measured)["handles"].size(), 3u);
  auto p = marks(s);
  ASSERT_EQ(p.size(), 7u);  // the point at 20,20 first
  EXPECT_NEAR(p[4].x, 7.0, 1e-9);
  EXPECT_NEAR(p[6].x, 1.0, 1e-9);

  // The current selection stands in for the handle.
  set_selection(s, {active_drawing(s)->model_space.begin()->handle});
  auto selected = execute_action(s, "measure", {{"length", 5}});
  ASSERT_TRUE(selected);
  EXPECT_EQ((*selected)["handles"].size(), 1u);
}

TEST(DivideMeasure, StationsOfClosedAndOpenPaths) {
  SegmentPath square;
  square.closed = true;
  const Vec2 c[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  for (int i = 0; i < 4; ++i) square.segments.push_back(ovik::geom::LineSegment{c[i], c[(i + 1) % 4]});
  const auto closed = divide_stations(square, 4);
  ASSERT_EQ(closed.size(), 4u);
  EXPECT_EQ(closed[0].point, (Vec2{0, 0}));
  EXPECT_EQ(closed[0].tangent, (Vec2{1, 0}));
  // A joint belongs to the earlier piece: the station at 4 has the first side's direction.
  EXPECT_EQ(closed[1].point, (Vec2{4, 0}));
  EXPECT_EQ(closed[1].tangent, (Vec2{1, 0}));

  SegmentPath open = square;
  open.closed = false;
  EXPECT_EQ(divide_stations(open, 4).size(), 3u);
  // Exactly at the end: no mark; the count is capped.
  EXPECT_EQ(measure_stations(open, 4.0).size(), 3u);
  EXPECT_EQ(measure_stations(open, 1e-6).size(), kMaxMeasureMarks);
  EXPECT_TRUE(measure_stations(open, 0.0).empty());
  EXPECT_TRUE(measure_stations(open, std::nan("")).empty());
}

}  // namespace
