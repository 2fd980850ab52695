// SPLINE at the command line and as the `spline` tool: fit points with their options, control
// vertices, switching methods, and straight polylines turned into splines.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/spline.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "geom/spline_nearest.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using nlohmann::json;
using ovik::geom::KnotParam;
using ovik::geom::Spline;
using ovik::geom::Vec2;
namespace doc = ovik::doc;

// How far the curve passes from the point.
double miss(const Spline& s, Vec2 p) {
  const auto q = ovik::geom::spline_nearest_point(s, p);
  return q ? q->distance(p) : 1e300;
}

std::int64_t splknots(const Session& s) { return doc::header_int(active_drawing(s)->header, "SPLKNOTS", -1); }

std::string first_handle(const Session& s) { return doc::handle_hex(active_drawing(s)->model_space.begin()->handle); }

TEST(SplineCommand, FitPointsCloseAndUndo) {
  Session s = engine_test::session_with_drawing();
  const auto out = engine_test::script_output(s, "spline 0,0 5,5 10,0\n\n");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "Current settings: Method=Fit   Knots=Chord");
  EXPECT_FALSE(s.command->active_command);
  auto made = model_kinds<Spline>(s);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0].closed);
  for (Vec2 p : {Vec2{0, 0}, Vec2{5, 5}, Vec2{10, 0}}) EXPECT_LT(miss(made[0], p), 1e-9) << p.x;
  EXPECT_EQ(s.documents[0].undo.undo_list.back().label, "Spline");

  // The same point twice counts once; Undo drops the last; Close makes it closed.
  Session c = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(c, "spline 0,0 0,0 4,0 9,9 u 4,4 0,4 c\n"));
  made = model_kinds<Spline>(c);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0].closed);
  EXPECT_LT(miss(made[0], {4, 4}), 1e-9);
  EXPECT_GT(miss(made[0], {9, 9}), 1.0);

  // One point and Enter: nothing, no error.
  Session one = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(one, "spline 1,1\n\n"));
  EXPECT_FALSE(one.command->active_command);
  EXPECT_EQ(engine_test::model_count(one), 0u);
  EXPECT_TRUE(one.documents[0].undo.undo_list.empty());
}

