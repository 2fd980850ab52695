// ARC and its variants: the arc constructions, the command in every variant with its option
// keywords, the continued arc, and the automation twins.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/arc.hpp"
#include "engine/cmd/draw/arc_construct.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/point_state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using nlohmann::json;
using ovik::doc::Arc;
using ovik::doc::Circle;
using ovik::geom::kPi;
using ovik::geom::Vec2;

constexpr double kDeg = kPi / 180.0;

struct ArcExpect {
  Vec2 centre;
  double radius = 0.0;
  double start_deg = 0.0;
  double end_deg = 0.0;
};

// The angle difference reduced into (-π, π], so 0° and 360° compare equal.
double angle_gap(double a, double b) { return std::remainder(a - b, 2.0 * kPi); }

void expect_arc(const ArcGeom& arc, const ArcExpect& e, const std::string& what) {
  EXPECT_NEAR(arc.center.x, e.centre.x, 1e-9) << what;
  EXPECT_NEAR(arc.center.y, e.centre.y, 1e-9) << what;
  EXPECT_NEAR(arc.radius, e.radius, 1e-9) << what;
  EXPECT_NEAR(angle_gap(arc.start_angle, e.start_deg * kDeg), 0.0, 1e-9) << what;
  EXPECT_NEAR(angle_gap(arc.end_angle, e.end_deg * kDeg), 0.0, 1e-9) << what;
  EXPECT_GE(arc.start_angle, 0.0) << what;
  EXPECT_LT(arc.start_angle, 2.0 * kPi) << what;
  EXPECT_GE(arc.end_angle, 0.0) << what;
  EXPECT_LT(arc.end_angle, 2.0 * kPi) << what;
}

void expect_stored_arc(const Arc& arc, const ArcExpect& e, const std::string& what) {
  EXPECT_EQ(arc.center.z, 0.0) << what;
  expect_arc(ArcGeom{arc.center.xy(), arc.radius, arc.start, arc.end}, e, what);
}

std::size_t undo_depth(const Session& s) { return s.documents[s.active].undo.undo_list.size(); }

