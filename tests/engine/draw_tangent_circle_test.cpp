#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/tangent_target.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "geom/tangent.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using draw_test::xy;
using nlohmann::json;
using ovik::doc::Circle;
using ovik::geom::TangentCircle;
using ovik::geom::TangentLine;
using ovik::geom::TangentPick;
using ovik::geom::TangentTarget;
using ovik::geom::Vec2;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

double circlerad_of(const Session& s) { return ovik::doc::header_real(active_drawing(s)->header, "CIRCLERAD", -1.0); }
std::size_t undo_depth(const Session& s) { return s.documents[s.active].undo.undo_list.size(); }

// The distance of a circle's centre from the target, less the radius the tangency needs:
// zero when the circle touches the target in some way.
double tangency_miss(const TangentTarget& t, Vec2 centre, double radius) {
  if (const auto* c = std::get_if<TangentCircle>(&t)) {
    const double d = centre.distance(c->centre);
    return std::fmin(std::fabs(d - (c->radius + radius)), std::fabs(d - std::fabs(c->radius - radius)));
  }
  const auto& l = std::get<TangentLine>(t);
  const Vec2 dir = (l.p2 - l.p1) / (l.p2 - l.p1).length();
  return std::fabs(std::fabs((centre - l.p1).cross(dir)) - radius);
}

