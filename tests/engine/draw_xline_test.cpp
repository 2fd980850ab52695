#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/xline.hpp"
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
using draw_test::xy;
using nlohmann::json;
using ovik::doc::XLine;
using ovik::geom::Vec2;

const double kHalfRoot2 = std::sqrt(0.5);

struct WantXline {
  Vec2 base;
  Vec2 dir;
};

void expect_xlines(const Session& s, const std::vector<WantXline>& want, const std::string& what) {
  const auto made = model_kinds<XLine>(s);
  ASSERT_EQ(made.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(made[i].base.x, want[i].base.x, 1e-9) << what << " #" << i;
    EXPECT_NEAR(made[i].base.y, want[i].base.y, 1e-9) << what << " #" << i;
    EXPECT_NEAR(made[i].dir.x, want[i].dir.x, 1e-12) << what << " #" << i;
    EXPECT_NEAR(made[i].dir.y, want[i].dir.y, 1e-12) << what << " #" << i;
    EXPECT_EQ(made[i].base.z, 0.0) << what;
    EXPECT_EQ(made[i].dir.z, 0.0) << what;
  }
}

TEST(XlineCommand, EveryWayToPlaceOne) {
  const double c30 = std::cos(ovik::geom::kPi / 6);
  struct Case {
    const char* script;
    std::vector<WantXline> want;
  };
  const Case cases[] = {
      {"xline 0,0 3,4 0,0 -1,0\n\n", {{{0, 0}, {0.6, 0.8}}, {{0, 0}, {-1, 0}}}},
      {"xline v 2,3 5,5\n\n", {{{2, 3}, {0, 1}}, {{5, 5}, {0, 1}}}},
      {"xline h 2,3\n\n", {{{2, 3}, {1, 0}}}},
      {"xline a 30 1,1\n\n", {{{1, 1}, {c30, 0.5}}}},
      {"xline b 0,0 1,0 -1,0 0,1\n\n", {{{0, 0}, {0, 1}}, {{0, 0}, {kHalfRoot2, kHalfRoot2}}}},
      {"line 0,0 10,0  xline o 2 5,0 0,5\n\n", {{{0, 2}, {1, 0}}}},
      {"line 0,0 10,0  xline o 2 5,0 0,-5 5,0 0,0\n\n", {{{0, -2}, {1, 0}}, {{0, 2}, {1, 0}}}},
      {"line 0,0 10,0  xline o t 5,0 3,7\n\n", {{{3, 7}, {1, 0}}}},
      {"line 0,0 10,10  xline a r 5,5 15 0,0\n\n", {{{0, 0}, {std::cos(ovik::geom::kPi / 3), std::sin(ovik::geom::kPi / 3)}}}},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    ASSERT_TRUE(run_script(s, c.script)) << c.script;
    EXPECT_FALSE(s.command->active_command) << c.script;
    expect_xlines(s, c.want, c.script);
  }
}