TEST(ArcConstructions, EachConstructionAndItsLimits) {
  struct Case {
    const char* what;
    std::optional<ArcGeom> got;
    std::optional<ArcExpect> want;
  };
  const Case cases[] = {
      {"centre angle 90", arc_start_centre_angle({0, 0}, {1, 0}, kPi / 2), ArcExpect{{1, 0}, 1, 180, 270}},
      {"centre angle -90", arc_start_centre_angle({0, 0}, {1, 0}, -kPi / 2), ArcExpect{{1, 0}, 1, 90, 180}},
      // A whole turn would read back as a circle; an angle beyond it is clamped to one.
      {"centre angle 360", arc_start_centre_angle({0, 0}, {1, 0}, 2 * kPi), std::nullopt},
      {"centre angle -400", arc_start_centre_angle({0, 0}, {1, 0}, -400 * kDeg), std::nullopt},
      {"centre angle tiny", arc_start_centre_angle({0, 0}, {1, 0}, 1e-13), std::nullopt},
      {"centre on start", arc_start_centre_angle({1, 0}, {1, 0}, 1.0), std::nullopt},
      {"chord 2 of radius 1", arc_start_centre_chord({1, 0}, {0, 0}, 2), ArcExpect{{0, 0}, 1, 0, 180}},
      {"chord -sqrt2: major arc", arc_start_centre_chord({1, 0}, {0, 0}, -std::sqrt(2.0)), ArcExpect{{0, 0}, 1, 0, 270}},
      {"chord 2.5 of radius 1", arc_start_centre_chord({1, 0}, {0, 0}, 2.5), std::nullopt},
      {"end angle 90", arc_start_end_angle({0, 0}, {1, 0}, kPi / 2), ArcExpect{{0.5, 0.5}, std::sqrt(0.5), 225, 315}},
      {"end angle -90", arc_start_end_angle({0, 0}, {1, 0}, -kPi / 2), ArcExpect{{0.5, -0.5}, std::sqrt(0.5), 45, 135}},
      {"end angle 270", arc_start_end_angle({0, 0}, {1, 0}, 1.5 * kPi), ArcExpect{{0.5, -0.5}, std::sqrt(0.5), 135, 45}},
      {"end angle 360", arc_start_end_angle({0, 0}, {1, 0}, 2 * kPi), std::nullopt},
      {"end on start", arc_start_end_angle({0, 0}, {0, 0}, 1.0), std::nullopt},
      {"tangent left turn", arc_start_tangent_end({10, 0}, {1, 0}, {15, 5}), ArcExpect{{10, 5}, 5, 270, 0}},
      {"tangent right turn", arc_start_tangent_end({10, 0}, {2, 0}, {15, -5}), ArcExpect{{10, -5}, 5, 0, 90}},
      {"end on the tangent line", arc_start_tangent_end({0, 0}, {1, 0}, {5, 0}), std::nullopt},
      {"no direction", arc_start_tangent_end({0, 0}, {0, 0}, {5, 5}), std::nullopt},
      {"radius 1 over chord 2", arc_start_end_radius({0, 0}, {2, 0}, 1), ArcExpect{{1, 0}, 1, 180, 0}},
      {"radius -1 over chord 1", arc_start_end_radius({0, 0}, {1, 0}, -1),
       ArcExpect{{0.5, -std::sqrt(0.75)}, 1, 120, 60}},
      {"radius 0.4 over chord 1", arc_start_end_radius({0, 0}, {1, 0}, 0.4), std::nullopt},
  };
  for (const Case& c : cases) {
    if (!c.want) {
      EXPECT_FALSE(c.got) << c.what;
      continue;
    }
    ASSERT_TRUE(c.got) << c.what;
    expect_arc(*c.got, *c.want, c.what);
  }
}

TEST(ArcConstructions, ArcToBulgeFromEitherEnd) {
  const ArcGeom quarter{{0, 0}, 1, 0, kPi / 2};
  const auto from_start = arc_to_bulge(quarter, {1, 0});
  ASSERT_TRUE(from_start);
  EXPECT_NEAR(from_start->end.x, 0, 1e-12);
  EXPECT_NEAR(from_start->end.y, 1, 1e-12);
  EXPECT_NEAR(from_start->bulge, std::tan(kPi / 8), 1e-12);
  const auto from_end = arc_to_bulge(quarter, {0, 1 + 5e-7});
  ASSERT_TRUE(from_end);
  EXPECT_NEAR(from_end->end.x, 1, 1e-12);
  EXPECT_NEAR(from_end->bulge, -std::tan(kPi / 8), 1e-12);
  EXPECT_FALSE(arc_to_bulge(quarter, {0.5, 0.5}));
  EXPECT_FALSE(arc_to_bulge(ArcGeom{{0, 0}, 1, 1.0, 1.0}, {std::cos(1.0), std::sin(1.0)}));  // full turn
}

