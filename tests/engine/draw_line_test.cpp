#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>

#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/line.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/document/view.hpp"
#include "engine/input/input.hpp"
#include "engine/input/osnap_words.hpp"
#include "engine/input/point_state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "forms/entity.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using draw_test::xy;
using nlohmann::json;
using ovik::doc::Line;
using ovik::doc::LwPolyline;
using ovik::geom::Vec2;

// A tool that draws a run of lines and then stops half way: the second run is asked for after
// the current space has gone, so its first add fails.
CommandResult<json> draw_line_half_way(Session& s, const json&) {
  CommandResult<json> first = line_tool(s, json{{"points", {{0, 0}, {4, 0}, {4, 4}}}});
  if (!first) return first;
  active_slot(s)->layout = "Gone";
  CommandResult<json> second = line_tool(s, json{{"points", {{0, 0}, {1, 1}}}});
  active_slot(s)->layout.reset();
  return second;
}

std::vector<ActionDescriptor> draw_line_test_registrar() {
  ActionDescriptor d;
  d.id = "tlinehalf";
  d.title = "Test Line Half Way";
  d.availability = require_open_drawing;
  d.handler = draw_line_half_way;
  d.edits_drawing = true;
  return {d};
}

[[maybe_unused]] const bool kDrawLineTestRegistered = add_action_registrar(draw_line_test_registrar);

TEST(LineTool, ArgumentForms) {
  struct Case {
    const char* args;
    std::size_t lines;
    const char* error;
  };
  const Case cases[] = {
      {R"({"points": [[0,0],[10,0],[10,5]], "closed": true})", 3, nullptr},
      {R"({"points": [[0,0],[10,0]], "closed": true})", 1, nullptr},
      {R"({"points": [[0,0],[0,0],[5,0],[5,0]]})", 1, nullptr},
      {R"({"points": [[0,0],[10,0],[0,0]], "closed": true})", 2, nullptr},
      {R"({"points": [[0,0],[10,0],[10,5]], "closed": 1})", 2, nullptr},
      {R"({"points": [[0,0],[10,0],[10,5]], "closed": "true"})", 2, nullptr},
      {R"({"points": [{"x": 0, "y": 0}, "3,4", [7, 1, 99]]})", 2, nullptr},
      {R"({"points": [[1,1],[1,1]]})", 0, "invalid parameters for `line`: need at least 2 different points"},
      {R"({"points": [[1,1]]})", 0, "invalid parameters for `line`: need at least 2 points"},
      {R"({"points": [[0,0], "x"]})", 0, "invalid parameters for `line`: `points` [[x,y],...] (2 or more) is required"},
      {R"({"points": {"x": 0, "y": 0}})", 0,
       "invalid parameters for `line`: `points` [[x,y],...] (2 or more) is required"},
      {R"([])", 0, "invalid parameters for `line`: `points` [[x,y],...] (2 or more) is required"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    auto r = execute_action(s, "line", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      EXPECT_EQ(engine_test::model_count(s), 0u) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    ASSERT_EQ((*r)["handles"].size(), c.lines) << c.args;
    EXPECT_EQ(engine_test::model_count(s), c.lines) << c.args;
  }
}

TEST(LineTool, LinesInOrderWithTheClosingOneLast) {
  Session s = engine_test::session_with_drawing();
  auto r = execute_action(s, "line", json{{"points", {{0, 0}, {10, 0}, {10, 5}}}, {"closed", true}});
  ASSERT_TRUE(r);
  const auto& handles = (*r)["handles"];
  const std::pair<Vec2, Vec2> expected[] = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}, {{10, 5}, {0, 0}}};
  ASSERT_EQ(handles.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto h = ovik::doc::parse_handle_hex(handles[i].get<std::string>());
    ASSERT_TRUE(h);
    EXPECT_EQ(ovik::doc::handle_hex(*h), handles[i]);  // upper-case hexadecimal
    const auto e = ovik::doc::find_entity(*active_drawing(s), *h);
    ASSERT_TRUE(e);
    const Line* line = ovik::doc::kind_if<Line>(e->kind);
    ASSERT_TRUE(line);
    EXPECT_EQ(xy(line->a), expected[i].first);
    EXPECT_EQ(xy(line->b), expected[i].second);
    EXPECT_EQ(line->a.z, 0.0);
    EXPECT_EQ(line->b.z, 0.0);
  }
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);
}

