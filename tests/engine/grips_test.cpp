// Grip editing: what dragging each grip does to an object, the grip options, the grip mode
// transforms, the grip actions (one undo step each, locked layers refused) and the GRIP command.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/grips/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace grips_tests {

using namespace ovik::engine;
using nlohmann::json;
using ovik::geom::Vec2;
namespace doc = ovik::doc;

[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

constexpr double kPi = std::numbers::pi;

doc::EntityKind line(Vec2 a, Vec2 b, double z = 0) { return doc::make_kind(doc::Line{{a.x, a.y, z}, {b.x, b.y, z}}); }

doc::LwPolyline polyline(std::vector<doc::BulgeVertex> vs, bool closed) {
  doc::LwPolyline p;
  p.vertices = std::move(vs);
  p.closed = closed;
  return p;
}

template <class T>
T stretched(const doc::EntityKind& k, std::size_t grip, Vec2 to) {
  const auto out = grip_stretch_entity(k, grip, to);
  EXPECT_TRUE(out) << "grip " << grip;
  if (!out) return T{};
  const T* t = doc::kind_if<T>(*out);
  EXPECT_NE(t, nullptr);
  return t ? *t : T{};
}

TEST(GripStretch, LinesCirclesArcsAndPolylines) {
  // A line's end grip moves that end and keeps its z; its middle grip moves the whole line.
  const doc::Line end = stretched<doc::Line>(line({0, 0}, {10, 0}, 3), 2, {12, 5});
  EXPECT_EQ(end.b, (ovik::geom::Vec3{12, 5, 3}));
  EXPECT_EQ(end.a, (ovik::geom::Vec3{0, 0, 3}));
  const doc::Line moved = stretched<doc::Line>(line({0, 0}, {10, 0}), 1, {5, 2});
  EXPECT_EQ(moved.a, (ovik::geom::Vec3{0, 2, 0}));
  EXPECT_EQ(moved.b, (ovik::geom::Vec3{10, 2, 0}));

  // A circle's centre grip moves it; a quadrant grip sets the radius; onto the centre: none.
  const auto circle = doc::make_kind(doc::Circle{{1, 1, 0}, 2});
  const doc::Circle c0 = stretched<doc::Circle>(circle, 0, {4, 5});
  EXPECT_EQ(c0.center, (ovik::geom::Vec3{4, 5, 0}));
  EXPECT_EQ(c0.radius, 2);
  EXPECT_DOUBLE_EQ(stretched<doc::Circle>(circle, 2, {1, 6}).radius, 5);
  EXPECT_FALSE(grip_stretch_entity(circle, 1, {1, 1}));

  // An arc's middle grip re-bends it through the point; onto the chord: none; the centre grip
  // moves it.
  const auto arc = doc::make_kind(doc::Arc{{0, 0, 2}, 5, 0, kPi});
  const doc::Arc bent = stretched<doc::Arc>(arc, 1, {0, 3});
  const double r = (25.0 + 9.0) / 6.0;  // circle through (5,0), (0,3), (-5,0)
  EXPECT_NEAR(bent.radius, r, 1e-9);
  EXPECT_NEAR(bent.center.y, 3 - r, 1e-9);
  EXPECT_EQ(bent.center.z, 0);
  EXPECT_FALSE(grip_stretch_entity(arc, 1, {0, 0}));
  EXPECT_EQ(stretched<doc::Arc>(arc, 3, {1, 1}).center, (ovik::geom::Vec3{1, 1, 2}));

  // A polyline vertex grip moves the vertex; a straight segment's middle grip moves both its
  // vertices; an arc segment's re-bends it through the point.
  const auto pl = doc::make_kind(polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}}, false));
  const doc::LwPolyline v = stretched<doc::LwPolyline>(pl, 2, {11, 1});
  EXPECT_EQ(v.vertices[1].p, (Vec2{11, 1}));
  const doc::LwPolyline m = stretched<doc::LwPolyline>(pl, 1, {5, 2});
  EXPECT_EQ(m.vertices[0].p, (Vec2{0, 2}));
  EXPECT_EQ(m.vertices[1].p, (Vec2{10, 2}));
  const auto bulged = doc::make_kind(polyline({{{0, 0}, 1.0}, {{10, 0}}}, false));  // half circle below
  const doc::LwPolyline rebent = stretched<doc::LwPolyline>(bulged, 1, {5, -2});
  EXPECT_NEAR(rebent.vertices[0].bulge, 0.4, 1e-12);  // sagitta 2 over half-chord 5
  EXPECT_EQ(rebent.vertices[0].p, (Vec2{0, 0}));

  // A closed polyline's last midpoint grip belongs to the closing segment.
  const auto closed = polyline({{{0, 0}}, {{2, 0}}, {{2, 2}}}, true);
  const auto grip = polyline_grip_at(closed.vertices, true, 5);
  ASSERT_TRUE(grip);
  EXPECT_EQ(grip->vertex, 2u);
  EXPECT_TRUE(grip->midpoint);

  // Non-finite targets, missing grips and proxies give none.
  EXPECT_FALSE(grip_stretch_entity(line({0, 0}, {1, 0}), 0, {NAN, 0}));
  EXPECT_FALSE(grip_stretch_entity(line({0, 0}, {1, 0}), 3, {1, 1}));
  EXPECT_FALSE(grip_stretch_entity(doc::make_kind(doc::Unknown{}), 0, {1, 1}));
}

