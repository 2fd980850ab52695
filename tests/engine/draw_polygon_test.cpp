#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/polygon.hpp"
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
using ovik::geom::Vec2;

const double kRoot3 = std::sqrt(3.0);

std::int64_t polysides_of(const Session& s) { return ovik::doc::header_int(active_drawing(s)->header, "POLYSIDES", -1); }

void expect_vertices(const LwPolyline& pl, const std::vector<Vec2>& want, const std::string& what) {
  ASSERT_EQ(pl.vertices.size(), want.size()) << what;
  EXPECT_TRUE(pl.closed) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(pl.vertices[i].p.x, want[i].x, 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(pl.vertices[i].p.y, want[i].y, 1e-9) << what << " vertex " << i;
    EXPECT_EQ(pl.vertices[i].bulge, 0.0) << what;
  }
}

TEST(PolygonCommand, CentreEdgeAndTypedRadius) {
  const double h = 10.0 / std::sqrt(2.0);
  struct Case {
    const char* script;
    std::vector<Vec2> vertices;
  };
  const Case cases[] = {
      {"polygon 6 0,0 i 10,0\n",
       {{10, 0}, {5, 5 * kRoot3}, {-5, 5 * kRoot3}, {-10, 0}, {-5, -5 * kRoot3}, {5, -5 * kRoot3}}},
      // Circumscribed: the point is the midpoint of the first edge.
      {"polygon 4 0,0 c 10,0\n", {{10, 10}, {-10, 10}, {-10, -10}, {10, -10}}},
      {"polygon 4 e 0,0 10,0\n", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      // A typed radius puts the bottom edge level.
      {"polygon 4 0,0 i 10\n", {{h, -h}, {h, h}, {-h, h}, {-h, -h}}},
      {"polygon 4 0,0 c 10\n", {{10, -10}, {10, 10}, {-10, 10}, {-10, -10}}},
      {"polygon +3 1,1 i 2,1\n", {{2, 1}, {0.5, 1 + kRoot3 / 2}, {0.5, 1 - kRoot3 / 2}}},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    ASSERT_TRUE(run_script(s, c.script)) << c.script;
    EXPECT_FALSE(s.command->active_command) << c.script;
    const auto made = model_kinds<LwPolyline>(s);
    ASSERT_EQ(made.size(), 1u) << c.script;
    expect_vertices(made[0], c.vertices, c.script);
    EXPECT_EQ(polysides_of(s), static_cast<std::int64_t>(c.vertices.size())) << c.script;
    EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u) << c.script;
  }
}

TEST(PolygonCommand, RefusedEntriesAndRememberedChoices) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "polygon"));
  EXPECT_EQ(command_line_prompt(s), "POLYGON Enter number of sides <4>:");
  for (const char* entry : {"2", "1025", "5.0", "-5", "x"}) {
    s.output->lines.clear();
    ASSERT_TRUE(submit_line(s, entry)) << entry;
    EXPECT_TRUE(engine_test::printed(s, "Requires an integer between 3 and 1024.")) << entry;
  }
  EXPECT_EQ(polysides_of(s), -1);
  ASSERT_TRUE(submit_line(s, "5"));
  EXPECT_EQ(polysides_of(s), 5);  // written as soon as the sides are given
  EXPECT_EQ(command_line_prompt(s), "POLYGON Specify center of polygon or [Edge]:");
  ASSERT_TRUE(submit_line(s, "0,0"));
  EXPECT_EQ(command_line_prompt(s), "POLYGON Enter an option [Inscribed in circle/Circumscribed about circle] <I>:");
  ASSERT_TRUE(submit_line(s, "c"));
  EXPECT_TRUE(s.command->last_polygon_circumscribed);
  for (const char* entry : {"0,0", "0", "-3", "abc"}) ASSERT_TRUE(submit_line(s, entry)) << entry;
  EXPECT_TRUE(engine_test::printed(s, "Value must be positive and nonzero."));
  EXPECT_TRUE(engine_test::printed(s, "Requires numeric distance or point."));
  EXPECT_EQ(command_line_prompt(s), "POLYGON Specify radius of circle:");
  ASSERT_TRUE(feed_active_command(s, CommandInput::cancel()));  // nothing drawn, POLYSIDES kept
  EXPECT_EQ(engine_test::model_count(s), 0u);
  EXPECT_EQ(polysides_of(s), 5);

  // The next POLYGON offers the sides and the last choice as its defaults.
  ASSERT_TRUE(submit_line(s, "polygon"));
  EXPECT_EQ(command_line_prompt(s), "POLYGON Enter number of sides <5>:");
  ASSERT_TRUE(submit_line(s, ""));
  ASSERT_TRUE(submit_line(s, "0,0"));
  EXPECT_EQ(command_line_prompt(s), "POLYGON Enter an option [Inscribed in circle/Circumscribed about circle] <C>:");
  ASSERT_TRUE(submit_line(s, ""));
  ASSERT_TRUE(submit_line(s, "0,10"));
  auto made = model_kinds<LwPolyline>(s);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].vertices.size(), 5u);
  // Circumscribed: (0, 10) is an edge midpoint, so no vertex lies on that circle.
  EXPECT_GT(made[0].vertices[0].p.length(), 10.0 + 1e-6);

  ASSERT_TRUE(submit_line(s, "polygon 3 e 1,1"));
  ASSERT_TRUE(submit_line(s, "1,1"));
  EXPECT_TRUE(engine_test::printed(s, "Edge endpoints must differ."));
  EXPECT_EQ(command_line_prompt(s), "POLYGON Specify second endpoint of edge:");
  ASSERT_TRUE(submit_line(s, "3,1"));
  made = model_kinds<LwPolyline>(s);
  ASSERT_EQ(made.size(), 2u);
  expect_vertices(made[1], {{1, 1}, {3, 1}, {2, 1 + kRoot3}}, "edge");
}