// Typed scripts: the one arc drawn, or none, and the lines printed.
TEST(ArcCommand, VariantsAtTheCommandLine) {
  struct Case {
    const char* script;
    std::optional<ArcExpect> arc;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {"arc 0,0 e 2,0 r 0.5 1", ArcExpect{{1, 0}, 1, 180, 0}, {"Invalid arc or circle for these values."}},
      {"arc 0,0 c 1,0 a 90", ArcExpect{{1, 0}, 1, 180, 270}, {}},
      {"arc 0,0 c 1,0 a 360", std::nullopt, {"Invalid arc or circle for these values."}},
      {"arc 0,0 c 1,0 a 1,-1", ArcExpect{{1, 0}, 1, 180, 270}, {}},  // the angle at the centre from a point
      {"arc 0,0 c 1,0 l 2", ArcExpect{{1, 0}, 1, 180, 0}, {}},
      {"arc 0,0 c 1,0 l 3", std::nullopt, {"Invalid arc or circle for these values."}},
      {"arc 0,0 c 1,0 0,0", std::nullopt, {"Invalid arc or circle for these values."}},  // start meets end
      {"arc 1,0 0,1 -1,0", ArcExpect{{0, 0}, 1, 0, 180}, {}},
      {"arc c 0,0 1,0 0,1", ArcExpect{{0, 0}, 1, 0, 90}, {}},
      {"arc c 0,0 1,0 a 45", ArcExpect{{0, 0}, 1, 0, 45}, {}},
      {"arc 0,0 e 2,0 1,0", ArcExpect{{1, 0}, 1, 180, 0}, {}},  // start, end, centre
      {"arc 0,0 e 1,0 a -90", ArcExpect{{0.5, -0.5}, std::sqrt(0.5), 45, 135}, {}},
      {"arc 0,0 e 2,0 d 90", ArcExpect{{1, 0}, 1, 0, 180}, {}},
      {"arc 0,0 e 2,0 d abc", std::nullopt, {"Requires a valid angle."}},
      {"arc 0,0 e 2,0 r x", std::nullopt, {"Requires numeric distance or a point."}},
      {"arc 0,0 hello", std::nullopt, {"Point or value required."}},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    (void)run_script(s, c.script);
    for (const std::string& line : c.printed) EXPECT_TRUE(engine_test::printed(s, line)) << c.script << ": " << line;
    const auto arcs = model_kinds<Arc>(s);
    if (!c.arc) {
      EXPECT_TRUE(arcs.empty()) << c.script;
      EXPECT_EQ(undo_depth(s), 0u) << c.script;
      continue;
    }
    ASSERT_EQ(arcs.size(), 1u) << c.script;
    expect_stored_arc(arcs[0], *c.arc, c.script);
    EXPECT_EQ(undo_depth(s), 1u) << c.script;
    EXPECT_EQ(s.documents[0].undo.undo_list.back().label, "Arc") << c.script;
  }
}

TEST(ArcCommand, EnterContinuesTheLastLineOrArc) {
  Session empty = engine_test::session_with_drawing();
  (void)run_script(empty, "arc\n\n");
  EXPECT_TRUE(engine_test::printed(empty, "No line or arc to continue."));
  EXPECT_TRUE(engine_test::printed(empty, "*Cancel*"));
  EXPECT_FALSE(empty.command->active_command);

  Session s = engine_test::session_with_drawing();
  (void)run_script(s, "line 0,0 10,0  arc  15,5");
  auto arcs = model_kinds<Arc>(s);
  ASSERT_EQ(arcs.size(), 1u);
  expect_stored_arc(arcs[0], ArcExpect{{10, 5}, 5, 270, 0}, "after a line");

  // From the end of that arc, on along its tangent (pointing up at (15, 5)).
  (void)run_script(s, "arc  10,10");
  arcs = model_kinds<Arc>(s);
  ASSERT_EQ(arcs.size(), 2u);
  expect_stored_arc(arcs[1], ArcExpect{{10, 5}, 5, 0, 90}, "after an arc");

  // A point straight ahead on the tangent gives no arc and the prompt stays.
  (void)run_script(s, "line 0,20 5,20  arc  9,20");
  EXPECT_TRUE(engine_test::printed(s, "Invalid end point."));
  EXPECT_TRUE(s.command->active_command);

  // The continue machine of arc.continue, from a polyline's last segment.
  Session p = engine_test::session_with_drawing();
  ASSERT_TRUE(execute_action(p, "pline", json::parse(R"({"vertices": [[0,0], {"p": [2,0], "bulge": 1}, [2,2]]})")));
  (void)run_script(p, "arc.continue 4,4");
  arcs = model_kinds<Arc>(p);
  ASSERT_EQ(arcs.size(), 1u);
  // Leaving (2, 2) heading in -x, (4, 4) lies behind: three quarters clockwise about (2, 4).
  expect_stored_arc(arcs[0], ArcExpect{{2, 4}, 2, 0, 270}, "after a polyline");
}

