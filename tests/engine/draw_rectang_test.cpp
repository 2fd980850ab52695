#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/rectang.hpp"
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
using ovik::doc::LwPolyline;
using ovik::geom::BulgeVertex;
using ovik::geom::Vec2;

constexpr double kQuarter = 0.41421356237309503;

std::vector<Vec2> points_of(const std::vector<BulgeVertex>& vs) {
  std::vector<Vec2> out;
  for (const BulgeVertex& v : vs) out.push_back(v.p);
  return out;
}
std::vector<double> bulges_of(const std::vector<BulgeVertex>& vs) {
  std::vector<double> out;
  for (const BulgeVertex& v : vs) out.push_back(v.bulge);
  return out;
}

// The polylines of model space with the thickness each carries.
struct Made {
  LwPolyline pl;
  double thickness;
};
std::vector<Made> polylines(const Session& s) {
  std::vector<Made> out;
  for (const auto& e : active_drawing(s)->model_space) {
    if (const auto* pl = ovik::doc::kind_if<LwPolyline>(e.kind)) out.push_back({*pl, e.common.thickness});
  }
  return out;
}

// The vertex box of a polyline: (min, max).
std::pair<Vec2, Vec2> box_of(const LwPolyline& pl) {
  Vec2 lo{1e300, 1e300}, hi{-1e300, -1e300};
  for (const BulgeVertex& v : pl.vertices) {
    lo = {std::fmin(lo.x, v.p.x), std::fmin(lo.y, v.p.y)};
    hi = {std::fmax(hi.x, v.p.x), std::fmax(hi.y, v.p.y)};
  }
  return {lo, hi};
}

void expect_box(const LwPolyline& pl, Vec2 lo, Vec2 hi, const std::string& what) {
  const auto [got_lo, got_hi] = box_of(pl);
  EXPECT_NEAR(got_lo.x, lo.x, 1e-9) << what;
  EXPECT_NEAR(got_lo.y, lo.y, 1e-9) << what;
  EXPECT_NEAR(got_hi.x, hi.x, 1e-9) << what;
  EXPECT_NEAR(got_hi.y, hi.y, 1e-9) << what;
}

TEST(RectangleOutline, CornerCuts) {
  struct Case {
    const char* name;
    double x0, y0, x1, y1, f, c1, c2;
    std::vector<Vec2> points;
    std::vector<double> bulges;
  };
  const Case cases[] = {
      {"fillet",
       0, 0, 10, 5, 1, 0, 0,
       {{0, 1}, {1, 0}, {9, 0}, {10, 1}, {10, 4}, {9, 5}, {1, 5}, {0, 4}},
       {kQuarter, 0, kQuarter, 0, kQuarter, 0, kQuarter, 0}},
      {"fillet walked clockwise",
       10, 0, 0, 5, 1, 0, 0,
       {{10, 1}, {9, 0}, {1, 0}, {0, 1}, {0, 4}, {1, 5}, {9, 5}, {10, 4}},
       {-kQuarter, 0, -kQuarter, 0, -kQuarter, 0, -kQuarter, 0}},
      {"fillet too large: every corner doubled",
       0, 0, 10, 5, 3, 0, 0,
       {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 5}, {10, 5}, {0, 5}, {0, 5}},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"fillet wins over a chamfer",
       0, 0, 10, 5, 1, 2, 2,
       {{0, 1}, {1, 0}, {9, 0}, {10, 1}, {10, 4}, {9, 5}, {1, 5}, {0, 4}},
       {kQuarter, 0, kQuarter, 0, kQuarter, 0, kQuarter, 0}},
      {"chamfer: the first distance on the arriving side",
       0, 0, 10, 5, 0, 1, 2,
       {{0, 1}, {2, 0}, {9, 0}, {10, 2}, {10, 4}, {8, 5}, {1, 5}, {0, 3}},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"a chamfer with one distance 0 is no chamfer", 0, 0, 10, 5, 0, 1, 0, {{0, 0}, {10, 0}, {10, 5}, {0, 5}},
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto got = rectangle_outline(c.x0, c.y0, c.x1, c.y1, c.f, c.c1, c.c2);
    EXPECT_EQ(points_of(got), c.points) << c.name;
    EXPECT_EQ(bulges_of(got), c.bulges) << c.name;
  }

  // Rotated a quarter turn about the origin corner, with width and elevation.
  const LwPolyline pl = rectangle_polyline({5, 5}, 4, 2, ovik::geom::kPi / 2, 0, 0, 0, 0.5, 3);
  EXPECT_TRUE(pl.closed);
  EXPECT_EQ(pl.const_width, 0.5);
  EXPECT_EQ(pl.elevation, 3.0);
  expect_box(pl, {3, 5}, {5, 9}, "rotated");
}

