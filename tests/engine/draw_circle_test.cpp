#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "doc/header.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/circle.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using draw_test::xy;
using nlohmann::json;
using ovik::doc::Arc;
using ovik::doc::Circle;
using ovik::geom::kPi;
using ovik::geom::Vec2;

double circlerad_of(const Session& s) { return ovik::doc::header_real(active_drawing(s)->header, "CIRCLERAD", -1.0); }

TEST(CircleTool, ArgumentForms) {
  struct Case {
    const char* args;
    Vec2 centre;
    double radius;
    const char* error;
  };
  const Case cases[] = {
      {R"({"center": [0,0], "radius": 5, "diameter": 4})", {0, 0}, 5.0, nullptr},
      {R"({"center": [1,2], "diameter": 4})", {1, 2}, 2.0, nullptr},
      {R"({"center": "bad", "p1": [0,0], "p2": [4,0]})", {2, 0}, 2.0, nullptr},
      {R"({"p1": {"x": 0, "y": 0}, "p2": [0, 6], "p3": "nope"})", {0, 3}, 3.0, nullptr},
      {R"({"center": [0,0], "radius": 0})", {}, 0, "invalid parameters for `circle`: `radius` must be positive"},
      {R"({"center": [0,0], "radius": -3})", {}, 0, "invalid parameters for `circle`: `radius` must be positive"},
      {R"({"center": [0,0], "diameter": "4"})", {}, 0, "invalid parameters for `circle`: `diameter` must be positive"},
      {R"({"center": [0,0]})", {}, 0, "invalid parameters for `circle`: `radius` or `diameter` is required"},
      {R"({"p1": [0,0], "p2": [0,0]})", {}, 0, "invalid parameters for `circle`: radius must be positive"},
      {R"({"p1": [0,0], "p2": [1,1], "p3": [2,2]})", {}, 0, "invalid parameters for `circle`: points are collinear"},
      {R"({"p1": [0,0]})", {}, 0, "invalid parameters for `circle`: give {center, radius} or {p1, p2[, p3]}"},
      {R"([1, 2])", {}, 0, "invalid parameters for `circle`: give {center, radius} or {p1, p2[, p3]}"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    auto r = execute_action(s, "circle", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      EXPECT_EQ(engine_test::model_count(s), 0u);
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    const auto circles = model_kinds<Circle>(s);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(xy(circles[0].center), c.centre) << c.args;
    EXPECT_EQ(circles[0].center.z, 0.0);
    EXPECT_EQ(circles[0].radius, c.radius) << c.args;
    EXPECT_EQ(circlerad_of(s), -1.0);  // the tool leaves CIRCLERAD alone
  }
}

TEST(CircleTool, ThreePointsLieOnTheCircleDrawn) {
  const Vec2 centre{3.5, -2.25};
  const double radius = 7.125;
  auto on = [&](double degrees) {
    const double a = degrees * kPi / 180.0;
    return json::array({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  };
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(execute_action(s, "circle", json{{"p1", on(10)}, {"p2", on(100)}, {"p3", on(255)}}));
  const auto circles = model_kinds<Circle>(s);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0].center.x, centre.x, 1e-9);
  EXPECT_NEAR(circles[0].center.y, centre.y, 1e-9);
  EXPECT_NEAR(circles[0].radius, radius, 1e-9);
}

TEST(ArcTool, ArgumentForms) {
  struct Case {
    const char* args;
    Vec2 centre;
    double radius, start, end;
    const char* error;
  };
  const Case cases[] = {
      {R"({"p1": [1,0], "p2": [0,1], "p3": [-1,0]})", {0, 0}, 1, 0, kPi, nullptr},
      {R"({"p1": [-1,0], "p2": [0,1], "p3": [1,0]})", {0, 0}, 1, 0, kPi, nullptr},
      {R"({"p1": [1,0], "p2": [0,-1], "p3": [-1,0]})", {0, 0}, 1, kPi, 0, nullptr},
      {R"({"start": [2,0], "center": [0,0], "end": [0,10]})", {0, 0}, 2, 0, kPi / 2, nullptr},
      {R"({"center": [0,0], "radius": 3, "start": 0, "end": 450})", {0, 0}, 3, 0, kPi / 2, nullptr},
      {R"({"center": [1,1], "radius": 3, "start": -90, "end": 0})", {1, 1}, 3, 3 * kPi / 2, 0, nullptr},
      {R"({"center": [0,0], "radius": 0, "start": 0, "end": 90})", {}, 0, 0, 0,
       "invalid parameters for `arc`: these values do not define an arc"},
      {R"({"center": [0,0], "radius": -2, "start": 0, "end": 90})", {}, 0, 0, 0,
       "invalid parameters for `arc`: `radius` must be positive"},
      {R"({"center": [0,0], "radius": "2", "start": 0, "end": 90})", {}, 0, 0, 0,
       "invalid parameters for `arc`: `radius` (number) is required"},
      {R"({"center": [0,0], "radius": 2, "end": 90})", {}, 0, 0, 0,
       "invalid parameters for `arc`: `start` (number) is required"},
      {R"({"start": [0,0], "center": [0,0], "end": [1,1]})", {}, 0, 0, 0,
       "invalid parameters for `arc`: these values do not define an arc"},
      {R"({"p1": [0,0], "p2": [1,1], "p3": [3,3]})", {}, 0, 0, 0, "invalid parameters for `arc`: points are collinear"},
      {R"({"radius": 2})", {}, 0, 0, 0,
       "invalid parameters for `arc`: give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}"},
      {R"("arc")", {}, 0, 0, 0,
       "invalid parameters for `arc`: give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    auto r = execute_action(s, "arc", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    const auto arcs = model_kinds<Arc>(s);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0].center.x, c.centre.x, 1e-12) << c.args;
    EXPECT_NEAR(arcs[0].center.y, c.centre.y, 1e-12) << c.args;
    EXPECT_NEAR(arcs[0].radius, c.radius, 1e-12) << c.args;
    EXPECT_NEAR(arcs[0].start, c.start, 1e-12) << c.args;
    EXPECT_NEAR(arcs[0].end, c.end, 1e-12) << c.args;
  }
}

TEST(ArcTool, ThreePointArcRunsThroughTheMiddlePoint) {
  // Points on a known circle, the middle one on either side: the arc drawn runs counter-clockwise
  // from its start to its end and holds the middle point.
  const Vec2 centre{-4, 9};
  const double radius = 2.5;
  const double degrees[][3] = {{20, 80, 200}, {200, 80, 20}, {350, 10, 30}, {30, 180, 300}};
  for (const auto& d : degrees) {
    auto at = [&](double deg) { return centre + Vec2{std::cos(deg * kPi / 180), std::sin(deg * kPi / 180)} * radius; };
    Session s = engine_test::session_with_drawing();
    const Vec2 p1 = at(d[0]), p2 = at(d[1]), p3 = at(d[2]);
    ASSERT_TRUE(execute_action(s, "arc", json{{"p1", {p1.x, p1.y}}, {"p2", {p2.x, p2.y}}, {"p3", {p3.x, p3.y}}}));
    const Arc arc = model_kinds<Arc>(s).at(0);
    EXPECT_NEAR(arc.radius, radius, 1e-9);
    auto offset = [&](double deg) { return ovik::geom::normalize_angle(deg * kPi / 180 - arc.start); };
    const double sweep = ovik::geom::normalize_angle(arc.end - arc.start);
    EXPECT_LT(offset(d[1]), sweep);
    auto at_start = [](double off) { return off < 1e-9 || off > 2 * kPi - 1e-9; };
    EXPECT_TRUE(at_start(offset(d[0])) || at_start(offset(d[2])));
    EXPECT_TRUE(std::abs(offset(d[0]) - sweep) < 1e-9 || std::abs(offset(d[2]) - sweep) < 1e-9);
  }
}

// ---------------------------------------------------------------------------------------------
// The CIRCLE command

TEST(CircleCommand, RadiusIsRememberedAndOfferedNextTime) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "circle"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify center point for circle or [3P/2P/Ttr (tan tan radius)]:");
  ASSERT_TRUE(submit_line(s, "0,0"));
  ASSERT_TRUE(submit_line(s, "5"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(circlerad_of(s), 5.0);

  ASSERT_TRUE(submit_line(s, "c 3,3"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify radius of circle or [Diameter] <5.0000>:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);

  ASSERT_TRUE(submit_line(s, "circle 10,0 d"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify diameter of circle:");
  ASSERT_TRUE(submit_line(s, "3"));

  const auto circles = model_kinds<Circle>(s);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0].radius, 5.0);
  EXPECT_EQ(xy(circles[1].center), (Vec2{3, 3}));
  EXPECT_EQ(circles[1].radius, 5.0);
  EXPECT_EQ(circles[2].radius, 1.5);
  EXPECT_EQ(circlerad_of(s), 1.5);
}

TEST(CircleCommand, PointFormsThroughTheCommandLine) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "circle 2p 0,0"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify second end point of circle's diameter:");
  ASSERT_TRUE(submit_line(s, "10,0"));
  ASSERT_TRUE(run_script(s, "circle 3p 0,0 4,0 4,4\n"));
  ASSERT_TRUE(submit_line(s, "circle 7,7 2,7"));  // radius by a second point
  const auto circles = model_kinds<Circle>(s);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(xy(circles[0].center), (Vec2{5, 0}));
  EXPECT_EQ(circles[0].radius, 5.0);
  EXPECT_NEAR(circles[1].center.x, 2.0, 1e-12);
  EXPECT_NEAR(circles[1].center.y, 2.0, 1e-12);
  EXPECT_NEAR(circles[1].radius, std::sqrt(8.0), 1e-12);
  EXPECT_EQ(circles[2].radius, 5.0);
  EXPECT_EQ(circlerad_of(s), 5.0);
}

TEST(CircleCommand, RefusedEntriesKeepThePrompt) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "circle abc"));
  EXPECT_TRUE(engine_test::printed(s, "Point or option keyword required."));
  ASSERT_TRUE(submit_line(s, "1,1"));
  const std::string radius_prompt = "CIRCLE Specify radius of circle or [Diameter]:";
  EXPECT_EQ(command_line_prompt(s), radius_prompt);  // CIRCLERAD is 0: no default
  for (const char* entry : {"1,1", "abc", "-2", ""}) ASSERT_TRUE(submit_line(s, entry)) << entry;
  EXPECT_TRUE(engine_test::printed(s, "Value must be positive and nonzero."));
  EXPECT_TRUE(engine_test::printed(s, "Requires numeric distance or second point."));
  EXPECT_EQ(command_line_prompt(s), radius_prompt);
  EXPECT_EQ(engine_test::model_count(s), 0u);

  Session t = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(t, "circle"));
  ASSERT_TRUE(submit_line(t, ""));
  EXPECT_FALSE(t.command->active_command);
  EXPECT_TRUE(engine_test::printed(t, "*Cancel*"));

  // Three points in a row: the third is asked for again.
  ASSERT_TRUE(submit_line(t, "circle 3p 0,0 1,0"));
  ASSERT_TRUE(submit_line(t, "2,0"));
  EXPECT_TRUE(engine_test::printed(t, "Points are collinear."));
  EXPECT_EQ(command_line_prompt(t), "CIRCLE Specify third point on circle:");
  ASSERT_TRUE(submit_line(t, "xyz"));
  EXPECT_TRUE(engine_test::printed(t, "Invalid point."));
  ASSERT_TRUE(submit_line(t, "1,1"));
  EXPECT_FALSE(t.command->active_command);
  EXPECT_EQ(model_kinds<Circle>(t).size(), 1u);
}