TEST(ArcCommand, CircleFormsShareTheMachine) {
  Session s = engine_test::session_with_drawing();
  (void)run_script(s, "circle.cd 0,0 4");
  (void)run_script(s, "circle.2p 10,0 14,0");
  (void)run_script(s, "circle.3p 0,0 1,1 2,2");
  EXPECT_TRUE(engine_test::printed(s, "Invalid arc or circle for these values."));
  const auto circles = model_kinds<Circle>(s);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].radius, 2.0);
  EXPECT_EQ(circles[1].center, (ovik::geom::Vec3{12, 0, 0}));
  EXPECT_EQ(ovik::doc::header_real(active_drawing(s)->header, "CIRCLERAD", 0.0), 2.0);
  ASSERT_TRUE(s.command->active_command);
  EXPECT_EQ(s.command->active_command->machine->machine_name(), "CIRCLE");
}

TEST(ArcCommand, BuildersStartWithNothingGiven) {
  Session s = engine_test::session_with_drawing();
  struct Case {
    MachinePtr machine;
    std::uint8_t code;
    const char* name;
    const char* first_prompt;
  };
  Case cases[] = {
      {new_arc_machine(), 0, "ARC", "Specify start point of arc"},
      {new_arc_circle_machine(10), 10, "ARC", "Specify center point of arc"},
      {new_arc_circle_machine(11), 11, "CIRCLE", "Specify center point for circle"},
      {new_arc_circle_machine(13), 13, "CIRCLE", "Specify first point on circle"},
  };
  for (const Case& c : cases) {
    const auto* arc = dynamic_cast<const ArcCircleCommand*>(c.machine.get());
    ASSERT_TRUE(arc) << c.name;
    EXPECT_EQ(arc->code, c.code);
    EXPECT_TRUE(arc->values.empty());
    EXPECT_FALSE(arc->continuation);
    EXPECT_EQ(arc->machine_name(), c.name);
    EXPECT_EQ(arc->machine_prompt(s).message, c.first_prompt);
  }
}

