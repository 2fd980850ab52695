// FILLET and CHAMFER: two lines rounded or bevelled at the command line and through the tools,
// every corner of a polyline, trim mode, Multiple with in-command Undo, and the refusals.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/output.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace fillet_command_tests {

using namespace ovik::engine;
using namespace modify_test;
using nlohmann::json;

constexpr double kPi = std::numbers::pi;

// Two lines (0,0)-(10,0) and (0,0)-(0,10) meeting at the origin.
struct Corner {
  Session s = engine_test::session_with_drawing();
  doc::Handle a = add_line(s, 0, 0, 10, 0);
  doc::Handle b = add_line(s, 0, 0, 0, 10);
};

bool has_line(const Session& s, std::string_view text) {
  for (const std::string& l : s.output->lines) {
    if (l == text) return true;
  }
  return false;
}

bool running(const Session& s) { return s.command->active_command.has_value(); }

std::vector<doc::Entity> arcs(const Session& s) {
  std::vector<doc::Entity> out;
  for (const doc::Entity& e : active_drawing(s)->model_space) {
    if (doc::kind_if<doc::Arc>(e.kind)) out.push_back(e);
  }
  return out;
}

std::vector<doc::Line> lines(const Session& s) {
  std::vector<doc::Line> out;
  for (const doc::Entity& e : active_drawing(s)->model_space) {
    if (const auto* l = doc::kind_if<doc::Line>(e.kind)) out.push_back(*l);
  }
  return out;
}

void expect_arc(const doc::Arc& a, double cx, double cy, double r, double start, double end) {
  EXPECT_NEAR(a.center.x, cx, 1e-9);
  EXPECT_NEAR(a.center.y, cy, 1e-9);
  EXPECT_NEAR(a.radius, r, 1e-9);
  EXPECT_NEAR(a.start, start, 1e-9);
  EXPECT_NEAR(a.end, end, 1e-9);
}

TEST(FilletScript, RadiusTwoRoundsTheCornerInOneUndoStep) {
  Corner t;
  ASSERT_TRUE(run_script(t.s, "fillet r 2 5,0 0,5"));
  EXPECT_TRUE(has_line(t.s, "Current settings: Mode = TRIM, Radius = 0.0000"));
  EXPECT_FALSE(running(t.s));
  expect_line(t.s, t.a, 10, 0, 2, 0);
  expect_line(t.s, t.b, 0, 10, 0, 2);
  const std::vector<doc::Entity> made = arcs(t.s);
  ASSERT_EQ(made.size(), 1u);
  expect_arc(*doc::kind_if<doc::Arc>(made[0].kind), 2, 2, 2, kPi, 1.5 * kPi);
  EXPECT_EQ(undo_steps(t.s), 1u);
  EXPECT_EQ(active_slot(t.s)->undo.undo_list.back().label, "Fillet");
  EXPECT_DOUBLE_EQ(*doc::header_value_as_real(*doc::header_var(active_drawing(t.s)->header, "FILLETRAD")), 2.0);
}

TEST(FilletScript, CornerChamferNoTrimAndParallel) {
  {
    Corner t;  // radius 0: the lines meet, nothing is added
    ASSERT_TRUE(run_script(t.s, "fillet 5,0 0,5"));
    expect_line(t.s, t.a, 10, 0, 0, 0);
    expect_line(t.s, t.b, 0, 10, 0, 0);
    EXPECT_TRUE(arcs(t.s).empty());
    EXPECT_EQ(lines(t.s).size(), 2u);
  }
  {
    Corner t;
    ASSERT_TRUE(run_script(t.s, "chamfer d 1 2 5,0 0,5"));
    EXPECT_TRUE(has_line(t.s, "(TRIM mode) Current chamfer Dist1 = 0.0000, Dist2 = 0.0000"));
    expect_line(t.s, t.a, 10, 0, 1, 0);
    expect_line(t.s, t.b, 0, 10, 0, 2);
    const std::vector<doc::Line> all = lines(t.s);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NEAR(all[2].a.x, 1, 1e-12);
    EXPECT_NEAR(all[2].a.y, 0, 1e-12);
    EXPECT_NEAR(all[2].b.x, 0, 1e-12);
    EXPECT_NEAR(all[2].b.y, 2, 1e-12);
  }
  {
    Corner t;  // trim off: the arc joins the untouched lines, and the setting stays
    ASSERT_TRUE(run_script(t.s, "fillet r 2 t n 5,0 0,5"));
    expect_line(t.s, t.a, 0, 0, 10, 0);
    expect_line(t.s, t.b, 0, 0, 0, 10);
    EXPECT_EQ(arcs(t.s).size(), 1u);
    EXPECT_EQ(doc::header_value_as_int(*doc::header_var(active_drawing(t.s)->header, "TRIMMODE")), 0);
    ASSERT_TRUE(run_script(t.s, "fillet\n"));
    EXPECT_TRUE(has_line(t.s, "Current settings: Mode = NOTRIM, Radius = 2.0000"));
  }
  {
    Session s = engine_test::session_with_drawing();
    add_line(s, 0, 0, 10, 0);
    add_line(s, 0, 5, 10, 5);
    ASSERT_TRUE(run_script(s, "fillet 5,0 5,5\n"));
    EXPECT_TRUE(has_line(s, "Lines are parallel."));
    EXPECT_EQ(undo_steps(s), 0u);
  }
}

