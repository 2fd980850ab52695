// The extend geometry on its own: which end moves, which boundary stops it, and the kinds that
// cannot be extended.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/modify/extend_geometry.hpp"

namespace extend_geometry_test {

using namespace ovik;
using geom::BulgeVertex;
using geom::LineSegment;
using geom::PolylineSegment;
using geom::Vec2;

constexpr double kPi = 3.141592653589793;

PolylineSegment seg(Vec2 a, Vec2 b) { return LineSegment{a, b}; }
PolylineSegment vertical(double x) { return seg({x, -20}, {x, 20}); }
PolylineSegment horizontal(double y) { return seg({-20, y}, {20, y}); }

std::string error_text(const engine::CommandResult<doc::EntityKind>& r) { return r ? "" : r.error().to_string(); }

TEST(ExtendGeometry, Lines) {
  struct Row {
    const char* what;
    std::vector<PolylineSegment> boundary;
    Vec2 pick;
    Vec2 a, b;  // expected ends; unused on failure
    bool fails = false;
  };
  const Row rows[] = {
      {"the end nearer the pick moves", {vertical(10)}, {3.5, 0}, {0, 0}, {10, 0}},
      {"a pick at the middle moves the start", {vertical(10), vertical(-5)}, {2, 0}, {-5, 0}, {4, 0}},
      {"the nearer of two boundaries, whatever their order", {vertical(10), vertical(8)}, {3.5, 0}, {0, 0}, {8, 0}},
      {"a boundary behind the moving end is never used", {vertical(-1)}, {3.5, 0}, {}, {}, true},
      {"a boundary exactly at the moving end is not ahead", {vertical(4)}, {3.5, 0}, {}, {}, true},
      {"a boundary beyond the reach is not found", {vertical(2e8)}, {3.5, 0}, {}, {}, true},
      {"no boundary", {}, {3.5, 0}, {}, {}, true},
  };
  const doc::EntityKind line = doc::make_kind(doc::Line{{0, 0, 0}, {4, 0, 0}});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto got = engine::extend_geometry(line, r.pick, r.boundary);
    if (r.fails) {
      EXPECT_EQ(error_text(got), "Object does not intersect an edge.");
      continue;
    }
    ASSERT_TRUE(got) << error_text(got);
    const auto* l = doc::kind_if<doc::Line>(*got);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->a.x, r.a.x, 1e-9);
    EXPECT_NEAR(l->a.y, r.a.y, 1e-9);
    EXPECT_NEAR(l->b.x, r.b.x, 1e-9);
    EXPECT_NEAR(l->b.y, r.b.y, 1e-9);
  }
  // A line shorter than 1e-9 has no direction.
  const doc::EntityKind dot = doc::make_kind(doc::Line{{0, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(error_text(engine::extend_geometry(dot, {1, 0}, std::vector{vertical(5)})), "Object does not intersect an edge.");
}

TEST(ExtendGeometry, ALineKeepsItsSlopeInZ) {
  const doc::EntityKind line = doc::make_kind(doc::Line{{0, 0, 2}, {4, 0, 6}});
  const auto got = engine::extend_geometry(line, {3.5, 0}, std::vector{vertical(10)});
  ASSERT_TRUE(got) << error_text(got);
  const auto* l = doc::kind_if<doc::Line>(*got);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->a, (geom::Vec3{0, 0, 2}));
  EXPECT_NEAR(l->b.x, 10, 1e-12);
  EXPECT_NEAR(l->b.z, 12, 1e-12);
  // A flat 3D line stays at its height.
  const auto flat = engine::extend_geometry(doc::make_kind(doc::Line{{0, 0, 5}, {4, 0, 5}}), {3.5, 0},
                                            std::vector{vertical(10)});
  ASSERT_TRUE(flat);
  EXPECT_EQ(doc::kind_if<doc::Line>(*flat)->b.z, 5.0);
}

TEST(ExtendGeometry, Arcs) {
  // The first quarter of a circle of radius 5 centred at the origin, 3 units up.
  const doc::EntityKind quarter = doc::make_kind(doc::Arc{{0, 0, 3}, 5.0, 0.0, kPi / 2});
  // y = -1 meets the circle at −asin(0.2) and π + asin(0.2); the start moves clockwise to the first.
  const auto start = engine::extend_geometry(quarter, {5, 0.5}, std::vector{horizontal(-1)});
  ASSERT_TRUE(start) << error_text(start);
  const auto* a = doc::kind_if<doc::Arc>(*start);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->start, 2 * kPi - std::asin(0.2), 1e-9);
  EXPECT_NEAR(a->end, kPi / 2, 1e-12);
  EXPECT_EQ(a->center.z, 3.0);
  // Picked near the top, the end moves counter-clockwise to π + asin(0.2).
  const auto end = engine::extend_geometry(quarter, {0.5, 5}, std::vector{horizontal(-1)});
  ASSERT_TRUE(end);
  EXPECT_NEAR(doc::kind_if<doc::Arc>(*end)->end, kPi + std::asin(0.2), 1e-9);
  // A boundary crossing the arc itself gives nothing to grow to.
  EXPECT_EQ(error_text(engine::extend_geometry(quarter, {5, 0.5}, std::vector{seg({0, 0}, {10, 10})})),
            "Object does not intersect an edge.");
}