TEST(LineTool, LinesTakeTheCurrentLayer) {
  Session s = engine_test::session_with_drawing();
  ovik::doc::set_header_text(drawing_make_mut(s.documents[0]).header, "CLAYER", "Walls");
  ASSERT_TRUE(execute_action(s, "line", json{{"points", {{0, 0}, {1, 0}}}}));
  ASSERT_TRUE(submit_line(s, "line 0,0 0,1 "));
  for (const ovik::doc::Entity& e : active_drawing(s)->model_space) EXPECT_EQ(e.common.layer, "Walls");
  EXPECT_EQ(engine_test::model_count(s), 2u);
}

TEST(LineTool, StoppingHalfWayLeavesTheDrawingAsItWas) {
  Session s = engine_test::session_with_drawing();
  const auto before = s.documents[0].drawing;
  const std::size_t undo_before = s.documents[0].undo.undo_list.size();
  auto r = execute_action(s, "tlinehalf", json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), R"(no such space Paper("Gone"))");
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_EQ(engine_test::model_count(s), 0u);
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), undo_before);
}

TEST(PlineTool, VerticesWidthsAndSettings) {
  struct Case {
    const char* args;
    double plinewid;  // NaN: not set
    std::size_t vertices;
    double const_width;
    const char* error;
  };
  const double unset = std::nan("");
  const Case cases[] = {
      {R"({"points": [[0,0],[5,0]]})", unset, 2, 0.0, nullptr},
      {R"({"vertices": [[0,0], 7, [5,0]]})", unset, 2, 0.0, nullptr},
      {R"({"vertices": [[0,0],[5,0]]})", 0.5, 2, 0.5, nullptr},
      {R"({"vertices": [{"p":[0,0],"startWidth":1},[5,0]]})", 0.5, 2, 0.0, nullptr},
      {R"({"vertices": [[0,0],[5,0]], "width": 2})", 0.5, 2, 2.0, nullptr},
      {R"({"vertices": [{"p":[0,0],"startWidth":1},[5,0]], "width": 2})", 0.5, 2, 2.0, nullptr},
      {R"({"vertices": [{"p":[0,0],"startWidth":null},[5,0]]})", 0.5, 2, 0.5, nullptr},
      {R"({"vertices": [[0,0],[5,0]]})", -1.0, 2, 0.0, nullptr},
      {R"({"vertices": [[0,0],[5,0]], "width": 0})", 0.5, 2, 0.0, nullptr},
      {R"({"vertices": [[0,0],[0,0]]})", unset, 2, 0.0, nullptr},
      {R"({"vertices": [{"p":[0,0],"endWidth":-1},[5,0]]})", unset, 0, 0.0,
       "invalid parameters for `pline`: `endWidth` must be zero or positive"},
      {R"({"vertices": [{"p":[0,0],"startWidth":"1"},[5,0]]})", unset, 0, 0.0,
       "invalid parameters for `pline`: `startWidth` must be zero or positive"},
      // The vertex keys of the entity form count as well.
      {R"({"vertices": [{"p":[0,0],"start_width":1},[5,0]]})", 0.5, 2, 0.0, nullptr},
      {R"({"vertices": [{"p":[0,0],"end_width":-1},[5,0]]})", unset, 0, 0.0,
       "invalid parameters for `pline`: `end_width` must be zero or positive"},
      {R"({"vertices": [[0,0],[5,0]], "width": -2})", unset, 0, 0.0,
       "invalid parameters for `pline`: `width` must be zero or positive"},
      {R"({"vertices": [[0,0], "x"]})", unset, 0, 0.0, "invalid parameters for `pline`: `vertices` needs at least 2 points"},
      {R"({"vertices": 5, "points": [[0,0],[5,0]]})", unset, 0, 0.0,
       "invalid parameters for `pline`: `vertices` needs at least 2 points"},
      {R"({})", unset, 0, 0.0, "invalid parameters for `pline`: `vertices` needs at least 2 points"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    if (!std::isnan(c.plinewid)) {
      ovik::doc::set_header_real(drawing_make_mut(s.documents[0]).header, "PLINEWID", c.plinewid);
    }
    auto r = execute_action(s, "pline", json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().to_string(), c.error) << c.args;
      continue;
    }
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    const auto plines = model_kinds<LwPolyline>(s);
    ASSERT_EQ(plines.size(), 1u) << c.args;
    EXPECT_EQ(plines[0].vertices.size(), c.vertices) << c.args;
    EXPECT_EQ(plines[0].const_width, c.const_width) << c.args;
    EXPECT_FALSE(plines[0].plinegen);
  }
}