TEST(PolygonTool, ArgumentForms) {
  const double h = 10.0 / std::sqrt(2.0);
  struct Case {
    const char* args;
    std::vector<Vec2> vertices;
    const char* error;
  };
  const Case cases[] = {
      {R"({"center": [0,0], "radius": 10})", {{h, -h}, {h, h}, {-h, h}, {-h, -h}}, nullptr},
      {R"({"sides": null, "center": [0,0], "radius": 10, "inscribed": "no"})", {{h, -h}, {h, h}, {-h, h}, {-h, -h}},
       nullptr},
      {R"({"sides": 4, "center": [0,0], "radius": 10, "inscribed": false})", {{10, -10}, {10, 10}, {-10, 10}, {-10, -10}},
       nullptr},
      {R"({"sides": 3, "edge": [[0,0],[10,0],[99,99]]})", {{0, 0}, {10, 0}, {5, 5 * kRoot3}}, nullptr},
      {R"({"sides": 3, "center": [0,0], "radius": 2, "angle": 90})", {{0, 2}, {-kRoot3, -1}, {kRoot3, -1}}, nullptr},
      {R"({"sides": 2, "center": [0,0], "radius": 10})", {}, "invalid parameters for `polygon`: sides must be 3..1024"},
      {R"({"sides": 5.0, "center": [0,0], "radius": 10})", {},
       "invalid parameters for `polygon`: sides must be 3..1024"},
      {R"({"sides": -5, "center": [0,0], "radius": 10})", {},
       "invalid parameters for `polygon`: sides must be 3..1024"},
      {R"({"sides": "5", "center": [0,0], "radius": 10})", {},
       "invalid parameters for `polygon`: sides must be 3..1024"},
      {R"({"edge": [[1,1],[1,1]]})", {}, "invalid parameters for `polygon`: edge endpoints must differ"},
      {R"({"edge": [[1,1]]})", {}, "invalid parameters for `polygon`: edge needs 2 points"},
      {R"({"center": [0,0]})", {}, "invalid parameters for `polygon`: `radius` (number) is required"},
      {R"({"center": [0,0], "radius": 0})", {}, "invalid parameters for `polygon`: `radius` must be positive"},
      {R"({"center": [0,0], "radius": -1})", {}, "invalid parameters for `polygon`: `radius` must be positive"},
      {R"({"radius": 1})", {}, "invalid parameters for `polygon`: `center` ([x, y]) is required"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    auto r = execute_action(s, "polygon", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      EXPECT_EQ(engine_test::model_count(s), 0u) << c.args;
      EXPECT_EQ(s.documents[0].undo.undo_list.size(), 0u) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    const auto made = model_kinds<LwPolyline>(s);
    ASSERT_EQ(made.size(), 1u) << c.args;
    expect_vertices(made[0], c.vertices, c.args);
    // The tool neither reads nor writes the command's settings.
    EXPECT_EQ(polysides_of(s), -1) << c.args;
    EXPECT_FALSE(s.command->last_polygon_circumscribed) << c.args;
  }
}

}  // namespace
