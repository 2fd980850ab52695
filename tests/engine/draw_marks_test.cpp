// POINT, SOLID, DONUT and RAY, typed and as tools.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "doc/header.hpp"
#include "doc/kinds/surface.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/donut.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using nlohmann::json;
using ovik::doc::LwPolyline;
using ovik::doc::Point;
using ovik::doc::Ray;
using ovik::doc::Solid;
using ovik::geom::Vec3;

double header_of(const Session& s, const char* name) {
  return ovik::doc::header_real(active_drawing(s)->header, name, -1.0);
}

std::vector<Vec3> corners_of(const Solid& solid) { return {solid.corners.begin(), solid.corners.end()}; }

TEST(PointCommand, PrintsTheModesAndPlacesPoints) {
  Session s = engine_test::session_with_drawing();
  (void)run_script(s, "point 1,2");
  EXPECT_TRUE(engine_test::printed(s, "Current point modes:  PDMODE=0  PDSIZE=0.0000"));
  EXPECT_FALSE(s.command->active_command);
  auto points = model_kinds<Point>(s);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].p, (Vec3{1, 2, 0}));

  auto& header = drawing_make_mut(s.documents[0]).header;
  ovik::doc::set_header_text(header, "PDSIZE", " 0.25 ");
  ovik::doc::set_header_int(header, "PDMODE", 35);
  (void)run_script(s, "point.multiple 3,4 5,6\n\n");
  EXPECT_TRUE(engine_test::printed(s, "Current point modes:  PDMODE=35  PDSIZE=0.2500"));
  EXPECT_EQ(model_kinds<Point>(s).size(), 3u);
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 2u);
}

TEST(PointTool, AtOrPoints) {
  struct Case {
    const char* args;
    std::vector<Vec3> points;
    const char* error;
  };
  const Case cases[] = {
      {R"({"at": [1,2], "points": [[3,4]]})", {{1, 2, 0}}, nullptr},
      {R"({"at": "nope", "points": [[3,4],[5,6]]})", {{3, 4, 0}, {5, 6, 0}}, nullptr},
      {R"({"points": []})", {}, nullptr},
      {R"({"points": [[1,1], "x"]})", {}, "invalid parameters for `point`: `at` or `points` is required"},
      {R"({})", {}, "invalid parameters for `point`: `at` or `points` is required"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    auto r = execute_action(s, "point", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << c.args;
    EXPECT_EQ((*r)["handles"].size(), c.points.size()) << c.args;
    std::vector<Vec3> got;
    for (const Point& p : model_kinds<Point>(s)) got.push_back(p.p);
    EXPECT_EQ(got, c.points) << c.args;
  }
}

TEST(SolidCommand, ChainsIntoAStrip) {
  Session s = engine_test::session_with_drawing();
  (void)run_script(s, "solid 0,0 1,0 0,1 1,1");
  ASSERT_TRUE(s.command->active_command);
  EXPECT_EQ(pending_prompt(s)->message, "Specify third point");
  (void)submit_line(s, "2,1");
  EXPECT_EQ(pending_prompt(s)->message, "Specify fourth point or");
  (void)submit_line(s, "");  // Enter at the fourth corner: a triangle
  EXPECT_EQ(pending_prompt(s)->message, "Specify third point");
  (void)submit_line(s, "");
  EXPECT_FALSE(s.command->active_command);
  const auto solids = model_kinds<Solid>(s);
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_EQ(corners_of(solids[0]), (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(corners_of(solids[1]), (std::vector<Vec3>{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 0}}));
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);
}

TEST(SolidTool, WindowsOfFourAdvancingByTwo) {
  Session s = engine_test::session_with_drawing();
  auto r = execute_action(s, "solid", json::parse(R"({"points":[[0,0],[1,0],[0,1],[1,1],[2,1]]})"));
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["handles"].size(), 2u);
  const auto solids = model_kinds<Solid>(s);
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_EQ(corners_of(solids[1]), (std::vector<Vec3>{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 0}}));

  for (const auto& [args, error] : std::vector<std::pair<const char*, const char*>>{
           {R"({"points": [[0,0],[1,0]]})", "invalid parameters for `solid`: `points` needs at least three points"},
           {R"({"points": "0,0"})", "invalid parameters for `solid`: `points` is required"}}) {
    Session t = engine_test::session_with_drawing();
    auto bad = execute_action(t, "solid", json::parse(args));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), error);
  }
}

TEST(DonutCommand, DefaultsAndRememberedDiameters) {
  Session s = engine_test::session_with_drawing();
  EXPECT_TRUE(run_script(s, "donut   5,5\n\n"));
  auto rings = model_kinds<LwPolyline>(s);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_TRUE(rings[0].closed);
  EXPECT_EQ(rings[0].const_width, 0.25);
  ASSERT_EQ(rings[0].vertices.size(), 2u);
  EXPECT_EQ(rings[0].vertices[0].p, (ovik::geom::Vec2{4.625, 5}));
  EXPECT_EQ(rings[0].vertices[1].p, (ovik::geom::Vec2{5.375, 5}));
  EXPECT_EQ(rings[0].vertices[0].bulge, 1.0);
  EXPECT_EQ(header_of(s, "DONUTID"), 0.5);
  EXPECT_EQ(header_of(s, "DONUTOD"), 1.0);

  // A negative diameter counts by its size; the next DONUT offers the last ones.
  (void)run_script(s, "donut -2 4 0,0 10,0\n\n");
  EXPECT_EQ(model_kinds<LwPolyline>(s).size(), 3u);
  EXPECT_EQ(header_of(s, "DONUTID"), 2.0);
  EXPECT_EQ(header_of(s, "DONUTOD"), 4.0);
  (void)run_script(s, "donut");
  EXPECT_EQ(pending_prompt(s)->default_text, "2.0000");
  (void)run_script(s, "abc");
  EXPECT_TRUE(engine_test::printed(s, "Requires a distance."));
}