TEST(PlineTool, BulgesClosedAndElevation) {
  Session s = engine_test::session_with_drawing();
  ovik::doc::set_header_real(drawing_make_mut(s.documents[0]).header, "ELEVATION", 3.0);
  auto r = execute_action(
      s, "pline",
      json::parse(R"({"vertices": [{"p":[0,0],"bulge":"x","endWidth":0.25}, {"p":{"x":5,"y":0},"bulge":1},
                      [10,0]], "closed": true})"));
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_TRUE((*r)["handle"].is_string());
  const auto plines = model_kinds<LwPolyline>(s);
  ASSERT_EQ(plines.size(), 1u);
  const LwPolyline& p = plines[0];
  ASSERT_EQ(p.vertices.size(), 3u);
  EXPECT_EQ(p.vertices[0].bulge, 0.0);
  EXPECT_EQ(p.vertices[0].end_width, 0.25);
  EXPECT_EQ(p.vertices[1].p, (Vec2{5, 0}));
  EXPECT_EQ(p.vertices[1].bulge, 1.0);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.elevation, 3.0);
  EXPECT_EQ(p.const_width, 0.0);  // a vertex gave a width
}

TEST(PlineTool, AnEntitysVerticesFedBackKeepTheirWidths) {
  Session s = engine_test::session_with_drawing();
  ovik::doc::set_header_real(drawing_make_mut(s.documents[0]).header, "PLINEWID", 0.75);
  ASSERT_TRUE(execute_action(s, "pline", json::parse(R"({"vertices": [
      {"p":[0,0],"bulge":0.25,"startWidth":0.5,"endWidth":1}, {"p":[5,0],"startWidth":1}, [10,5]]})")));
  const auto made = model_kinds<LwPolyline>(s);
  ASSERT_EQ(made.size(), 1u);

  const json form = ovik::forms::entity_to_json(ovik::doc::make_kind(made[0]));
  ASSERT_TRUE(form["vertices"][0].contains("start_width")) << form.dump();
  auto r = execute_action(s, "pline", json{{"vertices", form["vertices"]}});
  ASSERT_TRUE(r) << r.error().to_string();
  const auto both = model_kinds<LwPolyline>(s);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1].vertices, made[0].vertices);
  EXPECT_EQ(both[1].const_width, 0.0);  // the vertices gave widths: PLINEWID is not used

  // The tool's own key wins over the form's when both are given.
  ASSERT_TRUE(execute_action(
      s, "pline", json::parse(R"({"vertices": [{"p":[0,0],"startWidth":2,"start_width":3,"end_width":4}, [5,0]]})")));
  const auto three = model_kinds<LwPolyline>(s);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2].vertices[0].start_width, 2.0);
  EXPECT_EQ(three[2].vertices[0].end_width, 4.0);
}

// ---------------------------------------------------------------------------------------------
// The LINE command

TEST(LineCommand, ScriptClosesATriangle) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "line 0,0 10,0 10,10 c\n"));
  EXPECT_FALSE(s.command->active_command);
  const auto lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(xy(lines[2].a), (Vec2{10, 10}));
  EXPECT_EQ(xy(lines[2].b), (Vec2{0, 0}));
  EXPECT_TRUE(engine_test::printed(s, "Command: LINE"));
}

TEST(LineCommand, RelativeEntriesAndTheTranscriptPrompts) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "l"));
  EXPECT_EQ(command_line_prompt(s), "LINE Specify first point:");
  ASSERT_TRUE(submit_line(s, "0,0 @3,4"));
  EXPECT_EQ(command_line_prompt(s), "LINE Specify next point or [Undo]:");
  ASSERT_TRUE(submit_line(s, "@5<90"));
  EXPECT_EQ(command_line_prompt(s), "LINE Specify next point or [Close/Undo]:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  const auto lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(xy(lines[0].b), (Vec2{3, 4}));
  EXPECT_NEAR(lines[1].b.x, 3.0, 1e-12);
  EXPECT_NEAR(lines[1].b.y, 9.0, 1e-12);
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);
}