TEST(SplineCommand, PromptsAndRefusedEntries) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "spline"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Specify first point or [Method/Knots/Object]:");
  ASSERT_TRUE(submit_line(s, "0,0"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Enter next point or [start Tangency/toLerance]:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "hello"));
  EXPECT_TRUE(engine_test::printed(s, "Point or option keyword required."));
  ASSERT_TRUE(submit_line(s, "5,5"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Enter next point or [end Tangency/toLerance/Undo]:");
  ASSERT_TRUE(submit_line(s, "10,0"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Enter next point or [end Tangency/toLerance/Undo/Close]:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_EQ(model_kinds<Spline>(s).size(), 1u);

  // The method question, left with Enter, goes back to the fit points.
  ASSERT_TRUE(run_script(s, "spline m\n"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Enter spline creation method or [Fit/CV] <Fit>:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "xyz"));
  EXPECT_TRUE(engine_test::printed(s, "Invalid option keyword."));
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Specify first point or [Method/Knots/Object]:");
  // CV, then Fit again: the Fit settings are printed anew.
  s.output->lines.clear();
  ASSERT_TRUE(run_script(s, "m cv m fit\n"));
  EXPECT_EQ(s.output->lines, (std::vector<std::string>{"Current settings: Method=CV   Degree=3",
                                                       "Current settings: Method=Fit   Knots=Chord"}));
}

TEST(SplineCommand, KnotsTangentsAndTolerance) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "spline"));
  ASSERT_TRUE(submit_line(s, "k"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Enter knot parameterization or [Chord/Square root/Uniform] <Chord>:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "x"));
  EXPECT_TRUE(engine_test::printed(s, "Invalid option keyword."));
  ASSERT_TRUE(submit_line(s, "SQRT"));
  EXPECT_EQ(splknots(s), 1);
  ASSERT_TRUE(submit_line(s, "0,0"));
  ASSERT_TRUE(submit_line(s, "t"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Specify start tangent:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "0,0"));
  EXPECT_TRUE(engine_test::printed(s, "The tangent point must differ from the fit point."));
  ASSERT_TRUE(submit_line(s, "nowhere"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a point or an angle."));
  ASSERT_TRUE(submit_line(s, "90"));
  ASSERT_TRUE(submit_line(s, "l"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Specify a fit tolerance <0>:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "-1"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a non-negative number."));
  ASSERT_TRUE(submit_line(s, "0"));
  ASSERT_TRUE(run_script(s, "10,0 20,0\n"));
  // The end tangent entered with Enter makes the spline at once.
  ASSERT_TRUE(submit_line(s, "t"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Specify end tangent:");
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  const auto made = model_kinds<Spline>(s);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].fit_opts.knots, KnotParam::SqrtChord);
  ASSERT_TRUE(made[0].fit_opts.start_tangent);
  EXPECT_NEAR(made[0].fit_opts.start_tangent->x, 0.0, 1e-12);
  EXPECT_NEAR(made[0].fit_opts.start_tangent->y, 1.0, 1e-12);
  EXPECT_FALSE(made[0].fit_opts.end_tangent);
  for (Vec2 p : {Vec2{0, 0}, Vec2{10, 0}, Vec2{20, 0}}) EXPECT_LT(miss(made[0], p), 1e-9);

  // The next SPLINE starts from the knots kept in the drawing; 5 is no parameterization.
  auto next = engine_test::script_output(s, "spline\n");
  EXPECT_EQ(next[0], "Current settings: Method=Fit   Knots=Square root");
  EXPECT_EQ(current_spline_knots(s), KnotParam::SqrtChord);
  doc::set_header_int((*active_drawing_mut(s))->header, "SPLKNOTS", 5);
  EXPECT_EQ(current_spline_knots(s), KnotParam::Chord);
}

TEST(SplineCommand, ControlVertices) {
  Session s = engine_test::session_with_drawing();
  const auto out = engine_test::script_output(s, "spline m cv d 2 0,0 5,5 10,0\n\n");
  EXPECT_EQ(out, (std::vector<std::string>{"Current settings: Method=Fit   Knots=Chord",
                                           "Current settings: Method=CV   Degree=3"}));
  auto made = model_kinds<Spline>(s);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].degree, 2u);
  EXPECT_EQ(made[0].knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(made[0].control, (std::vector<Vec2>{{0, 0}, {5, 5}, {10, 0}}));

  Session d = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(d, "spline m cv\n"));
  EXPECT_EQ(command_line_prompt(d), "SPLINE Specify first point or [Method/Degree/Object]:");
  ASSERT_TRUE(submit_line(d, "d"));
  EXPECT_EQ(command_line_prompt(d), "SPLINE Enter degree of spline <3>:");
  for (const char* bad : {"2.5", "0", "11", "x"}) {
    d.output->lines.clear();
    ASSERT_TRUE(submit_line(d, bad)) << bad;
    EXPECT_TRUE(engine_test::printed(d, "Degree must be a whole number from 1 to 10.")) << bad;
  }
  ASSERT_TRUE(submit_line(d, "4"));
  ASSERT_TRUE(run_script(d, "0,0 1,1 2,0 3,1 4,0\n"));
  EXPECT_EQ(command_line_prompt(d), "SPLINE Enter next point or [Close/Undo]:");
  ASSERT_TRUE(run_script(d, "u c\n"));
  made = model_kinds<Spline>(d);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0].closed);
  EXPECT_EQ(made[0].degree, 4u);
  EXPECT_EQ(made[0].control, (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {0, 0}}));

  // Two points with the default degree: a straight segment.
  Session two = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(two, "spline m cv 0,0 3,3\n\n"));
  made = model_kinds<Spline>(two);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].degree, 1u);
}