TEST(GripStretch, EllipseAxesSwapWhenTheMajorBecomesTheMinor) {
  const auto e = doc::make_kind(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0.5, 2.0});
  // The major end dragged to half the minor half-length (2): the axes swap.
  const doc::Ellipse out = stretched<doc::Ellipse>(e, 1, {1, 0});
  EXPECT_NEAR(out.major.x, 0, 1e-12);
  EXPECT_NEAR(out.major.y, 2, 1e-12);
  EXPECT_NEAR(out.ratio, 0.5, 1e-12);
  EXPECT_NEAR(out.start, ovik::geom::normalize_angle(0.5 - kPi / 2), 1e-12);
  EXPECT_NEAR(out.end, 2.0 - kPi / 2, 1e-12);
}

TEST(GripOptions, PolylinesLinesAndArcs) {
  const auto two = doc::make_kind(polyline({{{0, 0}}, {{10, 0}}}, false));
  EXPECT_EQ(grip_options(two, 0), (std::vector<GripOption>{GripOption::AddVertex}));
  EXPECT_FALSE(grip_option_entity(two, 0, GripOption::RemoveVertex, std::nullopt, std::nullopt));
  // Add vertex on a midpoint grip inserts after the segment's start and straightens it.
  const auto added = grip_option_entity(two, 1, GripOption::AddVertex, Vec2{5, 3}, std::nullopt);
  ASSERT_TRUE(added);
  const auto& vs = doc::kind_if<doc::LwPolyline>(*added)->vertices;
  ASSERT_EQ(vs.size(), 3u);
  EXPECT_EQ(vs[1].p, (Vec2{5, 3}));

  const auto three = doc::make_kind(polyline({{{0, 0}}, {{10, 0}, 0.5}, {{10, 10}}}, false));
  const auto removed = grip_option_entity(three, 2, GripOption::RemoveVertex, std::nullopt, std::nullopt);
  ASSERT_TRUE(removed);
  EXPECT_EQ(doc::kind_if<doc::LwPolyline>(*removed)->vertices.size(), 2u);
  EXPECT_EQ(doc::kind_if<doc::LwPolyline>(*removed)->vertices[0].bulge, 0);

  // Lengthen a line by a value and an arc by a length; an arc radius.
  const auto longer = grip_option_entity(line({0, 0}, {10, 0}), 2, GripOption::Lengthen, std::nullopt, 5.0);
  ASSERT_TRUE(longer);
  EXPECT_EQ(doc::kind_if<doc::Line>(*longer)->b, (ovik::geom::Vec3{15, 0, 0}));
  const auto arc = doc::make_kind(doc::Arc{{0, 0, 0}, 2, 0, kPi / 2});
  const auto shorter = grip_option_entity(arc, 2, GripOption::Lengthen, std::nullopt, -kPi / 2);
  ASSERT_TRUE(shorter);
  EXPECT_NEAR(doc::kind_if<doc::Arc>(*shorter)->end, kPi / 4, 1e-12);
  EXPECT_FALSE(grip_option_entity(arc, 2, GripOption::Lengthen, std::nullopt, -kPi));  // sweep 0
  const auto wider = grip_option_entity(arc, 1, GripOption::Radius, std::nullopt, 3.0);
  ASSERT_TRUE(wider);
  EXPECT_EQ(doc::kind_if<doc::Arc>(*wider)->radius, 3);
}

