// Revision clouds: the arcs laid along an outline, the outlines of closed objects, the REVCLOUD
// command's settings, modes and object replacement, and the tools.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/revcloud.hpp"
#include "engine/cmd/draw/revcloud_geometry.hpp"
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
using ovik::geom::BulgeVertex;
using ovik::geom::Vec2;
namespace doc = ovik::doc;

const std::vector<Vec2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

bool has_point(const std::vector<BulgeVertex>& v, Vec2 p) {
  for (const BulgeVertex& x : v)
    if (x.p.distance(p) < 1e-9) return true;
  return false;
}

// Moves the first object of model space to a new layer of that name.
void on_layer(Session& s, const std::string& layer) {
  doc::ensure_layer(**active_drawing_mut(s), layer);
  (*entity_for_editing(s, active_drawing(s)->model_space.begin()->handle))->common.layer = layer;
}

const doc::Entity& only_entity(const Session& s) {
  const doc::Drawing* d = active_drawing(s);
  EXPECT_EQ(d->model_space.size(), 1u);
  return *d->model_space.begin();
}

TEST(RevcloudGeometry, SpacingDirectionAndLimits) {
  // Per edge: every corner kept, each side cut into equal chords, arcs outside.
  auto per_edge = revcloud_arcs(kSquare, 2.5, true, false);
  ASSERT_TRUE(per_edge);
  ASSERT_EQ(per_edge->size(), 16u);
  for (Vec2 corner : kSquare) EXPECT_TRUE(has_point(*per_edge, corner));
  for (const BulgeVertex& v : *per_edge) {
    EXPECT_EQ(v.bulge, 0.5);
    EXPECT_EQ(v.start_width, 0.0);
    EXPECT_EQ(v.end_width, 0.0);
  }
  EXPECT_EQ((*per_edge)[1].p, (Vec2{2.5, 0}));
  auto reversed = revcloud_arcs(kSquare, 2.5, true, true);
  ASSERT_TRUE(reversed);
  EXPECT_EQ((*reversed)[0].bulge, -0.5);

  // Given clockwise: the same cloud, starting at the last corner given; a closing repeat of the
  // first point is ignored.
  const std::vector<Vec2> clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  auto turned = revcloud_arcs(clockwise, 2.5, true, false);
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->size(), 16u);
  EXPECT_EQ(turned->front().p, (Vec2{10, 0}));
  EXPECT_EQ((*turned)[1].p, (Vec2{10, 2.5}));

  // Uniform: equal chords along the loop from its start; never fewer than three.
  auto uniform = revcloud_arcs(kSquare, 2.5, false, false);
  ASSERT_TRUE(uniform);
  EXPECT_EQ(uniform->size(), 16u);
  EXPECT_EQ(revcloud_arcs(kSquare, 30.0, false, false)->size(), 3u);
  // A tiny arc length is raised to the perimeter over 20000.
  EXPECT_EQ(revcloud_arcs(kSquare, 0.001, false, false)->size(), kMaxCloudArcs);
  EXPECT_EQ(revcloud_arcs(kSquare, 0.001, true, false)->size(), kMaxCloudArcs);

  const std::vector<std::vector<Vec2>> no_area = {
      {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {4, 0}}, {{0, 0}, {1e-10, 0}, {0, 1e-10}}, {}, {{0, 0}, {4, 0}, {0, 0}}};
  for (const auto& outline : no_area) EXPECT_FALSE(revcloud_arcs(outline, 1.0, true, false)) << outline.size();
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) EXPECT_FALSE(revcloud_arcs(kSquare, bad, true, false)) << bad;
  // Points that are not finite are left out.
  const std::vector<Vec2> with_nan = {{0, 0}, {std::nan(""), 1}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(revcloud_arcs(with_nan, 2.5, true, false)->size(), 16u);
}

TEST(RevcloudGeometry, ObjectOutlinesAndTheExtendedData) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "circle 0,0 5\nline 0,0 1,1\n\n"));
  const auto& space = active_drawing(s)->model_space;
  const doc::Handle circle = space.begin()->handle;
  const doc::Handle line = std::next(space.begin())->handle;
  auto outline = revcloud_boundary_of(s, circle);
  ASSERT_TRUE(outline);
  ASSERT_EQ(outline->size(), 72u);
  EXPECT_NEAR(outline->front().distance(outline->back()), 0.0, 1e-9);
  auto refused = revcloud_boundary_of(s, line);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "Select a closed polyline, circle, ellipse or closed spline.");

  for (const auto& [length, text] : std::vector<std::pair<double, std::string>>{
           {0.5, "0.5"}, {15.0, "15"}, {1e-7, "0.0000001"}, {2.0 / 3.0, "0.6666666666666666"}}) {
    EXPECT_EQ(revcloud_length_text(length), text);
  }
}