TEST(SplineCommand, ObjectOptionConvertsTheStraightPolylines) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "pline 0,0 4,0 4,4\n\n"));
  ASSERT_TRUE(execute_action(s, "pline", json::parse(R"({"vertices":[[10,0],{"p":[14,0],"bulge":0.5},[14,4]]})")));
  ASSERT_TRUE(execute_action(s, "pline", json::parse(R"({"vertices":[[20,0],[24,0],[24,4]]})")));
  // The last one on a locked layer.
  const doc::Handle last = [&] {
    doc::Handle h;
    for (const doc::Entity& e : active_drawing(s)->model_space) h = e.handle;
    return h;
  }();
  doc::ensure_layer(**active_drawing_mut(s), "L");
  (*entity_for_editing(s, last))->common.layer = "L";
  doc::find_layer_mut(**active_drawing_mut(s), "L")->locked = true;
  ASSERT_TRUE(submit_line(s, "spline"));
  ASSERT_TRUE(submit_line(s, "o"));
  EXPECT_EQ(command_line_prompt(s), "SPLINE Select spline-fit polylines to convert:");
  s.output->lines.clear();
  ASSERT_TRUE(run_script(s, "all\n\n"));
  EXPECT_TRUE(engine_test::printed(s, "1 object was on a locked layer."));
  EXPECT_TRUE(engine_test::printed(s, "Object not converted: it has arc segments."));
  EXPECT_TRUE(engine_test::printed(s, "1 object(s) converted to splines"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_kinds<Spline>(s).size(), 1u);
  EXPECT_EQ(model_kinds<doc::LwPolyline>(s).size(), 2u);
  EXPECT_EQ(doc::handle_hex(active_drawing(s)->model_space.begin()->handle), "100");
  EXPECT_TRUE(doc::kind_if<Spline>(active_drawing(s)->model_space.begin()->kind));
}

TEST(SplineConversion, WhichPolylinesConvert) {
  const ovik::geom::FitOptions options;
  auto square = doc::make_kind(doc::LwPolyline{{{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}}, true, 0, 0, false});
  auto closed = polyline_to_spline(square, options);
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->closed);
  for (Vec2 p : {Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 4}, Vec2{0, 4}}) EXPECT_LT(miss(*closed, p), 1e-9);

  struct Refused {
    doc::EntityKind kind;
    const char* reason;
  };
  const Refused refused[] = {
      {doc::make_kind(doc::LwPolyline{{{{0, 0}}, {{4, 0}}, {{0, 0}}}, true, 0, 0, false}), "it has too few vertices to close"},
      {doc::make_kind(doc::LwPolyline{{{{0, 0}, 0.5}, {{4, 0}}}, false, 0, 0, false}), "it has arc segments"},
      {doc::make_kind(doc::LwPolyline{{{{0, 0}}, {{1e-13, 0}}}, false, 0, 0, false}), "it has too few or too many vertices"},
      {doc::make_kind(doc::Polyline3d{{{0, 0, 5}, {1, 0, 5}, {1, 1, 5.1}}, false}), "it is not planar"},
      {doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}), "it is not a polyline"},
  };
  for (const Refused& r : refused) {
    auto got = polyline_to_spline(r.kind, options);
    ASSERT_FALSE(got) << r.reason;
    EXPECT_EQ(got.error(), r.reason);
  }
  auto planar = polyline_to_spline(doc::make_kind(doc::Polyline3d{{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}}, false}), options);
  ASSERT_TRUE(planar);
  EXPECT_FALSE(planar->closed);
}