TEST(RectangleOutline, SidesFromArea) {
  struct Case {
    double area, side;
    bool is_width;
    double f, c1, c2;
    std::pair<double, double> want;
  };
  const Case cases[] = {
      {100, 10, false, 0, 0, 0, {10, 10}},
      {100, 10, false, 1, 0, 0, {10, 10.085840734641021}},
      {100, 20, true, 0, 1, 2, {(4.0 + 100) / 20, 20}},
      // The fillet does not fit on a side of 1: its area is not added.
      {50, 1, false, 1, 0, 0, {1, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dims_from_area(c.area, c.side, c.is_width, c.f, c.c1, c.c2), c.want) << c.area << " " << c.side;
  }
}

TEST(RectangCommand, CornersCutsAndTheSettingsThatCarryOver) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "rectang f 1 0,0 10,5\n"));
  auto made = polylines(s);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0].pl.closed);
  EXPECT_EQ(points_of(made[0].pl.vertices),
            (std::vector<Vec2>{{0, 1}, {1, 0}, {9, 0}, {10, 1}, {10, 4}, {9, 5}, {1, 5}, {0, 4}}));
  EXPECT_EQ(made[0].pl.vertices[0].bulge, kQuarter);
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);
  EXPECT_EQ(s.command->rectang.fillet, 1.0);

  ASSERT_TRUE(submit_line(s, "rectang"));
  EXPECT_TRUE(engine_test::printed(s, "Current rectangle modes:  Fillet=1.0000"));
  EXPECT_EQ(command_line_prompt(s),
            "RECTANG Specify first corner point or [Chamfer/CEnter/Elevation/Fillet/Thickness/Width]:");
  ASSERT_TRUE(submit_line(s, "f"));
  EXPECT_EQ(command_line_prompt(s), "RECTANG Specify fillet radius for rectangles <1.0000>:");
  ASSERT_TRUE(submit_line(s, "abc"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a number."));
  EXPECT_EQ(command_line_prompt(s),
            "RECTANG Specify first corner point or [Chamfer/CEnter/Elevation/Fillet/Thickness/Width]:");
  // A chamfer clears the fillet; its first distance is also the second's default.
  ASSERT_TRUE(submit_line(s, "c 1.5"));
  EXPECT_EQ(command_line_prompt(s), "RECTANG Specify second chamfer distance for rectangles <1.5000>:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_EQ((std::array{s.command->rectang.chamfer1, s.command->rectang.chamfer2, s.command->rectang.fillet}),
            (std::array{1.5, 1.5, 0.0}));
  ASSERT_TRUE(submit_line(s, "t 2 w 0.25 e -1 0,0"));
  EXPECT_EQ(command_line_prompt(s), "RECTANG Specify other corner point or [Area/Dimensions/Rotation]:");
  ASSERT_TRUE(submit_line(s, "0,5"));
  EXPECT_TRUE(engine_test::printed(s, "The rectangle has no area."));
  ASSERT_TRUE(submit_line(s, "10,5"));
  EXPECT_FALSE(s.command->active_command);
  made = polylines(s);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1].pl.vertices.size(), 8u);
  EXPECT_EQ(made[1].pl.vertices[1].p, (Vec2{1.5, 0}));
  EXPECT_EQ(made[1].pl.const_width, 0.25);
  EXPECT_EQ(made[1].pl.elevation, -1.0);
  EXPECT_EQ(made[1].thickness, 2.0);

  ASSERT_TRUE(submit_line(s, "rectang"));
  EXPECT_TRUE(engine_test::printed(
      s, "Current rectangle modes:  Chamfer=1.5000 x 1.5000  Elevation=-1.0000  Thickness=2.0000  Width=0.2500"));
  ASSERT_TRUE(submit_line(s, "0,0 r 30 r"));
  EXPECT_EQ(command_line_prompt(s), "RECTANG Specify rotation angle or [Pick points] <30.00>:");
  ASSERT_TRUE(submit_line(s, ""));
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_TRUE(s.command->active_command == std::nullopt);
  EXPECT_TRUE(engine_test::printed(s, "*Cancel*"));
  EXPECT_EQ(polylines(s).size(), 2u);
}