TEST(FilletScript, MultipleAndUndoTakeBackOneFilletAtATime) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 10, 0);
  const doc::Handle b = add_line(s, 0, 0, 0, 10);
  const doc::Handle c = add_line(s, 20, 0, 30, 0);
  const doc::Handle d = add_line(s, 20, 0, 20, 10);
  ASSERT_TRUE(run_script(s, "fillet u"));
  EXPECT_TRUE(has_line(s, "Nothing to undo."));
  ASSERT_TRUE(run_script(s, "m r 1 5,0 0,5 25,0 20,5 r 3"));
  EXPECT_TRUE(running(s));
  EXPECT_EQ(arcs(s).size(), 2u);
  ASSERT_TRUE(run_script(s, "u"));
  EXPECT_EQ(arcs(s).size(), 1u);
  expect_line(s, c, 20, 0, 30, 0);
  expect_line(s, a, 10, 0, 1, 0);
  // A setting made after the fillet survives its undo.
  EXPECT_DOUBLE_EQ(*doc::header_value_as_real(*doc::header_var(active_drawing(s)->header, "FILLETRAD")), 3.0);
  ASSERT_TRUE(run_script(s, "u"));
  EXPECT_TRUE(arcs(s).empty());
  expect_line(s, a, 0, 0, 10, 0);
  expect_line(s, b, 0, 0, 0, 10);
  expect_line(s, d, 20, 0, 20, 10);
  const std::size_t printed = s.output->lines.size();
  ASSERT_TRUE(run_script(s, "u"));
  EXPECT_EQ(s.output->lines.size(), printed + 1);
  EXPECT_EQ(s.output->lines.back(), "Nothing to undo.");
  ASSERT_TRUE(run_script(s, "\n"));
  EXPECT_FALSE(running(s));
}

TEST(FilletScript, ChamferByLengthAndAngle) {
  Corner t;
  ASSERT_TRUE(run_script(t.s, "chamfer a 2 45 5,0 0,5"));
  expect_line(t.s, t.a, 10, 0, 2, 0);
  expect_line(t.s, t.b, 0, 10, 0, 2);
  const auto* h = &active_drawing(t.s)->header;
  EXPECT_EQ(doc::header_value_as_int(*doc::header_var(*h, "CHAMMODE")), 1);
  EXPECT_NEAR(*doc::header_value_as_real(*doc::header_var(*h, "CHAMFERD")), kPi / 4, 1e-12);
  ASSERT_TRUE(run_script(t.s, "chamfer\n"));
  EXPECT_TRUE(has_line(t.s, "(TRIM mode) Current chamfer Length = 2.0000, Angle = 45"));
}

// The prompts' refusals print why and keep the command at the same question.
TEST(FilletScript, RefusedEntries) {
  Corner t;
  const auto last = [&] { return t.s.output->lines.back(); };
  ASSERT_TRUE(run_script(t.s, "fillet r -1"));
  EXPECT_EQ(last(), "Requires a non-negative distance.");
  EXPECT_EQ(pending_prompt(t.s)->message, "Specify fillet radius");
  ASSERT_TRUE(run_script(t.s, "\nt x"));
  EXPECT_EQ(last(), "Invalid option keyword.");
  EXPECT_EQ(pending_prompt(t.s)->message, "Select first object");
  // Enter after the first pick ends the command without a change.
  ASSERT_TRUE(run_script(t.s, "5,0\n\n"));
  EXPECT_FALSE(running(t.s));
  expect_line(t.s, t.a, 0, 0, 10, 0);
  ASSERT_TRUE(run_script(t.s, "chamfer a 1 180"));
  EXPECT_EQ(last(), "Requires an angle from 0 to 180 degrees.");
  EXPECT_EQ(pending_prompt(t.s)->message, "Select first line");
  ASSERT_TRUE(run_script(t.s, "\n\n"));
  expect_line(t.s, t.b, 0, 0, 0, 10);
}