TEST(SplineTool, FitControlAndObjectForms) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(execute_action(s, "pline", json::parse(R"({"vertices":[[0,0],{"p":[1,0],"bulge":0.5},[2,0]]})")));
  const std::string arc_pline = first_handle(s);
  const auto before = s.documents[0].drawing;
  const std::pair<json, std::string> bad[] = {
      {json::parse(R"({"fit":[[0,0],[0,0]]})"), "invalid parameters for `spline`: need 2+ different fit points"},
      {json::parse(R"({"fit":[[0,0],[1e-13,0]]})"), "invalid parameters for `spline`: need 2+ different fit points"},
      {json::parse(R"({"control":[[0,0]]})"), "invalid parameters for `spline`: need 2+ control points"},
      {json::parse(R"({"fit":[[0,0],"x"]})"), "invalid parameters for `spline`: `fit` or `control` points are required"},
      {json::object(), "invalid parameters for `spline`: `fit` or `control` points are required"},
      {json::parse(R"({"object":true})"),
       "invalid parameters for `spline`: no polyline to convert: give `object` a handle or select polylines"},
      {json::parse(R"({"object":false})"), "invalid parameters for `spline`: `object` must be a handle or true"},
      {json::parse(R"({"object":1.5})"), "invalid parameters for `spline`: `object` must be a handle or true"},
      {{{"object", arc_pline}}, "Object 100 not converted: it has arc segments."},
      {{{"object", arc_pline}, {"knots", "foo"}},
       "invalid parameters for `spline`: `knots` must be \"chord\", \"sqrt\" or \"uniform\""},
      {json::parse(R"({"fit":[[0,0],[1,1]],"knots":7})"),
       "invalid parameters for `spline`: `knots` must be \"chord\", \"sqrt\" or \"uniform\""},
      {json::parse(R"({"fit":[[0,0],[1,1]],"tolerance":-1})"),
       "invalid parameters for `spline`: `tolerance` must be zero or positive"},
      {json::parse(R"({"fit":[[0,0],[1,1]],"startTangent":[0,0]})"),
       "invalid parameters for `spline`: `startTangent` must be a non-zero direction [dx, dy]"},
  };
  for (const auto& [args, message] : bad) {
    auto r = execute_action(s, "spline", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().to_string(), message) << args.dump();
    EXPECT_EQ(s.documents[0].drawing, before) << args.dump();
  }

  const std::pair<const char*, std::size_t> degrees[] = {
      {R"({"control":[[0,0],[1,1]],"degree":5})", 1}, {R"({"control":[[0,0],[1,1],[2,0],[3,1]],"degree":0})", 1},
      {R"({"control":[[0,0],[1,1],[2,0],[3,1]],"degree":2.0})", 3},
      {R"({"control":[[0,0],[1,1],[2,0],[3,1]],"degree":-2})", 3},
  };
  for (const auto& [args, degree] : degrees) {
    auto r = execute_action(s, "spline", json::parse(args));
    ASSERT_TRUE(r) << args;
    const auto e = doc::find_entity(*active_drawing(s), *doc::parse_handle_hex((*r)["handle"].get<std::string>()));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(doc::kind_if<Spline>(e->kind)->degree, degree) << args;
  }
  // 25 is taken as 10, then limited by the points.
  std::vector<json> many;
  for (int i = 0; i < 12; ++i) many.push_back({i, i % 2});
  auto high = execute_action(s, "spline", {{"control", many}, {"degree", 25}});
  ASSERT_TRUE(high);
  EXPECT_EQ(model_kinds<Spline>(s).back().degree, 10u);

  auto fitted = execute_action(s, "spline", json::parse(R"({"fit":[[0,0],[5,5],[10,0]],"knots":"uniform","endTangent":[0,-2]})"));
  ASSERT_TRUE(fitted);
  const Spline f = model_kinds<Spline>(s).back();
  EXPECT_EQ(f.fit_opts.knots, KnotParam::Uniform);
  ASSERT_TRUE(f.fit_opts.end_tangent);
  EXPECT_EQ(*f.fit_opts.end_tangent, (Vec2{0, -1}));

  // The object form wins over the fit points, and converts in place.
  ASSERT_TRUE(execute_action(s, "pline", json::parse(R"({"vertices":[[0,10],[4,10],[4,14],[0,14]],"closed":true})")));
  std::string square;
  for (const doc::Entity& e : active_drawing(s)->model_space)
    if (doc::kind_if<doc::LwPolyline>(e.kind)) square = doc::handle_hex(e.handle);
  auto converted = execute_action(s, "spline", {{"object", square}, {"fit", {{0, 0}, {1, 1}}}, {"knots", "uniform"},
                                               {"tolerance", 0.1}, {"startTangent", {1, 0}}});
  ASSERT_TRUE(converted);
  EXPECT_EQ((*converted)["handles"], json::array({square}));
  const auto e = doc::find_entity(*active_drawing(s), *doc::parse_handle_hex(square));
  const Spline* sp = doc::kind_if<Spline>(e->kind);
  ASSERT_NE(sp, nullptr);
  EXPECT_TRUE(sp->closed);
  EXPECT_EQ(sp->fit_opts.knots, KnotParam::Uniform);
  EXPECT_FALSE(sp->fit_opts.start_tangent);  // a closed polyline takes no tangents
}

}  // namespace
