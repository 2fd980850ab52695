#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "doc/kinds/curves.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/ellipse.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/session/profile.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using draw_test::xy;
using nlohmann::json;
using ovik::doc::Ellipse;
using ovik::geom::kPi;
using ovik::geom::kTwoPi;
using ovik::geom::Vec2;

const double kEllipseDeg = kPi / 180.0;

struct WantEllipse {
  Vec2 centre;
  Vec2 major;
  double ratio;
  double start;
  double end;
};

void expect_ellipse(const Ellipse& e, const WantEllipse& w, const std::string& what) {
  EXPECT_NEAR(e.center.x, w.centre.x, 1e-9) << what;
  EXPECT_NEAR(e.center.y, w.centre.y, 1e-9) << what;
  EXPECT_EQ(e.center.z, 0.0) << what;
  EXPECT_NEAR(e.major.x, w.major.x, 1e-9) << what;
  EXPECT_NEAR(e.major.y, w.major.y, 1e-9) << what;
  EXPECT_NEAR(e.ratio, w.ratio, 1e-12) << what;
  EXPECT_NEAR(e.start, w.start, 1e-9) << what;
  EXPECT_NEAR(e.end, w.end, 1e-9) << what;
}

TEST(EllipseCommand, AxesRotationAndArcs) {
  const double a45 = std::atan2(std::sin(45 * kEllipseDeg) / 0.5, std::cos(45 * kEllipseDeg));
  struct Case {
    const char* script;
    WantEllipse want;
  };
  const Case cases[] = {
      {"ellipse 0,0 10,0 5,2\n", {{5, 0}, {-5, 0}, 0.4, 0, kTwoPi}},
      // The other half-axis is longer: the axes swap.
      {"ellipse 0,0 2,0 1,5\n", {{1, 0}, {0, -5}, 0.2, 0, kTwoPi}},
      {"ellipse 0,0 10,0 -2\n", {{5, 0}, {-5, 0}, 0.4, 0, kTwoPi}},
      {"ellipse c 1,1 11,1 3\n", {{1, 1}, {10, 0}, 0.3, 0, kTwoPi}},
      {"ellipse 0,0 10,0 r 60\n", {{5, 0}, {-5, 0}, 0.5, 0, kTwoPi}},
      {"ellipse 0,0 10,0 r 100\n", {{5, 0}, {-5, 0}, std::fabs(std::cos(100 * kEllipseDeg)), 0, kTwoPi}},
      // Arcs: typed angles from the major axis, parameters, an included angle, picked points.
      {"ellipse a c 0,0 2,0 1 45 180\n", {{0, 0}, {2, 0}, 0.5, a45, kPi}},
      {"ellipse a c 0,0 2,0 1 p 90 180\n", {{0, 0}, {2, 0}, 0.5, kPi / 2, kPi}},
      {"ellipse a c 0,0 2,0 1 0 i 90\n", {{0, 0}, {2, 0}, 0.5, 0, kPi / 2}},
      {"ellipse a c 0,0 2,0 1 45 i\n\n", {{0, 0}, {2, 0}, 0.5, a45, kPi + a45}},
      {"ellipse a c 0,0 2,0 1 0,1 -2,0\n", {{0, 0}, {2, 0}, 0.5, kPi / 2, kPi}},
      {"ellipse.arc c 0,0 2,0 1 p 270 a 0\n", {{0, 0}, {2, 0}, 0.5, 3 * kPi / 2, 0}},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    ASSERT_TRUE(run_script(s, c.script)) << c.script;
    EXPECT_FALSE(s.command->active_command) << c.script;
    const auto made = model_kinds<Ellipse>(s);
    ASSERT_EQ(made.size(), 1u) << c.script;
    expect_ellipse(made[0], c.want, c.script);
    EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u) << c.script;
  }
}