json act(Session& s, std::string_view id, const json& args) {
  auto r = execute_action(s, id, args);
  EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().to_string());
  return r ? *r : json();
}

std::string error_of(Session& s, std::string_view id, const json& args) {
  auto r = execute_action(s, id, args);
  if (r) return "no error";
  // Argument errors are checked by their own message, the operation's by its text.
  if (const auto* bad = r.error().get_if<CommandError::InvalidParams>()) return bad->message;
  return r.error().to_string();
}

doc::Handle add_square(Session& s, double side, bool ccw = true) {
  doc::LwPolyline p;
  p.vertices = {{{0, 0}}, {{side, 0}}, {{side, side}}, {{0, side}}};
  if (!ccw) std::swap(p.vertices[1], p.vertices[3]);
  p.closed = true;
  return add(s, doc::make_kind(p));
}

const doc::LwPolyline& polyline_of(const Session& s, doc::Handle h) {
  return *doc::kind_if<doc::LwPolyline>(doc::find_entity(*active_drawing(s), h)->kind);
}

TEST(FilletTools, TwoLines) {
  Session s = engine_test::session_with_drawing();
  struct {
    Session& s;
    doc::Handle a, b;
  } t{s, add_line(s, 3, 0, 10, 0), add_line(s, 0, 3, 0, 10)};
  // Picks at the origin keep the far ends; FILLETRAD 0 meets them at the corner.
  EXPECT_EQ(act(t.s, "fillet", {{"h1", hex(t.a)}, {"h2", t.b.value}}), json({{"arc", nullptr}}));
  expect_line(t.s, t.a, 3, 0, 0, 0);
  const json r = act(t.s, "fillet", {{"h1", hex(t.a)}, {"h2", hex(t.b)}, {"radius", 1}, {"p1", "5,0"}, {"p2", {0, 5}}});
  const doc::Handle arc = handle_of(r["arc"]);
  expect_arc(*doc::kind_if<doc::Arc>(doc::find_entity(*active_drawing(t.s), arc)->kind), 1, 1, 1, kPi, 1.5 * kPi);
  // A text in place of the flag is not a polyline request.
  EXPECT_EQ(error_of(t.s, "fillet", {{"handle", hex(t.a)}, {"polyline", "yes"}}), "`h1` is required");
}

TEST(FilletTools, ChamferDistancesAndTrimOff) {
  Corner t;
  const json r = act(t.s, "chamfer", {{"h1", hex(t.a)}, {"h2", hex(t.b)}, {"d1", 1.5}, {"p1", {5, 0}}, {"p2", {0, 5}},
                                      {"trim", false}});
  expect_line(t.s, t.a, 0, 0, 10, 0);
  expect_line(t.s, t.b, 0, 0, 0, 10);
  const std::optional<doc::Line> bevel = line_of(t.s, handle_of(r["line"]));
  ASSERT_TRUE(bevel);
  EXPECT_NEAR(bevel->a.x, 1.5, 1e-12);
  EXPECT_NEAR(bevel->b.y, 1.5, 1e-12);
  // Angle 0: the bevel runs from the first line to the corner of the second.
  act(t.s, "chamfer", {{"h1", hex(t.a)}, {"h2", hex(t.b)}, {"length", 2}, {"angle", 0}, {"p1", {5, 0}}, {"p2", {0, 5}}});
  expect_line(t.s, t.a, 10, 0, 2, 0);
  expect_line(t.s, t.b, 0, 10, 0, 0);
}