TEST(GripModes, TransformsFromTheBasePoint) {
  const Vec2 b{1, 1};
  EXPECT_FALSE(grip_mode_transform(GripMode::Stretch, b, {2, 2}));
  EXPECT_EQ(grip_mode_transform(GripMode::Move, b, {3, 4})->apply({0, 0}), (Vec2{2, 3}));
  const Vec2 r = grip_mode_transform(GripMode::Rotate, b, {1, 5})->apply({2, 1});
  EXPECT_NEAR(r.x, 1, 1e-12);
  EXPECT_NEAR(r.y, 2, 1e-12);
  EXPECT_FALSE(grip_mode_transform(GripMode::Scale, b, b));
  const auto mirror = grip_mode_transform(GripMode::Mirror, b, {3, 3});
  ASSERT_TRUE(mirror);
  const Vec2 m = mirror->apply({2, 0});
  EXPECT_NEAR(m.x, 0, 1e-12);
  EXPECT_NEAR(m.y, 2, 1e-12);
  EXPECT_NEAR(mirror->apply(b).x, 1, 1e-12);
}

// A session with a line (0,0)-(10,0) and a circle at (20,0) of radius 2.
struct GripSession {
  Session s = engine_test::session_with_drawing();
  doc::Handle line_h, circle_h;
  GripSession() {
    line_h = *session_add_entity(s, line({0, 0}, {10, 0}));
    circle_h = *session_add_entity(s, doc::make_kind(doc::Circle{{20, 0, 0}, 2}));
  }
  doc::Entity get(doc::Handle h) { return *entity_by_handle_cloned(s, h); }
  std::size_t undo_steps() { return active_slot(s)->undo.undo_list.size(); }
};

TEST(GripActions, StretchMoveRotateScaleAndMirror) {
  GripSession g;
  const std::size_t undo_before = g.undo_steps();
  const auto r = execute_action(g.s, "grip.stretch",
                                json{{"handle", doc::handle_hex(g.line_h)}, {"index", 2}, {"to", {12, 3}}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["handle"], doc::handle_hex(g.line_h));
  EXPECT_EQ(doc::kind_if<doc::Line>(g.get(g.line_h).kind)->b, (ovik::geom::Vec3{12, 3, 0}));
  EXPECT_EQ(g.undo_steps(), undo_before + 1);

  // The circle's quadrant grip changes its radius; its centre grip moves it.
  ASSERT_TRUE(execute_action(g.s, "grip.move",
                             json{{"handle", doc::handle_hex(g.circle_h)}, {"index", 1}, {"to", {25, 0}}}));
  EXPECT_EQ(doc::kind_if<doc::Circle>(g.get(g.circle_h).kind)->radius, 5);
  ASSERT_TRUE(execute_action(g.s, "grip.move",
                             json{{"handles", {doc::handle_hex(g.circle_h)}}, {"index", 0}, {"to", {30, 0}}, {"mode", "MOVE"}}));
  EXPECT_EQ(doc::kind_if<doc::Circle>(g.get(g.circle_h).kind)->center, (ovik::geom::Vec3{30, 0, 0}));
  EXPECT_EQ(g.undo_steps(), undo_before + 3);

  // Rotate by an angle and by a point give the same; scale refuses a zero factor.
  ASSERT_TRUE(execute_action(g.s, "grip.rotate",
                             json{{"handles", {doc::handle_hex(g.circle_h)}}, {"base", {20, 0}}, {"angle", 90}}));
  const auto c = doc::kind_if<doc::Circle>(g.get(g.circle_h).kind)->center;
  EXPECT_NEAR(c.x, 20, 1e-9);
  EXPECT_NEAR(c.y, 10, 1e-9);
  const auto zero = execute_action(g.s, "grip.scale",
                                   json{{"handles", {doc::handle_hex(g.circle_h)}}, {"base", {0, 0}}, {"factor", 0}});
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().to_string(), "invalid parameters for `grip.scale`: factor must be positive");
  const auto mirror = execute_action(g.s, "grip.mirror",
                                     json{{"handles", {doc::handle_hex(g.circle_h)}}, {"base", {0, 0}}, {"to", {0, 0}}});
  ASSERT_FALSE(mirror);
  EXPECT_EQ(mirror.error().to_string(),
            "invalid parameters for `grip.mirror`: the mirror line needs two distinct points");
  const auto interactive = execute_action(g.s, "grip", json::object());
  ASSERT_FALSE(interactive);
}