TEST(TangentSolvers, TwoObjectsAndARadius) {
  const TangentLine x_axis{{0, 0}, {10, 0}};
  const TangentLine y_axis{{0, 0}, {0, 10}};
  struct Case {
    const char* name;
    TangentTarget a;
    Vec2 pick_a;
    TangentTarget b;
    Vec2 pick_b;
    double radius;
    std::optional<Vec2> centre;
  };
  const Case cases[] = {
      {"corner nearest the picks", x_axis, {3, 0}, y_axis, {0, 3}, 2.0, Vec2{2, 2}},
      {"picks choose another angle", x_axis, {-3, 0}, y_axis, {0, -3}, 2.0, Vec2{-2, -2}},
      {"tangent point beyond the segment", TangentLine{{5, 0}, {10, 0}}, {6, 0}, y_axis, {0, 1}, 1.0, Vec2{1, 1}},
      {"line and circle", x_axis, {5, 0}, TangentCircle{{5, 4}, 2}, {5, 2}, 1.0, Vec2{5, 1}},
      {"two circles outside", TangentCircle{{0, 0}, 1}, {1, 0}, TangentCircle{{4, 0}, 1}, {3, 0}, 1.0, Vec2{2, 0}},
      {"circle of the same radius: outside only", TangentCircle{{0, 0}, 2}, {2, 0}, x_axis, {4, 0}, 2.0, Vec2{2 * std::sqrt(3.0), 2}},
      {"parallel lines too far apart", x_axis, {1, 0}, TangentLine{{0, 10}, {10, 10}}, {1, 10}, 2.0, std::nullopt},
      {"parallel lines exactly 2R apart", x_axis, {1, 0}, TangentLine{{0, 4}, {10, 4}}, {1, 4}, 2.0, std::nullopt},
      {"radius 0", x_axis, {3, 0}, y_axis, {0, 3}, 0.0, std::nullopt},
      {"negative radius", x_axis, {3, 0}, y_axis, {0, 3}, -2.0, std::nullopt},
      {"radius not a number", x_axis, {3, 0}, y_axis, {0, 3}, kNotANumber, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = ovik::geom::tangent_circle_centers(c.a, c.pick_a, c.b, c.pick_b, c.radius);
    ASSERT_EQ(got.has_value(), c.centre.has_value()) << c.name;
    if (!got) continue;
    EXPECT_NEAR(got->centre.x, c.centre->x, 1e-9) << c.name;
    EXPECT_NEAR(got->centre.y, c.centre->y, 1e-9) << c.name;
    EXPECT_EQ(got->radius, c.radius) << c.name;
  }
}

TEST(TangentSolvers, ThreeObjects) {
  // The sides of the right triangle (0,0), (6,0), (0,8): the inscribed circle.
  const TangentPick triangle[3] = {{TangentLine{{0, 0}, {6, 0}}, {3, 0}},
                                   {TangentLine{{0, 8}, {0, 0}}, {0, 4}},
                                   {TangentLine{{6, 0}, {0, 8}}, {3, 4}}};
  const auto inscribed = ovik::geom::three_tangent_circle(triangle);
  ASSERT_TRUE(inscribed);
  EXPECT_NEAR(inscribed->centre.x, 2.0, 1e-9);
  EXPECT_NEAR(inscribed->centre.y, 2.0, 1e-9);
  EXPECT_NEAR(inscribed->radius, 2.0, 1e-9);

  // Picks outside the triangle beside one side choose the circle beyond that side.
  const TangentPick outside[3] = {{TangentLine{{0, 0}, {6, 0}}, {3, 0}},
                                  {TangentLine{{0, 8}, {0, 0}}, {0, -3}},
                                  {TangentLine{{6, 0}, {0, 8}}, {9, -4}}};
  const auto escribed = ovik::geom::three_tangent_circle(outside);
  ASSERT_TRUE(escribed);
  EXPECT_LT(escribed->centre.y, 0.0);
  for (const TangentPick& p : outside) EXPECT_NEAR(tangency_miss(p.target, escribed->centre, escribed->radius), 0, 1e-9);

  // Circles and a line: whatever circle is chosen touches all three.
  const TangentPick mixed[3] = {{TangentCircle{{0, 0}, 1}, {1, 0}},
                                {TangentCircle{{6, 0}, 2}, {4, 0}},
                                {TangentLine{{-5, -3}, {10, -3}}, {3, -3}}};
  const auto touching = ovik::geom::three_tangent_circle(mixed);
  ASSERT_TRUE(touching);
  for (const TangentPick& p : mixed) EXPECT_NEAR(tangency_miss(p.target, touching->centre, touching->radius), 0, 1e-8);
  EXPECT_GT(touching->radius, 0.0);

  const TangentPick parallel[3] = {{TangentLine{{0, 0}, {10, 0}}, {1, 0}},
                                   {TangentLine{{0, 2}, {10, 2}}, {1, 2}},
                                   {TangentLine{{0, 5}, {10, 5}}, {1, 5}}};
  EXPECT_FALSE(ovik::geom::three_tangent_circle(parallel));
}

TEST(TangentSolvers, OffsetsAndTouchingPoints) {
  using ovik::geom::offset_curve;
  using ovik::geom::tangent_point_on;
  // The inner offset of a circle by its own radius has radius 0 and is left out.
  EXPECT_EQ(offset_curve(TangentCircle{{1, 1}, 2}, 2), (std::vector<TangentTarget>{TangentCircle{{1, 1}, 4}}));
  EXPECT_EQ(offset_curve(TangentCircle{{0, 0}, 1}, 3),
            (std::vector<TangentTarget>{TangentCircle{{0, 0}, 4}, TangentCircle{{0, 0}, 2}}));
  EXPECT_EQ(offset_curve(TangentLine{{0, 0}, {2, 0}}, 1),
            (std::vector<TangentTarget>{TangentLine{{0, 1}, {2, 1}}, TangentLine{{0, -1}, {2, -1}}}));
  EXPECT_EQ(offset_curve(TangentLine{{3, 3}, {3, 3}}, 1),
            (std::vector<TangentTarget>{TangentLine{{3, 3}, {3, 3}}, TangentLine{{3, 3}, {3, 3}}}));

  EXPECT_EQ(tangent_point_on(TangentLine{{0, 0}, {1, 0}}, {7, 4}, 4), (Vec2{7, 0}));
  EXPECT_EQ(tangent_point_on(TangentCircle{{0, 0}, 2}, {5, 0}, 3), (Vec2{2, 0}));
  // A circle inside the target touches it on its own side.
  EXPECT_EQ(tangent_point_on(TangentCircle{{0, 0}, 5}, {1, 0}, 4), (Vec2{5, 0}));
  // A circle enclosing the target touches it on the far side.
  EXPECT_EQ(tangent_point_on(TangentCircle{{0, 0}, 1}, {1, 0}, 2), (Vec2{-1, 0}));
  EXPECT_EQ(tangent_point_on(TangentCircle{{2, 2}, 3}, {2, 2}, 1), (Vec2{5, 2}));
}

TEST(TangentTarget, PickedObjects) {
  using ovik::doc::make_kind;
  ovik::doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 0.0}, {{10, 0}, 1.0}, {{10, 10}, 0.0}};
  struct Case {
    const char* name;
    ovik::doc::EntityKind kind;
    Vec2 pick;
    std::optional<TangentTarget> want;
  };
  const Case cases[] = {
      {"line", make_kind(ovik::doc::Line{{1, 1, 5}, {4, 5, 5}}), {0, 0}, TangentLine{{1, 1}, {4, 5}}},
      {"zero-length line", make_kind(ovik::doc::Line{{1, 1, 0}, {1, 1, 0}}), {0, 0}, std::nullopt},
      {"circle", make_kind(Circle{{2, 3, 0}, -4}), {0, 0}, TangentCircle{{2, 3}, 4}},
      {"arc", make_kind(ovik::doc::Arc{{2, 3, 0}, 4, 0.1, 0.2}), {0, 0}, TangentCircle{{2, 3}, 4}},
      {"ray", make_kind(ovik::doc::Ray{{1, 2, 0}, {0, 1, 0}}), {0, 0}, TangentLine{{1, 2}, {1, 3}}},
      {"xline", make_kind(ovik::doc::XLine{{1, 2, 0}, {1, 0, 0}}), {0, 0}, TangentLine{{1, 2}, {2, 2}}},
      {"polyline straight segment", make_kind(pl), {5, 1}, TangentLine{{0, 0}, {10, 0}}},
      {"polyline arc segment", make_kind(pl), {16, 5}, TangentCircle{{10, 5}, 5}},
      {"polyline: a tie keeps the earlier segment", make_kind(pl), {10, 0}, TangentLine{{0, 0}, {10, 0}}},
      {"empty polyline", make_kind(ovik::doc::LwPolyline{}), {0, 0}, std::nullopt},
      {"point", make_kind(ovik::doc::Point{{1, 1, 0}, 0}), {1, 1}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tangent_target_of(c.kind, c.pick), c.want) << c.name;
}