TEST(DonutTool, ArgumentsAndDisc) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(execute_action(s, "donut", json::parse(R"({"center": [0,0], "inside": 0, "outside": 2})")));
  const auto rings = model_kinds<LwPolyline>(s);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].const_width, 1.0);
  EXPECT_EQ(rings[0].vertices[1].p, (ovik::geom::Vec2{0.5, 0}));
  EXPECT_EQ(header_of(s, "DONUTID"), -1.0);  // the tool leaves the settings alone

  const std::pair<const char*, const char*> errors[] = {
      {R"({"center": [0,0], "inside": 2, "outside": 1})",
       "invalid parameters for `donut`: `inside` must not be larger than `outside`"},
      {R"({"center": [0,0], "outside": 0})", "invalid parameters for `donut`: `outside` must be positive"},
      {R"({"inside": 1})", "invalid parameters for `donut`: `center` ([x, y]) is required"},
  };
  for (const auto& [args, error] : errors) {
    auto r = execute_action(s, "donut", json::parse(args));
    ASSERT_FALSE(r) << args;
    EXPECT_EQ(r.error().to_string(), error);
  }
}

TEST(RayCommand, RaysFromOneBase) {
  Session s = engine_test::session_with_drawing();
  (void)run_script(s, "ray 0,0 1,0 0,0 3,4\n\n");
  EXPECT_FALSE(s.command->active_command);
  const auto rays = model_kinds<Ray>(s);
  ASSERT_EQ(rays.size(), 2u);
  EXPECT_EQ(rays[0].dir, (Vec3{1, 0, 0}));
  EXPECT_NEAR(rays[1].dir.x, 0.6, 1e-15);
  EXPECT_NEAR(rays[1].dir.y, 0.8, 1e-15);
  EXPECT_EQ(rays[1].base, (Vec3{0, 0, 0}));
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);

  auto same = execute_action(s, "ray", json::parse(R"({"base": [1,1], "through": [1,1]})"));
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error().to_string(), "invalid parameters for `ray`: through point equals base");
  auto missing = execute_action(s, "ray", json::parse(R"({"base": [1,1]})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "invalid parameters for `ray`: `through` ([x, y]) is required");
  ASSERT_TRUE(execute_action(s, "ray", json::parse(R"({"base": [1,1], "through": [1,3]})")));
  EXPECT_EQ(model_kinds<Ray>(s).back().dir, (Vec3{0, 1, 0}));
}

// A tool whose add fails answers the error and leaves the drawing as it was, with no undo step.
TEST(DrawTools, FailingAddKeepsNothing) {
  Session s = engine_test::session_with_drawing();
  const auto before = s.documents[0].drawing;
  s.documents[0].layout = "Gone";  // a layout that does not exist: the add fails
  for (const char* id : {"point", "solid"}) {
    auto r = execute_action(s, id, json::parse(R"({"points": [[0,0],[1,0],[0,1],[1,1],[2,1]]})"));
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(s.documents[0].drawing, before) << id;
    EXPECT_TRUE(s.documents[0].undo.undo_list.empty()) << id;
  }
}

}  // namespace

namespace {

// What the draw machines show under the cursor: the object the cursor would complete.
TEST(DrawPreviews, TheObjectTheCursorWouldComplete) {
  using ovik::geom::Vec2;
  Session s = engine_test::session_with_drawing();
  const auto preview = [&](const char* script, Vec2 cursor) {
    (void)run_script(s, script);
    EXPECT_TRUE(s.command->active_command) << script;
    auto items = s.command->active_command->machine->machine_preview(s, cursor);
    cancel_command(s);
    return items;
  };

  auto items = preview("ray 1,1", {1, 3});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(ovik::doc::kind_if<Ray>(items[0])->dir, (Vec3{0, 1, 0}));
  EXPECT_TRUE(preview("ray 1,1", {1, 1}).empty());

  items = preview("solid 0,0 1,0 0,1", {1, 1});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(ovik::doc::kind_if<Solid>(items[0])->corners[3], (Vec3{1, 1, 0}));

  items = preview("donut 1 3", {5, 5});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(ovik::doc::kind_if<LwPolyline>(items[0])->vertices[1].p, (Vec2{6, 5}));

  // PLINE in arc mode: the tangent arc to the cursor; at an option step, that step's segment.
  items = preview("pline 0,0 10,0 a", {10, 10});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NEAR(ovik::doc::kind_if<LwPolyline>(items[0])->vertices[0].bulge, 1.0, 1e-12);
  items = preview("pline 0,0 l", {0, 7});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(ovik::doc::kind_if<LwPolyline>(items[0])->vertices[1].p, (Vec2{7, 0}));

  // ARC at its last step: the rubber band and the arc.
  items = preview("arc 0,0 c 1,0", {2, 0});
  ASSERT_EQ(items.size(), 2u);
  const auto* arc = ovik::doc::kind_if<ovik::doc::Arc>(items[1]);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->radius, 1.0, 1e-12);
}

}  // namespace