TEST(ArcTools, VariantsChooseTheConstructionByTheirArguments) {
  struct Case {
    const char* id;
    const char* args;
    std::optional<ArcExpect> arc;
    const char* error;
  };
  const Case cases[] = {
      {"arc.sce", R"({"start": [1,0], "center": [0,0], "end": [0,1]})", ArcExpect{{0, 0}, 1, 0, 90}, nullptr},
      {"arc.sce", R"({"start": [1,0], "center": [0,0], "end": [0,-1]})", ArcExpect{{0, 0}, 1, 0, 270}, nullptr},
      {"arc.sca", R"({"start": [1,0], "center": [0,0], "angle": -90})", ArcExpect{{0, 0}, 1, 270, 0}, nullptr},
      {"arc.csa", R"({"start": [1,0], "center": [0,0], "angle": 360})", std::nullopt,
       "invalid parameters for `arc`: these values do not define an arc"},
      {"arc.csa", R"({"start": [1,0], "center": [0,0], "angle": -360})", std::nullopt,
       "invalid parameters for `arc`: these values do not define an arc"},
      {"arc.scl", R"({"start": [1,0], "center": [0,0], "length": 2.5})", std::nullopt,
       "invalid parameters for `arc`: these values do not define an arc"},
      {"arc.csl", R"({"start": [1,0], "center": [0,0], "length": -1.4142135623730951})",
       ArcExpect{{0, 0}, 1, 0, 270}, nullptr},
      {"arc.ser", R"({"start": [0,0], "end": [1,0], "radius": -1})", ArcExpect{{0.5, -std::sqrt(0.75)}, 1, 120, 60},
       nullptr},
      {"arc.ser", R"({"start": [0,0], "end": [1,0], "radius": 0.4})", std::nullopt,
       "invalid parameters for `arc`: these values do not define an arc"},
      {"arc.sed", R"({"start": [0,0], "end": [2,0], "direction": 90})", ArcExpect{{1, 0}, 1, 0, 180}, nullptr},
      {"arc.sed", R"({"start": [0,0], "end": [2,0], "direction": [0, 1]})", ArcExpect{{1, 0}, 1, 0, 180}, nullptr},
      {"arc.sed", R"({"start": [0,0], "end": [2,0], "direction": [0, 0]})", std::nullopt,
       "invalid parameters for `arc`: start+end needs `angle`, `direction` or `radius`"},
      {"arc.sea", R"({"start": [0,0], "end": [1,0], "angle": 90})", ArcExpect{{0.5, 0.5}, std::sqrt(0.5), 225, 315},
       nullptr},
      // The centre and end rule wins over an angle.
      {"arc.cse", R"({"start": [1,0], "center": [0,0], "end": [-1,0], "angle": 10})", ArcExpect{{0, 0}, 1, 0, 180},
       nullptr},
      {"arc.cse", R"({"start": [1,0], "center": [0,0]})", std::nullopt,
       "invalid parameters for `arc`: start+center needs `end`, `angle` or `length`"},
      {"arc.sce", R"({"center": [0,0], "end": [1,0]})", std::nullopt,
       "invalid parameters for `arc`: give start with center and/or end (see params)"},
      {"arc.sce", R"({"start": [0,0]})", std::nullopt,
       "invalid parameters for `arc`: give start with center and/or end (see params)"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    const std::string what = std::string(c.id) + " " + c.args;
    auto r = execute_action(s, c.id, json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << what;
      EXPECT_EQ(r.error().to_string(), c.error) << what;
      EXPECT_EQ(engine_test::model_count(s), 0u) << what;
      continue;
    }
    ASSERT_TRUE(r) << what << ": " << r.error().to_string();
    EXPECT_TRUE((*r)["handle"].is_string()) << what;
    const auto arcs = model_kinds<Arc>(s);
    ASSERT_EQ(arcs.size(), 1u) << what;
    expect_stored_arc(arcs[0], *c.arc, what);
  }
}

TEST(ArcTools, ContinueFromTheLastLineOrGivenStart) {
  Session s = engine_test::session_with_drawing();
  auto none = execute_action(s, "arc.continue", json::parse(R"({"end": [1,1]})"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().to_string(), "invalid parameters for `arc.continue`: no line or arc to continue from");
  auto no_end = execute_action(s, "arc.continue", json::object());
  ASSERT_FALSE(no_end);
  EXPECT_EQ(no_end.error().to_string(), "invalid parameters for `arc.continue`: `end` ([x, y]) is required");

  ASSERT_TRUE(execute_action(s, "line", json::parse(R"({"points": [[0,0],[10,0]]})")));
  auto ahead = execute_action(s, "arc.continue", json::parse(R"({"end": [20,0]})"));
  ASSERT_FALSE(ahead);
  EXPECT_EQ(ahead.error().to_string(), "invalid parameters for `arc.continue`: end point is on the tangent line");

  ASSERT_TRUE(execute_action(s, "arc.continue", json::parse(R"({"end": [15,5]})")));
  EXPECT_EQ(s.point_entry->last_point, (Vec2{15, 5}));
  ASSERT_TRUE(execute_action(s, "arc.continue", json::parse(R"({"start": [0,0], "direction": 90, "end": [-2,0]})")));
  const auto arcs = model_kinds<Arc>(s);
  ASSERT_EQ(arcs.size(), 2u);
  expect_stored_arc(arcs[0], ArcExpect{{10, 5}, 5, 270, 0}, "from the line");
  expect_stored_arc(arcs[1], ArcExpect{{-1, 0}, 1, 0, 180}, "from the given start");
}

}  // namespace