TEST(FilletTools, ArgumentErrorsChangeNothing) {
  Corner t;
  const struct {
    std::string_view id;
    json args;
    std::string message;
  } rows[] = {
      {"fillet", json::object(), "`h1` is required"},
      {"fillet", json::array(), "`h1` is required"},
      {"fillet", {{"h1", "A"}}, "`h2` is required"},
      {"chamfer", {{"h1", "A"}, {"h2", "B"}, {"d1", -1}}, "`d1` and `d2` must be >= 0"},
      {"chamfer", {{"h1", "A"}, {"h2", "B"}, {"d2", -0.5}}, "`d1` and `d2` must be >= 0"},
      {"chamfer", {{"length", 2}, {"angle", 180}}, "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
      {"chamfer", {{"length", 2}}, "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
      {"chamfer", {{"length", -1}, {"angle", 10}}, "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
      {"chamfer", {{"polyline", true}}, "`handle` (polyline) is required"},
      {"fillet", {{"polyline", true}, {"handle", "zz"}}, "`handle` (polyline) is required"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_of(t.s, row.id, row.args), row.message) << row.args.dump();
  }
  EXPECT_EQ(undo_steps(t.s), 0u);
  expect_line(t.s, t.a, 0, 0, 10, 0);
}

TEST(FilletTools, OperationErrors) {
  Corner t;
  const doc::Handle far = add_line(t.s, 0, 3, 10, 3);
  const doc::Handle circle = add(t.s, doc::make_kind(doc::Circle{{5, 5, 0}, 1}));
  const doc::Handle locked = add_line(t.s, 0, 0, -5, -5, "Fixed");
  lock_layer(t.s, "Fixed");
  const std::string chamfer_kinds =
      "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, ellipses or "
      "splines.";
  const struct {
    std::string_view id;
    json args;
    std::string message;
  } rows[] = {
      {"fillet", {{"h1", hex(t.a)}, {"h2", hex(far)}}, "Lines are parallel."},
      {"chamfer", {{"h1", hex(t.a)}, {"h2", hex(far)}, {"d1", 1}}, "Lines are parallel."},
      {"chamfer", {{"h1", hex(t.a)}, {"h2", hex(circle)}, {"d1", 1}}, chamfer_kinds},
      {"fillet", {{"h1", hex(t.a)}, {"h2", hex(t.a)}, {"radius", 1}}, "Cannot fillet an object to itself."},
      {"fillet", {{"h1", hex(t.a)}, {"h2", hex(locked)}}, "The object is on a locked layer."},
      {"fillet", {{"h1", hex(t.a)}, {"h2", "FFFF"}}, "no such object"},
      {"chamfer",
       {{"h1", hex(t.a)}, {"h2", hex(t.b)}, {"length", 1}, {"angle", 100}, {"p1", {5, 0}}, {"p2", {0, 5}}},
       "The chamfer angle does not fit this corner."},
      {"fillet", {{"polyline", true}, {"handle", hex(t.a)}}, "Select a 2D polyline."},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_of(t.s, row.id, row.args), row.message) << row.id << " " << row.args.dump();
  }
  EXPECT_EQ(undo_steps(t.s), 0u);
  expect_line(t.s, t.a, 0, 0, 10, 0);
  expect_line(t.s, locked, 0, 0, -5, -5);
}

TEST(FilletTools, EveryPolylineCorner) {
  const double bulge = std::tan(kPi / 8);
  const struct {
    std::string_view id;
    json args;
    bool ccw;
    std::string key;
    std::size_t count;
    double bulge;  // of every second vertex
  } rows[] = {
      {"fillet", {{"radius", 1}}, true, "filleted", 4, bulge},
      {"fillet", {{"radius", 1}}, false, "filleted", 4, -bulge},
      {"fillet", {{"radius", 4}}, true, "filleted", 4, bulge},
      {"fillet", {{"radius", 6}}, true, "filleted", 0, 0},
      {"fillet", {{"radius", 0}}, true, "filleted", 0, 0},
      {"chamfer", {{"d1", 1}}, true, "chamfered", 4, 0},
      {"chamfer", {{"d1", 6}}, true, "chamfered", 0, 0},
  };
  for (const auto& row : rows) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle h = add_square(s, 10, row.ccw);
    json args = row.args;
    args["polyline"] = true;
    args[row.key == "filleted" && row.ccw ? "handle" : "h1"] = hex(h);
    EXPECT_EQ(act(s, row.id, args), json({{row.key, row.count}})) << args.dump();
    const doc::LwPolyline& p = polyline_of(s, h);
    EXPECT_TRUE(p.closed);
    ASSERT_EQ(p.vertices.size(), row.count ? 8u : 4u) << args.dump();
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
      EXPECT_NEAR(p.vertices[i].bulge, i % 2 == 0 && row.count ? row.bulge : 0.0, 1e-12) << args.dump() << " " << i;
    }
  }
}