TEST(GripActions, CoincidentGripsGoAlongAndLockedLayersAreRefused) {
  GripSession g;
  const doc::Handle second = *session_add_entity(g.s, line({10, 0}, {10, 10}));
  const auto r = execute_action(g.s, "grip.stretch",
                                json{{"handle", doc::handle_hex(g.line_h)},
                                     {"handles", {doc::handle_hex(g.line_h), doc::handle_hex(second)}},
                                     {"index", 2},
                                     {"to", {11, 1}}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["handles"], (json{doc::handle_hex(g.line_h), doc::handle_hex(second)}));
  EXPECT_EQ(doc::kind_if<doc::Line>(g.get(second).kind)->a, (ovik::geom::Vec3{11, 1, 0}));

  // A line on a locked layer: refused, and nothing changes.
  doc::Drawing& d = drawing_make_mut(*active_slot(g.s));
  doc::Layer locked;
  locked.name = "LOCKED";
  locked.locked = true;
  d.layers.push_back(locked);
  doc::EntityCommon common;
  common.layer = "LOCKED";
  const doc::Handle fixed = *insert_entity_into_space(g.s, doc::SpaceRef::model(), common, line({0, 5}, {5, 5}));
  const auto refused =
      execute_action(g.s, "grip.stretch", json{{"handle", doc::handle_hex(fixed)}, {"index", 0}, {"to", {1, 1}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "The object is on a locked layer.");
  EXPECT_EQ(doc::kind_if<doc::Line>(g.get(fixed).kind)->a, (ovik::geom::Vec3{0, 5, 0}));
  const auto multi = execute_action(g.s, "grip.stretch",
                                    json{{"grips", json::array({json::array({doc::handle_hex(fixed), 0})})}, {"delta", {1, 1}}, {"handles", json::array()}});
  ASSERT_FALSE(multi);
  EXPECT_EQ(multi.error().to_string(),
            "invalid parameters for `grip.stretch`: no grip could be stretched (locked, missing, or the result would "
            "be degenerate)");
}

TEST(GripActions, MultiGripStretchAndItsArguments) {
  GripSession g;
  const auto r = execute_action(
      g.s, "grip.stretch",
      json{{"grips", json::array({json::array({doc::handle_hex(g.line_h), 0}), json::array({doc::handle_hex(g.line_h), 2})})},
           {"delta", {0, 4}},
           {"handles", json::array()}});
  ASSERT_TRUE(r) << r.error().to_string();
  const auto l = *doc::kind_if<doc::Line>(g.get(g.line_h).kind);
  EXPECT_EQ(l.a, (ovik::geom::Vec3{0, 4, 0}));
  EXPECT_EQ(l.b, (ovik::geom::Vec3{10, 4, 0}));
  const auto bad = execute_action(g.s, "grip.stretch", json{{"grips", json::array({json::array({"2A", 0}), 5})}, {"delta", {1, 1}}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "invalid parameters for `grip.stretch`: `grips`: 5 is not a [handle, index] pair");
  // With copy only new objects come back and the original stays.
  const auto copied = execute_action(
      g.s, "grip.stretch",
      json{{"grips", json::array({json::array({doc::handle_hex(g.line_h), 2})})},
           {"delta", {0, 1}},
           {"handles", json::array()},
           {"copy", true}});
  ASSERT_TRUE(copied);
  ASSERT_EQ((*copied)["handles"].size(), 1u);
  EXPECT_NE((*copied)["handles"][0], doc::handle_hex(g.line_h));
  EXPECT_EQ(doc::kind_if<doc::Line>(g.get(g.line_h).kind)->b, (ovik::geom::Vec3{10, 4, 0}));
}

TEST(GripActions, PolylineVertexArcMidGripAndOptions) {
  GripSession g;
  const doc::Handle pl = *session_add_entity(g.s, doc::make_kind(polyline({{{0, 20}}, {{10, 20}}, {{10, 30}}}, false)));
  ASSERT_TRUE(execute_action(g.s, "grip.stretch", json{{"handle", doc::handle_hex(pl)}, {"index", 4}, {"to", {12, 32}}}));
  EXPECT_EQ(doc::kind_if<doc::LwPolyline>(g.get(pl).kind)->vertices[2].p, (Vec2{12, 32}));
  const doc::Handle arc = *session_add_entity(g.s, doc::make_kind(doc::Arc{{0, 50, 0}, 5, 0, kPi}));
  ASSERT_TRUE(execute_action(g.s, "grip.stretch", json{{"handle", doc::handle_hex(arc)}, {"index", 1}, {"to", {0, 53}}}));
  EXPECT_NEAR(doc::kind_if<doc::Arc>(g.get(arc).kind)->radius, 34.0 / 6.0, 1e-9);
  const auto opt = execute_action(g.s, "grip.option",
                                  json{{"handle", doc::handle_hex(pl)}, {"index", 2}, {"option", "removeVertex"}});
  ASSERT_TRUE(opt) << opt.error().to_string();
  EXPECT_EQ(doc::kind_if<doc::LwPolyline>(g.get(pl).kind)->vertices.size(), 2u);
  const auto wrong = execute_action(g.s, "grip.option",
                                    json{{"handle", doc::handle_hex(pl)}, {"index", 0}, {"option", "RemoveVertex"}});
  ASSERT_FALSE(wrong);
}

TEST(GripCommand, PickStretchCycleAndCopy) {
  GripSession g;
  set_selection(g.s, {g.line_h});
  const std::size_t undo_before = g.undo_steps();
  ASSERT_TRUE(run_script(g.s, "grip 10,0\n\n12,2\n"));
  EXPECT_EQ(doc::kind_if<doc::Line>(g.get(g.line_h).kind)->b, (ovik::geom::Vec3{12, 2, 0}));
  EXPECT_EQ(g.undo_steps(), undo_before + 1);
  EXPECT_TRUE(engine_test::printed(g.s, "** STRETCH **"));
  // One step back restores the line.
  ASSERT_TRUE(run_script(g.s, "u\n"));
  EXPECT_EQ(doc::kind_if<doc::Line>(g.get(g.line_h).kind)->b, (ovik::geom::Vec3{10, 0, 0}));

  // No grip under the pick; Enter with no hot grip ends.
  ASSERT_TRUE(run_script(g.s, "grip 5,5\n\n"));
  EXPECT_TRUE(engine_test::printed(g.s, "No grip of a selected object there."));

  // Enter cycles to Move; Copy makes copies until Enter.
  set_selection(g.s, {g.circle_h});
  const std::size_t before = draw_test::model_kinds<doc::Circle>(g.s).size();
  ASSERT_TRUE(run_script(g.s, "grip 20,0\n\n\nc 30,0 40,0\n\n"));
  EXPECT_TRUE(engine_test::printed(g.s, "** MOVE **"));
  EXPECT_EQ(draw_test::model_kinds<doc::Circle>(g.s).size(), before + 2);
}

TEST(GripCommand, RotateByReferenceAndUndoACopy) {
  GripSession g;
  set_selection(g.s, {g.line_h});
  // Base at the line's start; reference 30, new angle 90: turned by 60 degrees.
  ASSERT_TRUE(run_script(g.s, "grip 0,0\n\n\n\nr 30 90\n"));
  const auto l = *doc::kind_if<doc::Line>(g.get(g.line_h).kind);
  EXPECT_NEAR(l.b.x, 10 * std::cos(kPi / 3), 1e-9);
  EXPECT_NEAR(l.b.y, 10 * std::sin(kPi / 3), 1e-9);

  // Two copies by Move, then Undo takes the second back; a third Undo has nothing to undo.
  set_selection(g.s, {g.circle_h});
  const std::size_t before = draw_test::model_kinds<doc::Circle>(g.s).size();
  ASSERT_TRUE(run_script(g.s, "grip 20,0\n\n\nc 30,0 40,0 u\n"));
  EXPECT_EQ(draw_test::model_kinds<doc::Circle>(g.s).size(), before + 1);
  ASSERT_TRUE(run_script(g.s, "u u\n\n"));
  EXPECT_TRUE(engine_test::printed(g.s, "Nothing to undo."));
  EXPECT_EQ(draw_test::model_kinds<doc::Circle>(g.s).size(), before);
}

}  // namespace grips_tests