TEST(RevcloudCommand, RectangleWithTheDrawingsArcLength) {
  Session s = engine_test::session_with_drawing();
  const auto out = engine_test::script_output(s, "revcloud 0,0 4,2\n");
  EXPECT_EQ(out, (std::vector<std::string>{
                     "Minimum arc length: 0.5000   Maximum arc length: 0.5000   Style: Normal   Type: Rectangular",
                     "Revision cloud finished."}));
  const doc::Entity& e = only_entity(s);
  const auto* pl = doc::kind_if<doc::LwPolyline>(e.kind);
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->closed);
  ASSERT_EQ(pl->vertices.size(), 24u);
  EXPECT_EQ(pl->vertices.front().p, (Vec2{0, 0}));
  for (const BulgeVertex& v : pl->vertices) EXPECT_EQ(v.bulge, 0.5);
  EXPECT_EQ(e.common.xdata(), (std::vector<doc::DxfGroup>{{1001, "RevcloudProps"}, {1070, "0"}, {1040, "0.5"}}));
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);

  Session metric = new_session();
  start_new_drawing(metric, true);
  const auto started = engine_test::script_output(metric, "revcloud\n");
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started[0], "Minimum arc length: 15.0000   Maximum arc length: 15.0000   Style: Normal   Type: Rectangular");

  // Corners on one line enclose nothing: the points stay and Undo takes them back.
  Session flat = engine_test::session_with_drawing();
  const auto refused = engine_test::script_output(flat, "revcloud 0,0 4,0\n");
  EXPECT_EQ(refused.back(), "The revision cloud needs at least three points enclosing an area.");
  ASSERT_TRUE(flat.command->active_command);
  EXPECT_EQ(engine_test::model_count(flat), 0u);
}

TEST(RevcloudCommand, ArcLengthsStyleAndModes) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "revcloud"));
  EXPECT_EQ(command_line_prompt(s),
            "REVCLOUD Specify first corner point or [Arc length/Object/Rectangular/Polygonal/Freehand/Style] "
            "<Object>:");
  ASSERT_TRUE(submit_line(s, "a"));
  EXPECT_EQ(command_line_prompt(s), "REVCLOUD Specify minimum length of arc <0.5000>:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "-1"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a positive value."));
  ASSERT_TRUE(submit_line(s, "2"));
  EXPECT_EQ(command_line_prompt(s), "REVCLOUD Specify maximum length of arc <2.0000>:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "1"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a value not less than the minimum arc length."));
  ASSERT_TRUE(submit_line(s, "3"));
  const auto& header = active_drawing(s)->header;
  EXPECT_EQ(doc::header_real(header, "REVCLOUDARCLEN", 0), 2.0);
  EXPECT_EQ(doc::header_real(header, "OVIK_REVCLOUDMAXARCLEN", 0), 3.0);
  ASSERT_TRUE(submit_line(s, "s"));
  EXPECT_EQ(command_line_prompt(s), "REVCLOUD Select arc style or [Normal/Calligraphy] <Normal>:");
  ASSERT_TRUE(submit_line(s, "c"));
  ASSERT_TRUE(submit_line(s, "p"));
  ASSERT_TRUE(run_script(s, "0,0 10,0 10,4\n\n"));
  EXPECT_FALSE(s.command->active_command);
  const auto clouds = model_kinds<doc::LwPolyline>(s);
  ASSERT_EQ(clouds.size(), 1u);
  for (const BulgeVertex& v : clouds[0].vertices) {
    EXPECT_EQ(v.start_width, 0.0);
    EXPECT_NEAR(v.end_width, 0.3, 1e-12);
  }
  EXPECT_EQ(only_entity(s).common.xdata().back(), (doc::DxfGroup{1040, "2"}));

  // A later REVCLOUD starts from the stored lengths; the older name of the maximum is read when
  // the new one is absent.
  Session old = engine_test::session_with_drawing();
  doc::set_header_real((*active_drawing_mut(old))->header, "REVCLOUDARCLEN", 1.0);
  doc::set_header_text((*active_drawing_mut(old))->header, "TESSARON_REVCLOUDMAXARCLEN", " 4 ");
  const auto started = engine_test::script_output(old, "revcloud\n");
  EXPECT_EQ(started[0], "Minimum arc length: 1.0000   Maximum arc length: 4.0000   Style: Normal   Type: Rectangular");
}