TEST(EllipseCommand, PromptsAndRefusals) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "ellipse"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify axis endpoint of ellipse or [Arc/Center]:");
  ASSERT_TRUE(submit_line(s, "0,0 10,0"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify distance to other axis or [Rotation]:");
  ASSERT_TRUE(submit_line(s, "abc"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a distance."));
  ASSERT_TRUE(submit_line(s, "5,0"));  // on the centre: no ellipse, nothing said
  ASSERT_TRUE(submit_line(s, "r"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify rotation around major axis:");
  ASSERT_TRUE(submit_line(s, "89.5"));
  EXPECT_TRUE(engine_test::printed(s, "Requires an angle between 0 and 89.4 degrees."));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify rotation around major axis:");
  EXPECT_EQ(engine_test::model_count(s), 0u);
  ASSERT_TRUE(submit_line(s, "89"));
  EXPECT_EQ(model_kinds<Ellipse>(s).size(), 1u);

  ASSERT_TRUE(submit_line(s, "ellipse a 0,0 4,0 1"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify start angle or [Parameter]:");
  ASSERT_TRUE(submit_line(s, ""));  // Enter does nothing here
  ASSERT_TRUE(submit_line(s, "xyz"));
  EXPECT_TRUE(engine_test::printed(s, "Requires an angle."));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify start angle or [Parameter]:");
  ASSERT_TRUE(submit_line(s, "p"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify start parameter or [Angle]:");
  ASSERT_TRUE(submit_line(s, "a 10"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify end angle or [Parameter/Included angle]:");
  ASSERT_TRUE(submit_line(s, "i"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify included angle for arc <180>:");
  ASSERT_TRUE(submit_line(s, "^"));
  EXPECT_TRUE(engine_test::printed(s, "Requires an angle."));
  ASSERT_TRUE(submit_line(s, "90"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_kinds<Ellipse>(s).size(), 2u);

  ASSERT_TRUE(submit_line(s, "ellipse"));
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_TRUE(engine_test::printed(s, "*Cancel*"));

  // Isometric snap offers the isocircle, which this build cannot draw yet.
  s.settings->profile.isodraft = true;
  ASSERT_TRUE(submit_line(s, "ellipse"));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify axis endpoint of ellipse or [Arc/Center/Isocircle]:");
  ASSERT_TRUE(submit_line(s, "i"));
  EXPECT_TRUE(engine_test::printed(s, "Isocircle is not available in this build."));
  EXPECT_EQ(command_line_prompt(s), "ELLIPSE Specify axis endpoint of ellipse or [Arc/Center/Isocircle]:");
  EXPECT_EQ(model_kinds<Ellipse>(s).size(), 2u);
}

TEST(EllipseTools, ArgumentForms) {
  const double a45 = std::atan2(2 * std::sin(45 * kEllipseDeg), std::cos(45 * kEllipseDeg));
  struct Case {
    const char* action;
    const char* args;
    WantEllipse want;
    const char* error;
  };
  const Case cases[] = {
      {"ellipse", R"({"center": [0,0], "major": [10,0], "ratio": 0.5})", {{0, 0}, {10, 0}, 0.5, 0, kTwoPi}, nullptr},
      {"ellipse", R"({"center": [1,2], "major": [0,3], "ratio": 1, "start": 90, "end": "x"})",
       {{1, 2}, {0, 3}, 1, kPi / 2, kTwoPi}, nullptr},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [10,0], "distance": 2})", {{5, 0}, {-5, 0}, 0.4, 0, kTwoPi}, nullptr},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [10,0], "distance": 8})", {{5, 0}, {0, -8}, 0.625, 0, kTwoPi}, nullptr},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [10,0], "p3": [5,3], "start": 90})", {{5, 0}, {-5, 0}, 0.6, 0, kTwoPi},
       nullptr},
      {"ellipse.arc", R"({"center": [0,0], "major": [2,0], "ratio": 0.5, "start": 90, "end": 180})",
       {{0, 0}, {2, 0}, 0.5, kPi / 2, kPi}, nullptr},
      {"ellipse.arc", R"({"center": [0,0], "major": [2,0], "ratio": 0.5, "start": 45, "end": 180})",
       {{0, 0}, {2, 0}, 0.5, a45, kPi}, nullptr},
      {"ellipse.arc", R"({"center": "x", "p1": [-2,0], "p2": [2,0], "distance": 1, "start": 0, "end": 90})",
       {{0, 0}, {-2, 0}, 0.5, 0, kPi / 2}, nullptr},
      {"ellipse", R"({"center": [0,0], "major": [10,0], "ratio": 1.5})", {},
       "invalid parameters for `ellipse`: ratio must be in (0, 1] and major non-zero"},
      {"ellipse", R"({"center": [0,0], "major": [10,0], "ratio": 0})", {},
       "invalid parameters for `ellipse`: ratio must be in (0, 1] and major non-zero"},
      {"ellipse", R"({"center": [0,0], "major": [0,0], "ratio": 0.5})", {},
       "invalid parameters for `ellipse`: ratio must be in (0, 1] and major non-zero"},
      {"ellipse", R"({"center": [0,0], "ratio": 0.5})", {},
       "invalid parameters for `ellipse`: `major` ([x, y]) is required"},
      {"ellipse", R"({"isocircle": {"center": [0,0], "radius": 1}, "center": [0,0], "major": [1,0], "ratio": 1})", {},
       "Isocircle is not available in this build."},
      {"ellipse.axis", R"({"p1": [1,1], "p2": [1,1], "distance": 2})", {},
       "invalid parameters for `ellipse.axis`: degenerate ellipse"},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [10,0], "distance": 0})", {},
       "invalid parameters for `ellipse.axis`: degenerate ellipse"},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [10,0]})", {},
       "invalid parameters for `ellipse.axis`: `distance` (number) is required"},
      {"ellipse.arc", R"({"center": [0,0], "major": [2,0], "ratio": 0.5, "start": 90})", {},
       "invalid parameters for `ellipse.arc`: `end` (number) is required"},
      {"ellipse.arc", R"({"center": [0,0], "major": [2,0], "ratio": 2, "start": 0, "end": 90})", {},
       "invalid parameters for `ellipse.arc`: ratio must be in (0, 1] and major non-zero"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    auto r = execute_action(s, c.action, json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      EXPECT_EQ(engine_test::model_count(s), 0u) << c.args;
      EXPECT_EQ(s.documents[0].undo.undo_list.size(), 0u) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    const auto made = model_kinds<Ellipse>(s);
    ASSERT_EQ(made.size(), 1u) << c.args;
    expect_ellipse(made[0], c.want, c.args);
    EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u) << c.args;
  }
}

}  // namespace
