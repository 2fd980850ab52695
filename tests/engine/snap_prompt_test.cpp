// Snap words typed at point prompts, as a drafter types them in a script: LINE drawn from and to
// snapped points, a snap that finds nothing asking again, and tangent picks at both ends.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "doc/kinds/curves.hpp"
#include "draw_test_util.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/point_state.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/input/point.hpp"
#include "engine/snap/snap.hpp"
#include "session_test_util.hpp"

namespace snap_prompt_tests {

using namespace ovik::engine;
using draw_test::model_kinds;
using draw_test::xy;
using ovik::doc::Line;
using ovik::geom::Vec2;

void expect_near(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// The last line drawn after the script ran.
Line last_line_after(const char* script) {
  Session s = engine_test::session_with_drawing();
  EXPECT_TRUE(run_script(s, script)) << script;
  const auto lines = model_kinds<Line>(s);
  EXPECT_FALSE(lines.empty()) << script;
  return lines.empty() ? Line{} : lines.back();
}

TEST(SnapWordsInScripts, LinesStartAndEndAtSnappedPoints) {
  const double h = 5 * std::sqrt(3.0) / 2;
  const struct {
    const char* script;
    Vec2 a, b;
  } cases[] = {
      {"line 0,0 10,0\n\nline end 9.9,0.05 20,20\n\n", {10, 0}, {20, 20}},
      {"line 0,0 10,0\n\nline mid 5.05,0.05 20,20\n\n", {5, 0}, {20, 20}},
      {"circle 3,4 5\nline cen 8.05,4 30,30\n\n", {3, 4}, {30, 30}},
      {"line 0,0 10,10\n\nline 0,10 10,0\n\nline int 5.03,5.02 30,0\n\n", {5, 5}, {30, 0}},
      {"line 0,0 10,0\n\nline 5,5 per 5.02,0.05\n\n", {5, 5}, {5, 0}},
      {"circle 0,0 5\nline 10,0 tan 2.5,4.3\n\n", {10, 0}, {2.5, h}},
      {"circle 0,0 5\nline 10,0 tan 2.5,-4.3\n\n", {10, 0}, {2.5, -h}},
      {"circle 3,4 5\nline qua 3.05,8.95 30,30\n\n", {3, 9}, {30, 30}},
      {"line from 0,0 @3,4 7,7\n\n", {3, 4}, {7, 7}},
      // The last of several snap words in a row counts.
      {"line 0,0 10,0\n\nline tan mid 5.05,0.05 20,20\n\n", {5, 0}, {20, 20}},
  };
  for (const auto& c : cases) {
    const Line l = last_line_after(c.script);
    expect_near(xy(l.a), c.a, c.script);
    expect_near(xy(l.b), c.b, c.script);
  }
}

TEST(SnapWordsInScripts, NothingFoundAsksAgainAndTheCommandGoesOn) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0\n\nline end 50,50 1,1 2,2\n\n"));
  EXPECT_TRUE(engine_test::printed(s, "No Endpoint found for specified point."));
  const auto lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 2u);
  // The typed point after the failed snap is never used as if it had been found.
  expect_near(xy(lines[1].a), {1, 1}, "first point");
  expect_near(xy(lines[1].b), {2, 2}, "second point");
  EXPECT_EQ(s.command->rejected_inputs, 1u);
}

TEST(SnapWordsInScripts, TangentToTwoCircles) {
  Session s = engine_test::session_with_drawing();
  // Two circles of radius 1 side by side; a line tangent to both, picked on their tops.
  ASSERT_TRUE(run_script(s, "circle 0,0 1\ncircle 4,0 1\nline tan 0.05,1.02 tan 4.05,1.02\n\n"));
  const auto lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 1u);
  expect_near(xy(lines[0].a), {0, 1}, "on the first circle");
  expect_near(xy(lines[0].b), {4, 1}, "on the second circle");
}

// Running object snaps (OSMODE) apply to a point picked with the cursor; the suspend bit and 0
// turn them off.
TEST(RunningSnaps, OsmodeAtACursorPick) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0\n\n"));
  s.settings->profile.osmode = 1;
  const auto hit = running_snap_at(s, {9.95, 0.05});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->point, (Vec2{10, 0}));
  EXPECT_EQ(hit->label, "Endpoint");
  EXPECT_FALSE(running_snap_at(s, {5, 0.05}));
  s.settings->profile.osmode = 1 | 16384;
  EXPECT_FALSE(running_snap_at(s, {9.95, 0.05}));
  s.settings->profile.osmode = 0;
  EXPECT_FALSE(running_snap_at(s, {9.95, 0.05}));
}

}  // namespace snap_prompt_tests