TEST(CircleCommand, PreviewFollowsTheCursor) {
  Session s = engine_test::session_with_drawing();
  CircleCommand cmd;
  EXPECT_TRUE(cmd.machine_preview(s, {1, 1}).empty());
  ASSERT_TRUE(cmd.machine_on_input(s, CommandInput::point({0, 0})));
  auto items = cmd.machine_preview(s, {3, 4});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(ovik::doc::kind_if<Circle>(items[0])->radius, 5.0);
  EXPECT_TRUE(ovik::doc::kind_if<ovik::doc::Line>(items[1]));
  cmd.diameter = true;
  EXPECT_EQ(ovik::doc::kind_if<Circle>(cmd.machine_preview(s, {3, 4})[0])->radius, 2.5);

  CircleCommand three;
  ASSERT_TRUE(three.machine_on_input(s, CommandInput::keyword("3P")));
  ASSERT_TRUE(three.machine_on_input(s, CommandInput::point({0, 0})));
  EXPECT_EQ(ovik::doc::kind_if<Circle>(three.machine_preview(s, {4, 0})[0])->radius, 2.0);
  ASSERT_TRUE(three.machine_on_input(s, CommandInput::point({4, 0})));
  EXPECT_TRUE(three.machine_preview(s, {8, 0}).empty());  // in a row: no circle
  EXPECT_EQ(three.machine_preview(s, {2, 2}).size(), 1u);
}

}  // namespace