TEST(FilletTools, PolylineCornersKeepTheirPlaceAndWidths) {
  Session s = engine_test::session_with_drawing();
  doc::LwPolyline p;
  // An open path: a corner, then a corner next to an arc segment, then the end.
  p.vertices = {{{0, 0}, 0, 0.5, 0.5}, {{10, 0}, 0, 0.25, 0.75}, {{10, 10}, 1.0}, {{20, 10}}};
  const doc::Handle h = add(s, doc::make_kind(p));
  EXPECT_EQ(act(s, "fillet", {{"handle", hex(h)}, {"polyline", true}, {"radius", 2}}), json({{"filleted", 1}}));
  const doc::LwPolyline& r = polyline_of(s, h);
  ASSERT_EQ(r.vertices.size(), 5u);
  EXPECT_EQ(r.vertices[0], p.vertices[0]);
  EXPECT_NEAR(r.vertices[1].p.x, 8, 1e-12);
  EXPECT_NEAR(r.vertices[2].p.y, 2, 1e-12);
  EXPECT_EQ(r.vertices[1].start_width, 0.25);
  EXPECT_EQ(r.vertices[2].end_width, 0.75);
  EXPECT_EQ(r.vertices[3], p.vertices[2]);
  EXPECT_EQ(undo_steps(s), 1u);
}

TEST(FilletScript, PolylineOption) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle h = add_square(s, 10);
  ASSERT_TRUE(run_script(s, "fillet r 1 p 10,5"));
  EXPECT_TRUE(has_line(s, "4 lines were filleted"));
  EXPECT_EQ(polyline_of(s, h).vertices.size(), 8u);
  EXPECT_FALSE(running(s));
  // Every corner of the rounded square now touches an arc: nothing more to bevel.
  ASSERT_TRUE(run_script(s, "chamfer d 0.5 0.5 polyline 10,5"));
  EXPECT_TRUE(has_line(s, "0 lines were chamfered"));
  EXPECT_EQ(polyline_of(s, h).vertices.size(), 8u);
}

}  // namespace fillet_command_tests

namespace fillet_command_tests {

// Radius 0 between a line and a circle or an arc: the line is cut or extended to the crossing
// nearest the picks; a circle stays whole, an arc is cut or extended to it as well.
TEST(FilletTools, LineWithCircleOrArcAtTheirCorner) {
  {
    Session s = engine_test::session_with_drawing();
    const doc::Handle line = add_line(s, -10, 0, 10, 0);
    const doc::Circle circle{{0, 0, 0}, 5};
    const doc::Handle c = add(s, doc::make_kind(circle));
    EXPECT_EQ(act(s, "fillet", {{"h1", hex(line)}, {"h2", hex(c)}, {"p1", {-8, 0}}, {"p2", {-4, 3}}}),
              json({{"arc", nullptr}}));
    expect_line(s, line, -10, 0, -5, 0);
    EXPECT_EQ(*doc::kind_if<doc::Circle>(doc::find_entity(*active_drawing(s), c)->kind), circle);
  }
  {
    // The arc from 0° to 90° of radius 5 is extended back to the line y = -3, which is extended
    // up to the arc's circle.
    Session s = engine_test::session_with_drawing();
    const doc::Handle line = add_line(s, 10, -3, 8, -3);
    const doc::Handle arc = add(s, doc::make_kind(doc::Arc{{0, 0, 0}, 5, 0, kPi / 2}));
    act(s, "fillet", {{"h1", hex(line)}, {"h2", hex(arc)}, {"p1", {9, -3}}, {"p2", {0, 5}}});
    expect_line(s, line, 10, -3, 4, -3);
    const doc::Arc a = *doc::kind_if<doc::Arc>(doc::find_entity(*active_drawing(s), arc)->kind);
    EXPECT_NEAR(a.start, 2 * kPi - std::atan2(3, 4), 1e-12);
    EXPECT_NEAR(a.end, kPi / 2, 1e-12);
  }
  {
    Session s = engine_test::session_with_drawing();
    const doc::Handle line = add_line(s, -10, 9, 10, 9);
    const doc::Handle c = add(s, doc::make_kind(doc::Circle{{0, 0, 0}, 5}));
    const doc::Handle arc = add(s, doc::make_kind(doc::Arc{{20, 0, 0}, 1, 0, 1}));
    const doc::Handle text = add(s, doc::make_kind(doc::Point{{30, 0, 0}}));
    const std::string kinds =
        "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";
    EXPECT_EQ(error_of(s, "fillet", {{"h1", hex(line)}, {"h2", hex(c)}}), "The objects do not intersect.");
    EXPECT_EQ(error_of(s, "fillet", {{"h1", hex(arc)}, {"h2", hex(arc)}}), "Cannot fillet an object to itself.");
    EXPECT_EQ(error_of(s, "fillet", {{"h1", hex(line)}, {"h2", hex(text)}}), kinds);
    expect_line(s, line, -10, 9, 10, 9);
  }
}

}  // namespace fillet_command_tests