TEST(RectangCommand, AreaDimensionsCentreAndRotation) {
  struct Case {
    const char* script;
    Vec2 lo, hi;
    std::size_t vertices;
  };
  const Case cases[] = {
      {"rectang 0,0 a 100 l 20\n", {0, 0}, {20, 5}, 4},
      {"rectang 0,0 a 100 w 4\n", {0, 0}, {25, 4}, 4},
      {"rectang 0,0 a  l\n\n", {0, 0}, {10, 10}, 4},  // the defaults: area 100, length 10
      {"rectang 5,5 d 4 2 0,0\n", {1, 3}, {5, 5}, 4},
      {"rectang ce 0,0 3,2\n", {-3, -2}, {3, 2}, 4},
      {"rectang ce 1,1 d 4 2 9,9\n", {-1, 0}, {3, 2}, 4},
      {"rectang 0,0 r 90 2,3\n", {0, 0}, {2, 3}, 4},
      {"rectang 0,0 r p 1,1 1,5 2,3\n", {0, 0}, {2, 3}, 4},
      {"rectang 0,0 r 90 d 4 1 -1,1\n", {-1, 0}, {0, 4}, 4},
      {"rectang 0,0 r 90 d 4 1 1,-1\n", {0, -4}, {1, 0}, 4},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    ASSERT_TRUE(run_script(s, c.script)) << c.script;
    EXPECT_FALSE(s.command->active_command) << c.script;
    const auto made = polylines(s);
    ASSERT_EQ(made.size(), 1u) << c.script;
    EXPECT_EQ(made[0].pl.vertices.size(), c.vertices) << c.script;
    expect_box(made[0].pl, c.lo, c.hi, c.script);
  }

  // A refused area keeps asking; the area's own refusals.
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "rectang 0,0 a -5"));
  EXPECT_TRUE(engine_test::printed(s, "Value must be positive."));
  EXPECT_EQ(command_line_prompt(s), "RECTANG Enter area of rectangle in current units <100.0000>:");
  ASSERT_TRUE(submit_line(s, "50"));
  EXPECT_EQ(command_line_prompt(s), "RECTANG Calculate rectangle dimensions based on [Length/Width] <Length>:");
  ASSERT_TRUE(submit_line(s, "l 0"));
  EXPECT_EQ(command_line_prompt(s), "RECTANG Enter rectangle length <10.0000>:");
  ASSERT_TRUE(submit_line(s, "r xyz"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a number."));
  ASSERT_TRUE(submit_line(s, "r xyz"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a valid angle."));
  EXPECT_EQ(polylines(s).size(), 0u);
}

TEST(RectangTool, ArgumentForms) {
  struct Case {
    const char* args;
    Vec2 lo, hi;
    const char* error;
  };
  const Case cases[] = {
      {R"({"p1": [0,0], "p2": [4,3]})", {0, 0}, {4, 3}, nullptr},
      {R"({"p1": [0,0], "dimensions": [4, 3], "p2": [-1, -1]})", {-4, -3}, {0, 0}, nullptr},
      {R"({"p1": [0,0], "dimensions": [-4, 3]})", {0, 0}, {4, 3}, nullptr},
      {R"({"p1": [0,0], "area": 50, "length": 10})", {0, 0}, {10, 5}, nullptr},
      {R"({"p1": [0,0], "area": 50, "breadth": 10})", {0, 0}, {5, 10}, nullptr},
      {R"({"p1": [0,0], "area": 50, "length": 10, "fillet": 1})", {0, 0}, {10, 5.0858407346410207}, nullptr},
      {R"({"p1": [5,5], "p2": [7,6], "center": true})", {3, 4}, {7, 6}, nullptr},
      {R"({"p1": [0,0], "p2": [2,1], "rotation": 90})", {0, 0}, {2, 1}, nullptr},
      {R"({"p1": [0,0], "dimensions": [4, 1], "rotation": 90})", {-1, 0}, {0, 4}, nullptr},
      {R"({"p1": [0,0], "dimensions": "no", "p2": [1, 2]})", {0, 0}, {1, 2}, nullptr},
      {R"({"p1": [0,0], "p2": [0,5]})", {}, {}, "invalid parameters for `rectang`: rectangle has no area"},
      {R"({"p1": [0,0], "area": 50})", {}, {}, "invalid parameters for `rectang`: area needs `length` or `breadth`"},
      {R"({"p1": [0,0], "area": 0, "length": 3})", {}, {}, "invalid parameters for `rectang`: area must be positive"},
      {R"({"p1": [0,0], "p2": [1,1], "chamfer": [-1, 0]})", {}, {},
       "invalid parameters for `rectang`: `chamfer` distances must be zero or positive"},
      {R"({"p1": [0,0], "p2": [1,1], "fillet": -1})", {}, {},
       "invalid parameters for `rectang`: `fillet` must be zero or positive"},
      {R"({"p1": [0,0], "dimensions": [4]})", {}, {}, "invalid parameters for `rectang`: dimensions: [length, width]"},
      {R"({"p2": [1,1]})", {}, {}, "invalid parameters for `rectang`: `p1` ([x, y]) is required"},
      {R"({"p1": [0,0]})", {}, {}, "invalid parameters for `rectang`: `p2` ([x, y]) is required"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    ovik::doc::set_header_real(active_drawing_mut(s).value()->header, "THICKNESS", 3.0);
    auto r = execute_action(s, "rectang", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      EXPECT_EQ(engine_test::model_count(s), 0u) << c.args;
      EXPECT_EQ(s.documents[0].undo.undo_list.size(), 0u) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    const auto made = polylines(s);
    ASSERT_EQ(made.size(), 1u) << c.args;
    expect_box(made[0].pl, c.lo, c.hi, c.args);
    // The tool's thickness is its own argument, whatever THICKNESS says.
    EXPECT_EQ(made[0].thickness, 0.0) << c.args;
    EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u) << c.args;
  }

  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(execute_action(s, "rectang", json::parse(R"({"p1": [0,0], "p2": [10,5], "chamfer": [1, 2],
      "width": 0.5, "elevation": 2, "thickness": 4})")));
  const auto made = polylines(s);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].pl.vertices.size(), 8u);
  EXPECT_EQ(made[0].pl.vertices[0].p, (Vec2{0, 1}));
  EXPECT_EQ(made[0].pl.const_width, 0.5);
  EXPECT_EQ(made[0].pl.elevation, 2.0);
  EXPECT_EQ(made[0].thickness, 4.0);
  EXPECT_EQ(s.command->rectang, RectangSettings{});  // the tool leaves the command's settings alone
}

}  // namespace
