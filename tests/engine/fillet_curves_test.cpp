// FILLET of ellipses and splines with lines and with each other: tangency of the new arc, what
// becomes of each object, and the refusals.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/session/output.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline.hpp"
#include "geom/spline_nearest.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace fillet_curves_tests {

using namespace ovik::engine;
using namespace modify_test;
using nlohmann::json;
using ovik::geom::Vec2;

constexpr double kPi = std::numbers::pi;

json act(Session& s, const json& args) {
  auto r = execute_action(s, "fillet", args);
  EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().to_string());
  return r ? *r : json();
}

std::string error_of(Session& s, const json& args) {
  auto r = execute_action(s, "fillet", args);
  return r ? std::string("no error") : r.error().to_string();
}

const doc::Entity& entity(const Session& s, doc::Handle h) { return *doc::find_entity(*active_drawing(s), h); }

// The distance from a point to a whole ellipse, by a fine walk around it.
double distance_to_ellipse(const doc::Ellipse& e, Vec2 p) {
  const ovik::geom::EllipticArc arc{e.center.xy(), e.major.xy(), e.ratio, 0, 2 * kPi};
  double best = INFINITY;
  for (int i = 0; i < 200'000; ++i) best = std::min(best, ovik::geom::ellipse_point(arc, 2 * kPi * i / 200'000).distance(p));
  return best;
}

// A line and a whole ellipse: the ellipse stays whole, the line is cut at the tangent point, and
// the arc touches both.
TEST(FilletCurves, LineAndWholeEllipse) {
  Session s = engine_test::session_with_drawing();
  const doc::Ellipse whole{{0, 0, 7}, {4, 0, 0}, 0.5, 0, 2 * kPi};
  const doc::Handle e = add(s, doc::make_kind(whole));
  const doc::Handle l = add_line(s, -10, -3, 10, -3);
  const json r = act(s, {{"h1", hex(l)}, {"p1", {8, -3}}, {"h2", hex(e)}, {"p2", {3, -1.3}}, {"radius", 1}});
  const doc::Handle made = handle_of(r["arc"]);
  EXPECT_EQ(doc::kind_if<doc::Ellipse>(entity(s, e).kind)->end, whole.end);
  const doc::Arc arc = *doc::kind_if<doc::Arc>(entity(s, made).kind);
  EXPECT_NEAR(arc.radius, 1.0, 1e-12);
  const Vec2 c = arc.center.xy();
  EXPECT_NEAR(std::fabs(c.y + 3), 1.0, 1e-9);                 // touches the line
  EXPECT_NEAR(distance_to_ellipse(whole, c), 1.0, 1e-6);      // and the ellipse
  // The line keeps the end it was picked at and stops under the centre.
  const doc::Line cut = *line_of(s, l);
  EXPECT_NEAR(cut.a.x, c.x, 1e-9);
  EXPECT_NEAR(cut.b.x, 10, 1e-12);
  EXPECT_GT(c.x, 0.0);
  // Counter-clockwise, the arc comes round from the ellipse and ends where the line stops.
  const Vec2 start = c + Vec2{std::cos(arc.start), std::sin(arc.start)};
  const Vec2 end = c + Vec2{std::cos(arc.end), std::sin(arc.end)};
  EXPECT_NEAR(end.distance(cut.a.xy()), 0.0, 1e-9);
  EXPECT_NEAR(distance_to_ellipse(whole, start), 0.0, 1e-4);
}

// An elliptical arc whose tangent point lies beyond its end grows to it; its centre keeps its z.
TEST(FilletCurves, EllipticalArcGrowsAndKeepsItsZ) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle e = add(s, doc::make_kind(doc::Ellipse{{0, 0, 2.5}, {4, 0, 0}, 0.5, kPi / 2, kPi}));
  const doc::Handle l = add_line(s, -10, -3, 10, -3);
  // Radius 0 against a line below the ellipse: no crossing.
  EXPECT_EQ(error_of(s, {{"h1", hex(e)}, {"p1", {-3, 1}}, {"h2", hex(l)}, {"p2", {-5, -3}}}),
            "The objects do not intersect.");
  const json r = act(s, {{"h1", hex(e)}, {"p1", {-3, 1}}, {"h2", hex(l)}, {"p2", {-5, -3}}, {"radius", 1}});
  ASSERT_TRUE(r["arc"].is_string());
  const doc::Ellipse grown = *doc::kind_if<doc::Ellipse>(entity(s, e).kind);
  EXPECT_NEAR(grown.start, kPi / 2, 1e-12);
  EXPECT_GT(grown.end, kPi);  // past its old end, towards the line
  EXPECT_LT(grown.end, 1.5 * kPi);
  EXPECT_EQ(grown.center.z, 2.5);
}