namespace fillet_command_tests {

// The arc or bevel belongs with the first object: its layer and colour, not the current ones
// nor the second object's.
TEST(FilletTools, JointTakesTheFirstObjectsProperties) {
  for (std::string_view id : {"fillet", "chamfer"}) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle a = add_line(s, 0, 0, 10, 0, "Walls");
    const doc::Handle b = add_line(s, 0, 0, 0, 10, "Doors");
    (*entity_for_editing(s, a))->common.color = ovik::colour::Index{3};
    const json r = act(s, id, {{"h1", hex(a)}, {"h2", hex(b)}, {"p1", {5, 0}}, {"p2", {0, 5}}, {"radius", 1}, {"d1", 1}});
    const doc::Handle made = handle_of(r[id == "fillet" ? "arc" : "line"]);
    const auto e = doc::find_entity(*active_drawing(s), made);
    ASSERT_TRUE(e) << id;
    EXPECT_EQ(e->common.layer, "Walls") << id;
    EXPECT_EQ(e->common.color, doc::Color(ovik::colour::Index{3})) << id;
    EXPECT_EQ(undo_steps(s), 1u);
  }
}

}  // namespace fillet_command_tests

namespace fillet_command_tests {

// A fillet arc touches both curves: its centre lies the radius away from a line and the radius
// plus (or less) the circle's radius from a circle's centre.
TEST(FilletTools, ArcBetweenLinesArcsAndCircles) {
  {
    // Two circles, picks on their facing sides: both stay whole, the arc runs the short way.
    Session s = engine_test::session_with_drawing();
    const doc::Handle c1 = add(s, doc::make_kind(doc::Circle{{0, 0, 0}, 2}));
    const doc::Handle c2 = add(s, doc::make_kind(doc::Circle{{5, 0, 0}, 2}));
    const json r = act(s, "fillet", {{"h1", hex(c1)}, {"h2", hex(c2)}, {"p1", {1.5, 1.5}}, {"p2", {3.5, 1.5}}, {"radius", 1}});
    const doc::Arc a = *doc::kind_if<doc::Arc>(doc::find_entity(*active_drawing(s), handle_of(r["arc"]))->kind);
    const ovik::geom::Vec2 m{a.center.x, a.center.y};
    EXPECT_NEAR(m.distance({0, 0}), 3, 1e-9);
    EXPECT_NEAR(m.distance({5, 0}), 3, 1e-9);
    EXPECT_GT(m.y, 0);
    EXPECT_NEAR(a.radius, 1, 1e-12);
    EXPECT_LE(ovik::geom::normalize_angle(a.end - a.start), kPi);
    EXPECT_EQ(*doc::kind_if<doc::Circle>(doc::find_entity(*active_drawing(s), c1)->kind), (doc::Circle{{0, 0, 0}, 2}));
  }
  {
    // A line and a circle: the line is cut at its tangent point, the circle stays.
    Session s = engine_test::session_with_drawing();
    const doc::Handle line = add_line(s, -10, 0, 10, 0);
    const doc::Handle c = add(s, doc::make_kind(doc::Circle{{0, 3, 0}, 1}));
    const json r = act(s, "fillet", {{"h1", hex(line)}, {"h2", hex(c)}, {"p1", {-8, 0}}, {"p2", {-1, 3}}, {"radius", 1.5}});
    const doc::Arc a = *doc::kind_if<doc::Arc>(doc::find_entity(*active_drawing(s), handle_of(r["arc"]))->kind);
    EXPECT_NEAR(a.center.y, 1.5, 1e-9);
    EXPECT_NEAR(std::hypot(a.center.x, a.center.y - 3), 2.5, 1e-9);
    EXPECT_LT(a.center.x, 0);
    expect_line(s, line, -10, 0, a.center.x, 0);
  }
  {
    Session s = engine_test::session_with_drawing();
    const doc::Handle line = add_line(s, -10, 0, 10, 0);
    const doc::Handle c = add(s, doc::make_kind(doc::Circle{{0, 10, 0}, 1}));
    EXPECT_EQ(error_of(s, "fillet", {{"h1", hex(line)}, {"h2", hex(c)}, {"radius", 2}}), "Radius is too large.");
    expect_line(s, line, -10, 0, 10, 0);
  }
}

}  // namespace fillet_command_tests