TEST(RevcloudCommand, AnObjectIsReplacedByItsCloud) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(s, "circle 0,0 5\n"));
  on_layer(s, "A");
  ASSERT_TRUE(submit_line(s, "revcloud"));
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_EQ(command_line_prompt(s), "REVCLOUD Select object:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "20,20"));
  EXPECT_TRUE(engine_test::printed(s, "*Invalid selection*"));
  ASSERT_TRUE(submit_line(s, "5,0"));
  EXPECT_EQ(command_line_prompt(s), "REVCLOUD Reverse direction or [Yes/No] <No>:");
  ASSERT_TRUE(submit_line(s, "y"));
  EXPECT_FALSE(s.command->active_command);
  const doc::Entity& cloud = only_entity(s);
  EXPECT_EQ(cloud.common.layer, "A");
  const auto* pl = doc::kind_if<doc::LwPolyline>(cloud.kind);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->vertices.front().bulge, -0.5);
  EXPECT_EQ(s.documents[0].undo.undo_list.back().label, "Rectangular");

  // An object on a locked layer is not replaced.
  Session locked = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(locked, "circle 0,0 5\n"));
  on_layer(locked, "L");
  doc::find_layer_mut(**active_drawing_mut(locked), "L")->locked = true;
  const std::string h = doc::handle_hex(active_drawing(locked)->model_space.begin()->handle);
  auto r = execute_action(locked, "revcloud", {{"handle", h}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "The object is on a locked layer.");
  EXPECT_EQ(engine_test::model_count(locked), 1u);
}

TEST(RevcloudTool, OutlinesAndTheirMessages) {
  Session s = engine_test::session_with_drawing();
  const auto before = s.documents[0].drawing;
  struct Bad {
    json args;
    std::string message;
  };
  std::vector<json> many;
  for (int i = 0; i < 20001; ++i) many.push_back({std::cos(i * 1e-4), std::sin(i * 1e-4)});
  const Bad bad[] = {
      {{{"p1", {0, 0}}}, "invalid parameters for `revcloud`: give {p1, p2}, {points}, {freehand} or {handle}"},
      {json::object(), "invalid parameters for `revcloud`: give {p1, p2}, {points}, {freehand} or {handle}"},
      {{{"p1", {0, 0}}, {"p2", {4, 0}}}, "invalid parameters for `revcloud`: the boundary needs an area"},
      {{{"points", many}}, "invalid parameters for `revcloud`: too many points"},
      {{{"handle", "FFF"}}, "no such object"},
  };
  for (const Bad& b : bad) {
    auto r = execute_action(s, "revcloud", b.args);
    ASSERT_FALSE(r) << b.args.dump().substr(0, 80);
    EXPECT_EQ(r.error().to_string(), b.message);
    EXPECT_EQ(s.documents[0].drawing, before);
  }

  // "points" is the polygon form whatever the id: corners kept.
  auto poly = execute_action(s, "revcloud.freehand", {{"points", {{0, 0}, {10, 0}, {10, 10}}}, {"arcLength", 2.5}});
  ASSERT_TRUE(poly);
  auto clouds = model_kinds<doc::LwPolyline>(s);
  ASSERT_EQ(clouds.size(), 1u);
  EXPECT_TRUE(has_point(clouds[0].vertices, {10, 0}));
  // A zero or negative arc length takes the drawing's.
  auto drawn = execute_action(s, "revcloud", {{"p1", {0, 0}}, {"p2", {4, 2}}, {"arcLength", 0}, {"style", "CALLIGRAPHY"}});
  ASSERT_TRUE(drawn);
  clouds = model_kinds<doc::LwPolyline>(s);
  ASSERT_EQ(clouds.size(), 2u);
  EXPECT_EQ(clouds[1].vertices.size(), 24u);
  EXPECT_EQ(clouds[1].vertices[0].end_width, 0.15 * 0.5);
  auto freehand = execute_action(s, "revcloud", {{"freehand", {{0, 0}, {4, 0}, {4, 4}}}, {"reverse", true}});
  ASSERT_TRUE(freehand);
  clouds = model_kinds<doc::LwPolyline>(s);
  EXPECT_EQ(clouds[2].vertices[0].bulge, -0.5);

  ASSERT_TRUE(run_script(s, "circle 50,50 2\n"));
  doc::Handle circle;
  for (const doc::Entity& e : active_drawing(s)->model_space)
    if (doc::kind_if<doc::Circle>(e.kind)) circle = e.handle;
  auto replaced = execute_action(s, "revcloud", {{"handle", circle.value}});
  ASSERT_TRUE(replaced);
  EXPECT_EQ(doc::find_entity(*active_drawing(s), circle), nullptr);
}

}  // namespace