// A line and an open spline at radius 0: both meet at the crossing nearest the picks.
TEST(FilletCurves, LineAndSplineMeetAtTheirCrossing) {
  Session s = engine_test::session_with_drawing();
  doc::Spline sp;
  sp.degree = 2;
  sp.knots = {0, 0, 0, 1, 1, 1};
  sp.control = {{-4, 3}, {0, -6}, {4, 3}};
  const doc::Handle h = add(s, doc::make_kind(sp));
  const doc::Handle l = add_line(s, -10, 0, 10, 0);
  const json r = act(s, {{"h1", hex(l)}, {"p1", {8, 0}}, {"h2", hex(h)}, {"p2", {3, 1.5}}});
  EXPECT_TRUE(r["arc"].is_null());
  const doc::Line cut = *line_of(s, l);
  EXPECT_NEAR(cut.b.x, 10, 1e-12);
  EXPECT_NEAR(cut.a.y, 0, 1e-12);
  const doc::Spline part = *doc::kind_if<doc::Spline>(entity(s, h).kind);
  const auto dom = ovik::geom::spline_domain(part);
  const Vec2 start = ovik::geom::spline_point_at(part, dom.lo);
  const Vec2 end = ovik::geom::spline_point_at(part, dom.hi);
  // The part on the pick's side runs from the crossing up to (4, 3).
  EXPECT_NEAR(start.distance(cut.a.xy()), 0.0, 1e-7);
  EXPECT_NEAR(end.distance({4, 3}), 0.0, 1e-9);
}

TEST(FilletCurves, Refusals) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle e = add(s, doc::make_kind(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * kPi}));
  const doc::Handle l = add_line(s, -10, -3, 10, -3);
  doc::Spline bad;
  bad.degree = 0;
  bad.knots = {0, 1};
  bad.control = {{0, 0}};
  const doc::Handle b = add(s, doc::make_kind(bad));
  doc::Spline stub;  // a short straight spline far above a line
  stub.degree = 1;
  stub.knots = {0, 0, 1, 1};
  stub.control = {{0, 100}, {1, 100}};
  const doc::Handle st = add(s, doc::make_kind(stub));
  const auto before = active_slot(s)->drawing;
  EXPECT_EQ(error_of(s, {{"h1", hex(l)}, {"h2", hex(e)}, {"radius", -1}}), "The fillet radius must be zero or more.");
  EXPECT_EQ(error_of(s, {{"h1", hex(e)}, {"h2", hex(e)}, {"radius", 1}}), "Cannot fillet an object to itself.");
  EXPECT_EQ(error_of(s, {{"h1", hex(l)}, {"h2", hex(b)}, {"radius", 1}}),
            "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline "
            "option).");
  EXPECT_EQ(error_of(s, {{"h1", hex(l)}, {"p1", {0, -3}}, {"h2", hex(st)}, {"p2", {0.5, 100}}, {"radius", 1}}),
            "No fillet of that radius fits these objects.");
  EXPECT_EQ(active_slot(s)->drawing, before);
}

// Typed at the command line: the arc between a line and an ellipse.
TEST(FilletCurves, TypedFilletOfALineAndAnEllipse) {
  Session s = engine_test::session_with_drawing();
  add(s, doc::make_kind(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * kPi}));
  add_line(s, -10, -3, 10, -3);
  ASSERT_TRUE(run_script(s, "fillet r 1 8,-3 0,-2"));
  std::size_t arcs = 0;
  for (const doc::Entity& x : active_drawing(s)->model_space) arcs += doc::kind_if<doc::Arc>(x.kind) != nullptr;
  EXPECT_EQ(arcs, 1u);
  EXPECT_EQ(undo_steps(s), 1u);
}

}  // namespace fillet_curves_tests