TEST(TangentCircleCommand, TwoObjectsAndARadiusAtTheCommandLine) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line -10,0 10,0  line 0,-10 0,10  circle t 3,0 0,3 2\n"));
  auto circles = model_kinds<Circle>(s);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0].center.x, 2.0, 1e-12);
  EXPECT_NEAR(circles[0].center.y, 2.0, 1e-12);
  EXPECT_EQ(circles[0].radius, 2.0);
  EXPECT_EQ(circlerad_of(s), 2.0);
  EXPECT_EQ(undo_depth(s), 3u);

  // Enter at the radius prompt takes CIRCLERAD, which the prompt offers.
  ASSERT_TRUE(submit_line(s, "circle t"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify point on object for first tangent of circle:");
  ASSERT_TRUE(submit_line(s, "-3,0"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify point on object for second tangent of circle:");
  ASSERT_TRUE(submit_line(s, "0,-3"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify radius of circle <2.0000>:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  circles = model_kinds<Circle>(s);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(circles[1].center.x, -2.0, 1e-12);
  EXPECT_NEAR(circles[1].center.y, -2.0, 1e-12);
  EXPECT_EQ(undo_depth(s), 4u);
}

TEST(TangentCircleCommand, RefusedPicksAndRadii) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0  line 0,10 10,10  point 20,20\n"));
  ASSERT_TRUE(submit_line(s, "circle t 50,50"));
  EXPECT_TRUE(engine_test::printed(s, "*Invalid selection*"));
  ASSERT_TRUE(submit_line(s, "20,20"));
  EXPECT_TRUE(engine_test::printed(s, "Select a line, circle, arc or polyline segment."));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify point on object for first tangent of circle:");
  ASSERT_TRUE(submit_line(s, "2,0 2,10"));
  // No CIRCLERAD yet: no default, and Enter or a zero radius are refused.
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify radius of circle:");
  for (const char* entry : {"", "2,10", "abc", "0"}) ASSERT_TRUE(submit_line(s, entry)) << entry;
  EXPECT_TRUE(engine_test::printed(s, "Value must be positive and nonzero."));
  EXPECT_TRUE(engine_test::printed(s, "Requires numeric distance or second point."));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify radius of circle:");
  ASSERT_TRUE(submit_line(s, "2"));
  EXPECT_TRUE(engine_test::printed(s, "Circle does not exist."));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_kinds<Circle>(s).size(), 0u);
  EXPECT_EQ(circlerad_of(s), -1.0);

  // Three parallel lines: the picks start again.
  ASSERT_TRUE(run_script(s, "line 0,20 10,20\n\n"));
  ASSERT_TRUE(submit_line(s, "circle.ttt"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify first point on circle: _tan to:");
  ASSERT_TRUE(submit_line(s, "1,0 1,10"));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify third point on circle: _tan to:");
  ASSERT_TRUE(submit_line(s, "1,20"));
  EXPECT_TRUE(engine_test::printed(s, "Circle does not exist."));
  EXPECT_EQ(command_line_prompt(s), "CIRCLE Specify first point on circle: _tan to:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_TRUE(engine_test::printed(s, "*Cancel*"));
  EXPECT_EQ(model_kinds<Circle>(s).size(), 0u);
}

TEST(CircleTools, TangentAndPointForms) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 6,0  line 0,8 0,0  line 6,0 0,8  circle 20,0 1\n"));
  const ovik::doc::Drawing* d = active_drawing(s);
  std::vector<std::string> h;
  for (const auto& e : d->model_space) h.push_back(ovik::doc::handle_hex(e.handle));
  ASSERT_EQ(h.size(), 4u);
  const std::size_t objects = h.size();

  struct Case {
    const char* action;
    json args;
    std::optional<Vec2> centre;
    double radius;
    const char* error;
  };
  const Case cases[] = {
      {"circle.ttt", json{{"h1", h[0]}, {"p1", {3, 0}}, {"h2", h[1]}, {"p2", {0, 4}}, {"h3", h[2]}, {"p3", {3, 4}}},
       Vec2{2, 2}, 2.0, nullptr},
      {"circle.ttr", json{{"h1", h[0]}, {"p1", {3, 0}}, {"h2", h[1]}, {"p2", {0, 3}}, {"radius", 1}}, Vec2{1, 1}, 1.0,
       nullptr},
      {"circle.ttr", json{{"h1", std::stoul(h[0], nullptr, 16)}, {"p1", {3, 0}}, {"h2", h[3]}, {"p2", {19, 0}},
                          {"radius", 0.5}},
       Vec2{20 - std::sqrt(2.0), 0.5}, 0.5, nullptr},
      {"circle.cd", json{{"center", {0, 0}}, {"diameter", -4}}, Vec2{0, 0}, 2.0, nullptr},
      {"circle.2p", json{{"p1", {0, 0}}, {"p2", {0, 6}}}, Vec2{0, 3}, 3.0, nullptr},
      {"circle.cd", json{{"p1", {1e308, 0}}, {"p2", {1.5e308, 0}}}, Vec2{1.25e308, 0}, 0.25e308, nullptr},
      {"circle.3p", json{{"p1", {0, 0}}, {"p2", {4, 0}}, {"p3", {0, 4}}}, Vec2{2, 2}, std::sqrt(8.0), nullptr},
      {"circle.ttr", json{{"h1", "zz"}, {"p1", {3, 0}}, {"h2", h[1]}, {"p2", {0, 3}}, {"radius", 1}}, {}, 0,
       "invalid parameters for `circle.ttr`: `h1` is required"},
      {"circle.ttr", json{{"h1", h[0]}, {"p1", {3, 0}}, {"h2", h[1]}, {"p2", {0, 3}}}, {}, 0,
       "invalid parameters for `circle.ttr`: `radius` (number) is required"},
      {"circle.ttr", json{{"h1", h[0]}, {"p1", {3, 0}}, {"h2", h[1]}, {"p2", {0, 3}}, {"radius", 0}}, {}, 0,
       "Circle does not exist."},
      {"circle.ttr", json{{"h1", "FFFF"}, {"p1", {3, 0}}, {"h2", h[1]}, {"p2", {0, 3}}, {"radius", 1}}, {}, 0,
       "no such object"},
      {"circle.ttt", json{{"h1", h[0]}, {"p1", {3, 0}}, {"h2", h[1]}, {"p2", {0, 4}}, {"p3", {3, 4}}}, {}, 0,
       "invalid parameters for `circle.ttt`: `h3` is required"},
      {"circle.2p", json{{"p1", {0, 0}}, {"p2", {0, 0}}}, {}, 0, "invalid parameters for `circle`: radius must be positive"},
      {"circle.3p", json{{"p1", {0, 0}}, {"p2", {1, 1}}, {"p3", {2, 2}}}, {}, 0,
       "invalid parameters for `circle`: points are collinear"},
      {"circle.cd", json{{"center", {0, 0}}}, {}, 0,
       "invalid parameters for `circle`: give {center, diameter}, {p1, p2} or {p1, p2, p3}"},
  };
  for (const Case& c : cases) {
    const std::size_t undo_before = undo_depth(s);
    const double circlerad_before = circlerad_of(s);
    auto r = execute_action(s, c.action, c.args);
    if (c.error) {
      ASSERT_FALSE(r) << c.action << " " << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      EXPECT_EQ(active_drawing(s)->model_space.size(), objects) << c.args;
      EXPECT_EQ(undo_depth(s), undo_before) << c.args;
      EXPECT_EQ(circlerad_of(s), circlerad_before) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.action << " " << c.args << ": " << r.error().to_string();
    const auto circles = model_kinds<Circle>(s);
    const Circle& made = circles.back();
    EXPECT_NEAR(made.center.x, c.centre->x, 1e-9 * std::fmax(1, std::fabs(c.centre->x))) << c.args;
    EXPECT_NEAR(made.center.y, c.centre->y, 1e-9) << c.args;
    EXPECT_NEAR(made.radius, c.radius, 1e-9 * std::fmax(1, c.radius)) << c.args;
    EXPECT_EQ(undo_depth(s), undo_before + 1) << c.args;
    // Every form but three tangents remembers its radius.
    EXPECT_EQ(circlerad_of(s), std::string(c.action) == "circle.ttt" ? circlerad_before : made.radius) << c.args;
    ASSERT_TRUE(execute_action(s, "erase", json{{"handle", (*r)["handle"]}}));
  }
}

}  // namespace