TEST(ExtendGeometry, Polylines) {
  const auto vx = [](double x, double y, double b = 0.0) { return BulgeVertex{{x, y}, b, 0.5, 0.5}; };
  doc::LwPolyline p;
  p.vertices = {vx(0, 0), vx(4, 0), vx(4, 4)};
  p.elevation = 2.0;
  p.const_width = 0.25;
  {
    // Picked past the middle of the parameter range: the last vertex moves up to y = 10.
    const auto got = engine::extend_geometry(doc::make_kind(p), {4, 3}, std::vector{horizontal(10), vertical(-3)});
    ASSERT_TRUE(got) << error_text(got);
    const auto* q = doc::kind_if<doc::LwPolyline>(*got);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->vertices[2].p, (Vec2{4, 10}));
    EXPECT_EQ(q->vertices[0].p, (Vec2{0, 0}));
    EXPECT_EQ(q->elevation, 2.0);
    EXPECT_EQ(q->const_width, 0.25);
    EXPECT_EQ(q->vertices[2].start_width, 0.5);
  }
  {
    // Before the middle: the first vertex moves left to x = -3.
    const auto got = engine::extend_geometry(doc::make_kind(p), {1, 0}, std::vector{horizontal(10), vertical(-3)});
    ASSERT_TRUE(got);
    EXPECT_NEAR(doc::kind_if<doc::LwPolyline>(*got)->vertices[0].p.x, -3.0, 1e-12);
    EXPECT_NEAR(doc::kind_if<doc::LwPolyline>(*got)->vertices[0].p.y, 0.0, 1e-12);
  }
  // An arc at the start: a quarter turn (bulge tan(π/8)) counter-clockwise from (0,-5) to (5,0)
  // about the origin. Grown backwards round its circle to the boundary at (-5,0) it becomes a
  // half turn (bulge 1) that still runs counter-clockwise from the first vertex.
  doc::LwPolyline bent;
  bent.vertices = {vx(0, -5, std::tan(kPi / 8)), vx(5, 0), vx(10, 0)};
  {
    const auto got = engine::extend_geometry(doc::make_kind(bent), {0.5, -4}, std::vector{seg({-10, 0}, {-3, 0})});
    ASSERT_TRUE(got) << error_text(got);
    const auto* q = doc::kind_if<doc::LwPolyline>(*got);
    ASSERT_NE(q, nullptr);
    EXPECT_NEAR(q->vertices[0].p.x, -5, 1e-9);
    EXPECT_NEAR(q->vertices[0].p.y, 0, 1e-9);
    EXPECT_NEAR(q->vertices[0].bulge, 1.0, 1e-9);
  }
  doc::LwPolyline closed = p;
  closed.closed = true;
  EXPECT_EQ(error_text(engine::extend_geometry(doc::make_kind(closed), {4, 3}, std::vector{horizontal(10)})),
            "Cannot extend that object.");
  doc::LwPolyline single;
  single.vertices = {vx(0, 0)};
  EXPECT_EQ(error_text(engine::extend_geometry(doc::make_kind(single), {0, 0}, std::vector{horizontal(10)})),
            "Cannot extend that object.");
}

TEST(ExtendGeometry, EllipsesAndOtherKinds) {
  // The upper half of an ellipse 10 by 5; y = -1 meets it below, at parameters past π.
  const doc::EntityKind upper = doc::make_kind(doc::Ellipse{{0, 0, 4}, {10, 0, 0}, 0.5, 0.0, kPi});
  const auto got = engine::extend_geometry(upper, {-9, 1}, std::vector{horizontal(-1)});
  ASSERT_TRUE(got) << error_text(got);
  const auto* e = doc::kind_if<doc::Ellipse>(*got);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->start, 0.0);
  EXPECT_NEAR(e->end, kPi + std::asin(0.2), 1e-7);  // sin t = -1/5
  EXPECT_EQ(e->center.z, 4.0);

  const doc::EntityKind whole = doc::make_kind(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0.0, 2 * kPi});
  EXPECT_EQ(error_text(engine::extend_geometry(whole, {10, 0}, std::vector{horizontal(-1)})),
            "Cannot extend a closed ellipse.");
  for (const doc::EntityKind& k : {doc::make_kind(doc::Circle{{0, 0, 0}, 5}), doc::make_kind(doc::Ray{{0, 0, 0}, {1, 0, 0}}),
                                   doc::make_kind(doc::Point{{0, 0, 0}, 0.0})})
    EXPECT_EQ(error_text(engine::extend_geometry(k, {1, 0}, std::vector{vertical(10)})), "Cannot extend that object.");
}

}  // namespace extend_geometry_test