TEST(LineCommand, UndoWalksBackOneLineAtATime) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "line 0,0 10,0 20,0 u"));
  ASSERT_TRUE(s.command->active_command);
  auto lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(xy(lines[0].b), (Vec2{10, 0}));
  EXPECT_EQ(pending_prompt(s)->base_point, (Vec2{10, 0}));
  ASSERT_TRUE(submit_line(s, "u"));
  EXPECT_EQ(engine_test::model_count(s), 0u);
  EXPECT_EQ(command_line_prompt(s), "LINE Specify next point or [Undo]:");
  ASSERT_TRUE(submit_line(s, "u"));
  EXPECT_EQ(command_line_prompt(s), "LINE Specify first point:");
  // The chain starts again from a new first point.
  ASSERT_TRUE(submit_line(s, "5,5 5,6"));
  ASSERT_TRUE(submit_line(s, ""));
  lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(xy(lines[0].a), (Vec2{5, 5}));
}

TEST(LineCommand, StepsOfTheMachine) {
  Session s = engine_test::session_with_drawing();
  LineCommand cmd;
  EXPECT_TRUE(cmd.machine_preview(s, {1, 1}).empty());
  EXPECT_EQ(*cmd.machine_on_input(s, CommandInput::point({0, 0})), Step::Continue);
  EXPECT_EQ(*cmd.machine_on_input(s, CommandInput::point({0, 0})), Step::Continue);  // same point: nothing
  EXPECT_EQ(engine_test::model_count(s), 0u);
  EXPECT_EQ(cmd.points.size(), 1u);
  EXPECT_EQ(*cmd.machine_on_input(s, CommandInput::point({1e-11, 0})), Step::Continue);
  EXPECT_EQ(engine_test::model_count(s), 1u);

  const auto preview = cmd.machine_preview(s, {7, 7});
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_EQ(xy(ovik::doc::kind_if<Line>(preview[0])->b), (Vec2{7, 7}));

  for (const CommandInput& bad : {CommandInput::text("abc"), CommandInput::keyword("eXit"),
                                  CommandInput::selection({})}) {
    auto r = cmd.machine_on_input(s, bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), failed("Point or option keyword required."));
  }
  EXPECT_EQ(*cmd.machine_on_input(s, CommandInput::enter()), Step::Done);

  LineCommand empty;
  EXPECT_EQ(*empty.machine_on_input(s, CommandInput::enter()), Step::Done);
  EXPECT_EQ(engine_test::model_count(s), 1u);
}

DeferredSnap circle_pick(std::uint32_t mode, Vec2 pick) {
  return DeferredSnap{SnapCircle{0.0, 0.0, 5.0}, pick, static_cast<std::int32_t>(mode)};
}

TEST(LineCommand, TangentFirstEndOnACircle) {
  Session s = engine_test::session_with_drawing();
  LineCommand cmd;
  ASSERT_TRUE(cmd.machine_on_input(s, CommandInput{circle_pick(kSnapTangent, {0.5, 4.9})}));
  EXPECT_EQ(cmd.machine_prompt(s).message, "Specify next point");
  EXPECT_EQ(cmd.machine_prompt(s).keywords, std::vector<std::string>{"Undo"});

  // From inside the circle there is no tangent.
  auto inside = cmd.machine_on_input(s, CommandInput::point({1, 1}));
  ASSERT_FALSE(inside);
  EXPECT_EQ(inside.error(), failed("No tangent line through that point; pick another point."));
  EXPECT_TRUE(cmd.first_end);

  ASSERT_TRUE(cmd.machine_on_input(s, CommandInput::point({10, 0})));
  EXPECT_FALSE(cmd.first_end);
  ASSERT_EQ(cmd.points.size(), 2u);
  const Vec2 t = cmd.points[0];
  // On the circle, at a right angle to the line, the touching point nearer the pick (upper half).
  EXPECT_NEAR(t.length(), 5.0, 1e-9);
  EXPECT_NEAR(t.dot(Vec2{10, 0} - t), 0.0, 1e-9);
  EXPECT_GT(t.y, 0.0);
  EXPECT_EQ(s.point_entry->last_point, (Vec2{10, 0}));
  EXPECT_EQ(model_kinds<Line>(s).size(), 1u);
}