TEST(XlineCommand, OffsetDistanceIsRememberedAndRefusalsKeepTheStep) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0  pline 0,5 10,5 a 20,10 \n\n"));
  ASSERT_TRUE(submit_line(s, "xline o"));
  EXPECT_EQ(command_line_prompt(s), "XLINE Specify offset distance or [Through] <1.0000>:");
  ASSERT_TRUE(submit_line(s, "-1"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a non-negative distance."));
  ASSERT_TRUE(submit_line(s, "3"));
  EXPECT_EQ(ovik::doc::header_real(active_drawing(s)->header, "OFFSETDIST", 0), 3.0);
  EXPECT_EQ(command_line_prompt(s), "XLINE Select a line object:");
  ASSERT_TRUE(submit_line(s, "50,50"));
  EXPECT_TRUE(engine_test::printed(s, "*Invalid selection*"));
  // The arc segment of the polyline is not a line.
  ASSERT_TRUE(submit_line(s, "20,10"));
  EXPECT_TRUE(engine_test::printed(s, "Select a line object."));
  ASSERT_TRUE(submit_line(s, "5,5"));
  EXPECT_EQ(command_line_prompt(s), "XLINE Specify side to offset:");
  ASSERT_TRUE(submit_line(s, "abc"));
  EXPECT_TRUE(engine_test::printed(s, "Invalid input."));
  ASSERT_TRUE(submit_line(s, "0,0"));
  EXPECT_EQ(command_line_prompt(s), "XLINE Select a line object:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  expect_xlines(s, {{{0, 2}, {1, 0}}}, "offset");
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 3u);

  // Through is remembered as OFFSETDIST -1 and offered next time.
  ASSERT_TRUE(submit_line(s, "xline o t"));
  EXPECT_EQ(ovik::doc::header_real(active_drawing(s)->header, "OFFSETDIST", 0), -1.0);
  ASSERT_TRUE(submit_line(s, ""));
  ASSERT_TRUE(submit_line(s, "xline o"));
  EXPECT_EQ(command_line_prompt(s), "XLINE Specify offset distance or [Through] <Through>:");
  ASSERT_TRUE(submit_line(s, ""));
  ASSERT_TRUE(submit_line(s, "5,0"));
  EXPECT_EQ(command_line_prompt(s), "XLINE Specify through point:");
  ASSERT_TRUE(submit_line(s, ""));

  ASSERT_TRUE(submit_line(s, "xline b 0,0 1,0"));
  ASSERT_TRUE(submit_line(s, "0,0"));
  EXPECT_TRUE(engine_test::printed(s, "Invalid angle."));
  ASSERT_TRUE(submit_line(s, ""));
  ASSERT_TRUE(submit_line(s, "xline a abc"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a valid angle."));
  EXPECT_EQ(command_line_prompt(s), "XLINE Enter angle of xline (0) or [Reference]:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_kinds<XLine>(s).size(), 1u);
}

TEST(XlineTool, ArgumentForms) {
  struct Case {
    const char* args;
    WantXline want;
    const char* error;
  };
  const Case cases[] = {
      {R"({"base": [0,0], "through": [3,4]})", {{0, 0}, {0.6, 0.8}}, nullptr},
      {R"({"base": [1,1], "hor": true, "angle": 45})", {{1, 1}, {1, 0}}, nullptr},
      {R"({"base": [1,1], "hor": false, "ver": true})", {{1, 1}, {0, 1}}, nullptr},
      {R"({"through": [2,2], "angle": 45})", {{2, 2}, {kHalfRoot2, kHalfRoot2}}, nullptr},
      {R"({"vertex": [0,0], "start": [1,0], "end": [0,1]})", {{0, 0}, {kHalfRoot2, kHalfRoot2}}, nullptr},
      {R"({"vertex": [0,0], "start": [1,0], "end": [-1,0]})", {{0, 0}, {0, 1}}, nullptr},
      {R"({"handle": "100", "distance": 2, "side": [5,-3]})", {{0, -2}, {1, 0}}, nullptr},
      {R"({"handle": 256, "distance": -2, "side": [5,-3]})", {{0, 2}, {1, 0}}, nullptr},
      {R"({"handle": "100", "through": [4,4]})", {{4, 4}, {1, 0}}, nullptr},
      {R"({"handle": "101", "distance": 1, "side": [0,0]})", {{0, 4}, {1, 0}}, nullptr},
      {R"({"base": [1,1], "through": [1,1]})", {}, "invalid parameters for `xline`: through point equals base"},
      {R"({"vertex": [0,0], "start": [1,0], "end": [0,0]})", {}, "invalid parameters for `xline`: degenerate angle"},
      {R"({"vertex": [0,0], "start": [1,0]})", {}, "invalid parameters for `xline`: `base` is required"},
      {R"({"through": [2,2]})", {}, "invalid parameters for `xline`: `angle` (number) is required"},
      {R"({"handle": "102", "distance": 1, "side": [0,0]})", {}, "Select a line object."},
      {R"({"handle": "FFFF", "distance": 1, "side": [0,0]})", {}, "no such object"},
      {R"({"handle": "100", "side": [0,0]})", {}, "invalid parameters for `xline`: `distance` (number) is required"},
      {R"({"handle": "100", "distance": 1})", {}, "invalid parameters for `xline`: `side` ([x, y]) is required"},
      {R"([1, 2])", {}, "invalid parameters for `xline`: `base` is required"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    // 100: a line along +x; 101: a polyline whose first segment runs along y = 5; 102: a circle.
    ASSERT_TRUE(run_script(s, "line 0,0 10,0  pline 0,5 10,5 10,9  circle 0,0 1\n"));
    const std::size_t before = engine_test::model_count(s);
    const std::size_t undo_before = s.documents[0].undo.undo_list.size();
    auto r = execute_action(s, "xline", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      EXPECT_EQ(engine_test::model_count(s), before) << c.args;
      EXPECT_EQ(s.documents[0].undo.undo_list.size(), undo_before) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    expect_xlines(s, {c.want}, c.args);
    EXPECT_EQ(s.documents[0].undo.undo_list.size(), undo_before + 1) << c.args;
  }
}

}  // namespace