TEST(LineCommand, TangentFirstEndWithARelativePolarEntry) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "line"));
  ASSERT_TRUE(feed_active_command(s, CommandInput{circle_pick(kSnapTangent, {1, -4})}));
  ASSERT_TRUE(submit_line(s, "@5<0"));
  const auto lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 1u);
  // Horizontal, starting at the bottom quadrant (the one nearer the pick).
  EXPECT_NEAR(lines[0].a.x, 0.0, 1e-12);
  EXPECT_NEAR(lines[0].a.y, -5.0, 1e-12);
  EXPECT_NEAR(lines[0].b.x, 5.0, 1e-12);
  EXPECT_NEAR(lines[0].b.y, -5.0, 1e-12);
  EXPECT_FALSE(s.point_entry->point_entry_hint);
}

TEST(LineCommand, PerpendicularEndsAndUndoOfAPick) {
  Session s = engine_test::session_with_drawing();
  LineCommand cmd;
  ASSERT_TRUE(cmd.machine_on_input(s, CommandInput::point({0, 5})));
  // The foot lies on the segment's line, beyond its ends.
  const DeferredSnap onto_segment{SnapLine{10, 0, 10, 1}, {10, 0.5}, static_cast<std::int32_t>(kSnapPerpendicular)};
  ASSERT_TRUE(cmd.machine_on_input(s, CommandInput{onto_segment}));
  auto lines = model_kinds<Line>(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(xy(lines[0].b), (Vec2{10, 5}));

  // A tangent pick on a segment has no solution.
  const DeferredSnap tangent_segment{SnapLine{0, 0, 1, 0}, {0.5, 0}, static_cast<std::int32_t>(kSnapTangent)};
  auto none = cmd.machine_on_input(s, CommandInput{tangent_segment});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), failed("No tangent or perpendicular from the last point."));

  // Undo after a deferred first pick only clears the pick.
  LineCommand fresh;
  ASSERT_TRUE(fresh.machine_on_input(s, CommandInput{circle_pick(kSnapPerpendicular, {0, 5})}));
  ASSERT_TRUE(fresh.machine_on_input(s, CommandInput::keyword("Undo")));
  EXPECT_FALSE(fresh.first_end);
  EXPECT_TRUE(fresh.points.empty());
  EXPECT_EQ(fresh.machine_prompt(s).message, "Specify first point");
}

TEST(LineCommand, ResolvingPickedEnds) {
  // Perpendicular from an outside point to a circle: the nearer of the two radial points to the pick.
  const auto perp = resolve_line_ends(circle_pick(kSnapPerpendicular, {-4, 0}), Vec2{10, 0});
  ASSERT_TRUE(perp);
  EXPECT_EQ(perp->first, (Vec2{-5, 0}));
  // Tangent on an arc: only touching points inside the arc count (upper half here).
  const DeferredSnap arc{SnapArc{0, 0, 5, 0.0, ovik::geom::kPi}, {0, -5}, static_cast<std::int32_t>(kSnapTangent)};
  const auto on_arc = resolve_line_ends(Vec2{10, 0}, arc);
  ASSERT_TRUE(on_arc);
  EXPECT_EQ(on_arc->first, (Vec2{10, 0}));
  EXPECT_GT(on_arc->second.y, 0.0);
  // Two picked ends are not solved here.
  EXPECT_FALSE(resolve_line_ends(arc, arc));
  // tangent_point_at_angle: a horizontal line touches the circle at its top or bottom.
  const auto top = tangent_point_at_angle(circle_pick(kSnapTangent, {0, 4}), 0.0);
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->x, 0.0, 1e-12);
  EXPECT_NEAR(top->y, 5.0, 1e-12);
  EXPECT_FALSE(tangent_point_at_angle(DeferredSnap{SnapLine{0, 0, 1, 0}, {}, 256}, 0.0));
}

}  // namespace
