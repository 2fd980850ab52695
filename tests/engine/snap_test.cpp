// Object snap: every mode on the kinds it applies to, checked against points computed here by
// other means; ranking, aperture and the refusal of non-finite geometry; the bounded work of
// nested blocks; deferred picks and the lines they give.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "engine/input/osnap_words.hpp"
#include "engine/snap/snap.hpp"
#include "engine/snap/tracking.hpp"
#include "select_test_util.hpp"

namespace snap_tests {

using namespace ovik::engine;
using ovik::doc::Drawing;
using ovik::doc::SpaceRef;
using ovik::geom::Vec2;
using select_test::add_to;
using select_test::circle_kind;
using select_test::line_kind;
namespace doc = ovik::doc;

constexpr double kPi = std::numbers::pi;

struct SnapCase {
  const char* what;
  doc::EntityKind kind;
  std::uint32_t modes;
  Vec2 cursor;
  std::optional<Vec2> base;
  std::optional<Vec2> want;  // none: no hit
  double aperture = 0.2;
};

doc::EntityKind arc_kind(Vec2 c, double r, double a0, double a1) {
  return doc::make_kind(doc::Arc{{c.x, c.y, 0}, r, a0, a1});
}
doc::EntityKind ellipse_kind(Vec2 c, Vec2 major, double ratio, double t0, double t1) {
  return doc::make_kind(doc::Ellipse{{c.x, c.y, 0}, {major.x, major.y, 0}, ratio, t0, t1});
}
// A clamped cubic spline through control points (0,0), (1,2), (3,2), (4,0).
doc::EntityKind spline_kind() {
  ovik::geom::Spline s;
  s.degree = 3;
  s.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  return doc::make_kind(std::move(s));
}
// The Bézier above at t.
Vec2 bezier_at(double t) {
  const double u = 1 - t;
  const Vec2 p0{0, 0}, p1{1, 2}, p2{3, 2}, p3{4, 0};
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

std::optional<SnapHit> snap_one(const SnapCase& c) {
  Drawing d = doc::new_drawing();
  add_to(d, c.kind);
  return object_snap(d, SpaceRef::model(), c.cursor, c.aperture, c.modes, c.base, false);
}

void expect_case(const SnapCase& c) {
  SCOPED_TRACE(c.what);
  const auto hit = snap_one(c);
  if (!c.want) {
    EXPECT_FALSE(hit) << (hit ? hit->label : "");
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, c.want->x, 1e-6);
  EXPECT_NEAR(hit->point.y, c.want->y, 1e-6);
  EXPECT_EQ(hit->mode & c.modes, hit->mode);
}

TEST(ObjectSnap, EveryModeOnTheKindsItAppliesTo) {
  const double r2 = std::sqrt(0.5);
  const double sqrt3 = std::sqrt(3.0);
  // The tangent points of the circle of radius 5 about the origin from (10, 0).
  const Vec2 tangent_up{2.5, 5 * sqrt3 / 2};
  doc::LwPolyline bulged;
  bulged.vertices = {{{0, 0}, 1.0}, {{10, 0}, 0.0}};  // a half circle below the chord, radius 5
  doc::LwPolyline square;
  square.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}};
  square.closed = true;
  doc::Text text;
  text.insert = {2.7, 1, 0};
  text.alignPt = ovik::geom::Vec3{3, 1, 0};
  text.halign = doc::HAlign::Center;
  text.height = 1;
  text.value = "A";
  doc::Text left_text = text;
  left_text.halign = doc::HAlign::Left;

  const SnapCase cases[] = {
      {"line end", line_kind({0, 0}, {10, 0}), kSnapEndpoint, {9.9, 0.05}, {}, Vec2{10, 0}},
      {"line mid", line_kind({0, 0}, {10, 0}), kSnapMidpoint, {5.1, 0.1}, {}, Vec2{5, 0}},
      {"line nearest", line_kind({0, 0}, {10, 0}), kSnapNearest, {3, 0.1}, {}, Vec2{3, 0}},
      {"line perpendicular", line_kind({0, 0}, {10, 0}), kSnapPerpendicular, {5.05, 0.02}, Vec2{5, 5}, Vec2{5, 0}},
      {"line perpendicular on the extension", line_kind({0, 0}, {10, 0}), kSnapPerpendicular, {10.1, 0.1},
       Vec2{10.1, 5}, Vec2{10.1, 0}},
      {"line far from the cursor", line_kind({0, 0}, {10, 0}), kSnapEndpoint, {5, 3}, {}, std::nullopt},
      {"circle centre picked on the edge", circle_kind({3, 4}, 5), kSnapCenter, {8.05, 4}, {}, Vec2{3, 4}},
      {"circle quadrant nearest the pick", circle_kind({3, 4}, 5), kSnapQuadrant, {3.1, 8.95}, {}, Vec2{3, 9}},
      {"circle tangent from outside", circle_kind({0, 0}, 5), kSnapTangent, {2.5, 4.4}, Vec2{10, 0}, tangent_up},
      {"circle tangent from inside", circle_kind({0, 0}, 5), kSnapTangent, {2.5, 4.4}, Vec2{1, 0}, std::nullopt},
      {"circle perpendicular", circle_kind({0, 0}, 5), kSnapPerpendicular, {4.95, 0.1}, Vec2{10, 0}, Vec2{5, 0}},
      {"circle nearest", circle_kind({0, 0}, 5), kSnapNearest, {0.1, 5.1}, {}, Vec2{5 * 0.1 / std::hypot(0.1, 5.1), 5 * 5.1 / std::hypot(0.1, 5.1)}},
      {"arc ends", arc_kind({0, 0}, 5, 0, kPi / 2), kSnapEndpoint, {0.1, 4.95}, {}, Vec2{0, 5}},
      {"arc middle", arc_kind({0, 0}, 5, 0, kPi / 2), kSnapMidpoint, {3.5, 3.5}, {}, Vec2{5 * r2, 5 * r2}},
      {"arc centre", arc_kind({0, 0}, 5, 0, kPi / 2), kSnapCenter, {0.1, 0.1}, {}, Vec2{0, 0}},
      {"arc quadrant off its sweep", arc_kind({0, 0}, 5, 0, kPi / 2), kSnapQuadrant, {-5, 0.1}, {}, std::nullopt},
      {"arc tangent", arc_kind({0, 0}, 5, 0, kPi / 2), kSnapTangent, {2.5, 4.4}, Vec2{10, 0}, tangent_up},
      {"ellipse centre", ellipse_kind({1, 1}, {4, 0}, 0.5, 0, 2 * kPi), kSnapCenter, {1.1, 1.1}, {}, Vec2{1, 1}},
      {"ellipse quadrant", ellipse_kind({1, 1}, {4, 0}, 0.5, 0, 2 * kPi), kSnapQuadrant, {1.1, 3.05}, {}, Vec2{1, 3}},
      {"elliptical arc end", ellipse_kind({0, 0}, {4, 0}, 0.5, 0, kPi), kSnapEndpoint, {-3.95, 0.05}, {}, Vec2{-4, 0}},
      {"elliptical arc middle", ellipse_kind({0, 0}, {4, 0}, 0.5, 0, kPi), kSnapMidpoint, {0.05, 2.05}, {}, Vec2{0, 2}},
      {"full ellipse has no end", ellipse_kind({0, 0}, {4, 0}, 0.5, 0, 2 * kPi), kSnapEndpoint, {4, 0.05}, {}, std::nullopt},
      {"ellipse perpendicular", ellipse_kind({0, 0}, {4, 0}, 0.5, 0, 2 * kPi), kSnapPerpendicular, {0.05, 1.95},
       Vec2{0, 5}, Vec2{0, 2}},
      {"ellipse tangent", ellipse_kind({0, 0}, {4, 0}, 0.5, 0, 2 * kPi), kSnapTangent, {4, 0.1}, Vec2{4, 5}, Vec2{4, 0}},
      {"ellipse nearest", ellipse_kind({0, 0}, {4, 0}, 0.5, 0, 2 * kPi), kSnapNearest, {0, 2.1}, {}, Vec2{0, 2}},
      {"spline ends", spline_kind(), kSnapEndpoint, {3.95, 0.05}, {}, Vec2{4, 0}},
      {"spline middle", spline_kind(), kSnapMidpoint, {2, 1.45}, {}, bezier_at(0.5)},
      {"spline perpendicular", spline_kind(), kSnapPerpendicular, {2, 1.45}, Vec2{2, 5}, bezier_at(0.5)},
      {"spline tangent", spline_kind(), kSnapTangent, {2, 1.45}, Vec2{-5, 1.5}, bezier_at(0.5)},
      {"spline nearest", spline_kind(), kSnapNearest, {2, 1.6}, {}, bezier_at(0.5)},
      {"polyline arc middle", doc::make_kind(bulged), kSnapMidpoint, {5, -4.95}, {}, Vec2{5, -5}},
      {"polyline arc centre", doc::make_kind(bulged), kSnapCenter, {5.05, 0.05}, {}, Vec2{5, 0}},
      {"polyline vertex", doc::make_kind(bulged), kSnapEndpoint, {9.95, 0.05}, {}, Vec2{10, 0}},
      {"closed polyline geometric centre", doc::make_kind(square), kSnapGeometricCenter, {1.05, 1.05}, {}, Vec2{1, 1}},
      {"point node", select_test::point_kind({2, 2}), kSnapNode, {2.05, 2}, {}, Vec2{2, 2}},
      {"ray base", select_test::ray_kind({1, 1}, {1, 0}), kSnapEndpoint, {1.05, 1}, {}, Vec2{1, 1}},
      {"construction line has no end", select_test::xline_kind({1, 1}, {1, 0}), kSnapEndpoint, {1.05, 1}, {},
       std::nullopt},
      {"centred text insertion", doc::make_kind(text), kSnapInsertion, {3.05, 1.05}, {}, Vec2{3, 1}},
      {"left text insertion", doc::make_kind(left_text), kSnapInsertion, {2.75, 1.05}, {}, Vec2{2.7, 1}},
      {"suspended", line_kind({0, 0}, {10, 0}), kSnapEndpoint | kSnapSuspended, {10, 0}, {}, std::nullopt},
  };
  for (const SnapCase& c : cases) expect_case(c);
}

// Perpendicular and Tangent asked for alone stand on the object the point is given near: a foot
// or a tangent point outside the aperture is still found, on the curve nearest to the cursor.
TEST(ObjectSnap, PerpendicularAndTangentFindTheirPointsOnTheObjectPicked) {
  const double h = 5 * std::sqrt(3.0) / 2;
  const SnapCase cases[] = {
      {"foot a tenth away", line_kind({0, 0}, {10, 0}), kSnapPerpendicular, {4.9, 0.01}, Vec2{5, 5}, Vec2{5, 0}, 0.05},
      {"tangent point an aperture and more away", circle_kind({30, 0}, 5), kSnapTangent, {33.5, 4.1}, Vec2{40, 0},
       Vec2{32.5, h}, 0.125},
      {"the tangent point nearer the cursor", circle_kind({30, 0}, 5), kSnapTangent, {33.5, -4.1}, Vec2{40, 0},
       Vec2{32.5, -h}, 0.125},
      {"no tangent from inside", circle_kind({30, 0}, 5), kSnapTangent, {33.5, 4.1}, Vec2{31, 0}, std::nullopt, 0.125},
      {"perpendicular to a circle", circle_kind({30, 0}, 5), kSnapPerpendicular, {33.5, 3.0}, Vec2{40, 0},
       Vec2{35, 0}, 0.125},
      {"far from every object", line_kind({0, 0}, {10, 0}), kSnapPerpendicular, {50, 50}, Vec2{5, 5}, std::nullopt, 0.125},
      // With other modes the points must lie within the aperture as usual.
      {"with the end mode", line_kind({0, 0}, {10, 0}), kSnapPerpendicular | kSnapEndpoint, {4.9, 0.01}, Vec2{5, 5},
       std::nullopt, 0.05},
  };
  for (const SnapCase& c : cases) expect_case(c);

  // Of two lines whose boxes reach the cursor, the nearer one gives the foot.
  Drawing d = doc::new_drawing();
  add_to(d, line_kind({0, 0}, {10, 0}));
  add_to(d, line_kind({0, 0.3}, {10, 0.3}));
  const auto hit = object_snap(d, SpaceRef::model(), {4.8, 0.25}, 0.05, kSnapPerpendicular, Vec2{5, 5}, false);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 5, 1e-12);
  EXPECT_NEAR(hit->point.y, 0.3, 1e-12);
  EXPECT_EQ(hit->label, "Perpendicular");
}

TEST(ObjectSnap, IntersectionsAreExact) {
  Drawing d = doc::new_drawing();
  add_to(d, line_kind({0, 0}, {10, 10}));
  add_to(d, line_kind({0, 10}, {10, 0}));
  const auto hit = object_snap(d, SpaceRef::model(), {5.05, 4.98}, 0.2, kSnapIntersection, std::nullopt, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->point, (Vec2{5, 5}));
  EXPECT_EQ(hit->label, "Intersection");

  // A line through an ellipse: the exact crossing, not the crossing of a chord.
  Drawing e = doc::new_drawing();
  add_to(e, ellipse_kind({0, 0}, {4, 0}, 0.5, 0, 2 * kPi));
  add_to(e, line_kind({1, -5}, {1, 5}));
  const double y = 2 * std::sqrt(1 - 1.0 / 16);
  const auto cross = object_snap(e, SpaceRef::model(), {1.02, y + 0.02}, 0.2, kSnapIntersection, std::nullopt, false);
  ASSERT_TRUE(cross);
  EXPECT_NEAR(cross->point.x, 1, 1e-9);
  EXPECT_NEAR(cross->point.y, y, 1e-9);

  // Lines that meet only when extended: apparent intersection only.
  Drawing f = doc::new_drawing();
  add_to(f, line_kind({0, 0}, {4.7, 0}));
  add_to(f, line_kind({5, 0.3}, {5, 4}));
  EXPECT_FALSE(object_snap(f, SpaceRef::model(), {5, 0}, 0.2, kSnapIntersection, std::nullopt, false));
  const auto apparent =
      object_snap(f, SpaceRef::model(), {5, 0.05}, 0.2, kSnapApparentIntersection, std::nullopt, false);
  ASSERT_TRUE(apparent);
  EXPECT_EQ(apparent->point, (Vec2{5, 0}));
}

TEST(ObjectSnap, RankingFavoursEndsAndOrdinarySnaps) {
  Drawing d = doc::new_drawing();
  add_to(d, line_kind({0, 0}, {10, 0}));
  add_to(d, line_kind({10, 1}, {10, 3}));  // its midpoint (10, 2)
  const double ap = 4.0;
  // The end (10, 0) is 0.1 × aperture farther than the midpoint: the end wins.
  const Vec2 cursor{10, 1.0 - 0.2};
  const auto hit = object_snap(d, SpaceRef::model(), cursor, ap, kSnapEndpoint | kSnapMidpoint, std::nullopt, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->mode, kSnapEndpoint);
  EXPECT_EQ(hit->point, (Vec2{10, 1}));

  // A nearest point loses to any ordinary snap within the aperture.
  const auto nearest =
      object_snap(d, SpaceRef::model(), {5, 0.01}, 6.0, kSnapNearest | kSnapEndpoint, std::nullopt, false);
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->mode, kSnapEndpoint);

  // A NaN cursor or an aperture of 0 finds nothing.
  EXPECT_FALSE(object_snap(d, SpaceRef::model(), {NAN, 0}, 1.0, kSnapEndpoint, std::nullopt, false));
  EXPECT_FALSE(object_snap(d, SpaceRef::model(), {10, 0}, 0.0, kSnapEndpoint, std::nullopt, false));
}

TEST(ObjectSnap, NonFiniteAndHugeGeometryNeverGivesANonFinitePoint) {
  Drawing d = doc::new_drawing();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  add_to(d, line_kind({0, 0}, {inf, 0}));
  add_to(d, line_kind({-huge, 0}, {huge, 0}));
  add_to(d, circle_kind({0, 0}, NAN));
  add_to(d, line_kind({NAN, 0}, {1, 1}));
  const std::uint32_t all = 0x3FFF;
  for (const Vec2 cursor : {Vec2{0, 0}, Vec2{1, 1}, Vec2{0.5, 0}}) {
    for (const auto& hit : snap_search(d, SpaceRef::model(), nullptr, cursor, 1.0, all, Vec2{3, 3}, true)) {
      EXPECT_TRUE(hit.point.is_finite()) << hit.label;
    }
  }
}

TEST(ObjectSnap, BlocksAreDescendedWithinTheirBudget) {
  Drawing d = doc::new_drawing();
  // A block holding a line, referenced through 17 nested levels: the 16th level is reached,
  // the 17th is not. (A reference is reached through its insertion point, the box selection
  // measures it by.)
  doc::Block inner = doc::new_block("L0");
  (void)doc::store_insert(inner.entities, doc::entity_from_kind(line_kind({0, 0}, {1, 0}), doc::Handle{0x9000}));
  d.blocks.insert(std::move(inner));
  for (int level = 1; level <= 17; ++level) {
    doc::Block b = doc::new_block("L" + std::to_string(level));
    doc::Insert ref;
    ref.block = "L" + std::to_string(level - 1);
    ref.insert = {0, 0, 0};
    (void)doc::store_insert(b.entities, doc::entity_from_kind(doc::make_kind(ref), doc::Handle{static_cast<std::uint64_t>(0x9000 + level)}));
    d.blocks.insert(std::move(b));
  }
  auto reference = [&](int level, Vec2 at) {
    doc::Insert ref;
    ref.block = "L" + std::to_string(level);
    ref.insert = {at.x, at.y, 0};
    return doc::make_kind(ref);
  };
  add_to(d, reference(15, {0, 0}));    // the line 16 levels down, the top one counted
  add_to(d, reference(16, {0, 100}));  // the line would be 17 levels down
  const auto seen = object_snap(d, SpaceRef::model(), {0.95, 0.05}, 1.0, kSnapEndpoint, std::nullopt, false);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->point, (Vec2{1, 0}));
  EXPECT_FALSE(object_snap(d, SpaceRef::model(), {0.95, 100.05}, 1.0, kSnapEndpoint, std::nullopt, false));

  // A multiple insert of a block of a million lines: one pick stays fast.
  doc::Block big = doc::new_block("BIG");
  for (int i = 0; i < 20000; ++i)
    (void)doc::store_insert(big.entities, doc::entity_from_kind(line_kind({0, 0}, {1, 0}), doc::Handle{static_cast<std::uint64_t>(0x20000 + i)}));
  d.blocks.insert(std::move(big));
  doc::Insert grid;
  grid.block = "BIG";
  grid.insert = {1000, 1000, 0};
  grid.cols = 1000;
  grid.rows = 1000;
  grid.colSpacing = 1;
  grid.rowSpacing = 1;
  add_to(d, doc::make_kind(grid));
  // What one gather takes is bounded by the visits, not by the million lines.
  auto gathered = [&](Vec2 cursor, double aperture) {
    SnapGatherRequest request;
    request.drawing = &d;
    request.cursor = cursor;
    request.aperture = aperture;
    request.modes = 0x3FFF;
    return gather_snap_geometry(request);
  };
  const auto grid_geometry = gathered({1500, 1500}, 2000.0);
  ASSERT_TRUE(grid_geometry);
  EXPECT_LE(grid_geometry->curves.size(), kSnapBlockVisitBudget);

  // A block of one closed polyline of 200,000 bulged vertices, inserted 100 × 100 times: the
  // curves a pick takes are budgeted, not the cells alone.
  doc::LwPolyline huge;
  for (int i = 0; i < 200000; ++i) huge.vertices.push_back({{i * 1e-3, (i % 2) * 1e-3}, 0.3});
  huge.closed = true;
  doc::Block heavy = doc::new_block("HEAVY");
  (void)doc::store_insert(heavy.entities, doc::entity_from_kind(doc::make_kind(std::move(huge)), doc::Handle{0x90000}));
  d.blocks.insert(std::move(heavy));
  doc::Insert many;
  many.block = "HEAVY";
  many.insert = {-5000, -5000, 0};
  many.cols = 100;
  many.rows = 100;
  add_to(d, doc::make_kind(many));
  const auto heavy_geometry = gathered({-5000, -5000}, 1.0);
  ASSERT_TRUE(heavy_geometry);
  EXPECT_LE(heavy_geometry->curves.size(), kSnapCurveBudget);
}

TEST(ObjectSnap, BlockContentsThroughTheirReference) {
  Drawing d = doc::new_drawing();
  // A block of a unit circle about its base point (1, 0) and a line.
  doc::Block b = doc::new_block("C");
  b.base = {1, 0, 0};
  (void)doc::store_insert(b.entities, doc::entity_from_kind(circle_kind({1, 0}, 1), doc::Handle{0x9000}));
  (void)doc::store_insert(b.entities, doc::entity_from_kind(line_kind({1, 0}, {3, 0}), doc::Handle{0x9001}));
  d.blocks.insert(std::move(b));
  doc::Insert turned;  // at (10, 10), scale 2, turned a quarter
  turned.block = "C";
  turned.insert = {10, 10, 0};
  turned.scale = {2, 2, 1};
  turned.rotation = kPi / 2;
  doc::Attrib visible, hidden;
  visible.text.insert = {11, 11, 0};
  hidden.text.insert = {12, 12, 0};
  hidden.invisible = true;
  turned.attribs = {visible, hidden};
  add_to(d, doc::make_kind(turned));
  const auto at = [&](Vec2 cursor, std::uint32_t modes) {
    return object_snap(d, SpaceRef::model(), cursor, 3.0, modes, std::nullopt, false);
  };
  const auto centre = at({10.5, 10.5}, kSnapCenter);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->point.x, 10, 1e-12);
  EXPECT_NEAR(centre->point.y, 10, 1e-12);
  // The line's far end (3, 0) lies 4 units up from the insertion point.
  const auto end = at({10.1, 12.9}, kSnapEndpoint);
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->point.x, 10, 1e-12);
  EXPECT_NEAR(end->point.y, 14, 1e-12);
  // The reference's insertion point and its visible attribute; not the hidden one.
  const auto ins = at({10.9, 11.1}, kSnapInsertion);
  ASSERT_TRUE(ins);
  EXPECT_EQ(ins->point, (Vec2{11, 11}));
  const auto near_hidden = at({12.2, 12.2}, kSnapInsertion);
  ASSERT_TRUE(near_hidden);
  EXPECT_EQ(near_hidden->point, (Vec2{11, 11}));

  // Stretched unevenly the circle becomes an ellipse: its quadrant at two units right.
  doc::Insert stretched;
  stretched.block = "C";
  stretched.insert = {50, 0, 0};
  stretched.scale = {2, 1, 1};
  add_to(d, doc::make_kind(stretched));
  const auto quadrant = at({51.9, 0.1}, kSnapQuadrant);
  ASSERT_TRUE(quadrant);
  EXPECT_NEAR(quadrant->point.x, 52, 1e-12);
  EXPECT_NEAR(quadrant->point.y, 0, 1e-12);
}

TEST(ObjectSnap, ThroughAFloatingViewport) {
  Drawing d = doc::new_drawing();
  add_to(d, line_kind({0, 0}, {10, 0}));
  // A viewport 20 × 10 on paper centred at (50, 50), showing model space around (5, 0) at
  // half scale.
  doc::Viewport vp;
  vp.center = {50, 50, 0};
  vp.width = 20;
  vp.height = 10;
  vp.viewCenter = {5, 0};
  vp.viewHeight = 20;
  vp.id = 2;
  vp.on = true;
  const doc::Handle vh = add_to(d, doc::make_kind(vp), "0", SpaceRef::paper("Layout1"));
  // The model end (10, 0) lies at (52.5, 50) on paper.
  const auto hit =
      object_snap(d, SpaceRef::paper("Layout1"), {52.45, 50.02}, 0.2, kSnapEndpoint, std::nullopt, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, 1u);
  EXPECT_EQ(hit->point, (Vec2{52.5, 50}));
  EXPECT_EQ(hit->model_point, (Vec2{10, 0}));
  EXPECT_EQ(hit->viewport, vh);
  EXPECT_EQ(hit->viewport_scale, 0.5);
  // The end (0, 0) lies at (47.5, 50), inside; a line end outside the viewport is not seen.
  add_to(d, line_kind({30, 0}, {40, 0}));
  EXPECT_FALSE(object_snap(d, SpaceRef::paper("Layout1"), {62.5, 50}, 0.2, kSnapEndpoint, std::nullopt, false));
  // A layout that does not exist finds nothing.
  EXPECT_FALSE(object_snap(d, SpaceRef::paper("Nope"), {52.5, 50}, 0.2, kSnapEndpoint, std::nullopt, false));
}

TEST(ObjectSnap, DeferredPicksCarryTheirCurve) {
  Drawing d = doc::new_drawing();
  add_to(d, line_kind({0, 0}, {10, 0}));
  add_to(d, circle_kind({0, 20}, 5));
  // Only Tangent: a line gives nothing, a circle a deferred tangent.
  EXPECT_FALSE(object_snap(d, SpaceRef::model(), {5, 0.05}, 0.2, kSnapTangent, std::nullopt, true));
  const auto tan = object_snap(d, SpaceRef::model(), {5.05, 20}, 0.2, kSnapTangent, std::nullopt, true);
  ASSERT_TRUE(tan);
  EXPECT_EQ(tan->label, "Deferred Tangent");
  ASSERT_TRUE(tan->deferred);
  EXPECT_EQ(tan->deferred->curve, (DeferredCurve{SnapCircle{0, 20, 5}}));
  // Without deferred picks nothing is found.
  EXPECT_FALSE(object_snap(d, SpaceRef::model(), {5.05, 20}, 0.2, kSnapTangent, std::nullopt, false));
}

TEST(ObjectSnap, LinesFromTwoDeferredPicks) {
  const DeferredPick left{SnapCircle{0, 0, 1}, {0, 1}, kSnapTangent};
  const DeferredPick right{SnapCircle{4, 0, 1}, {4, 1}, kSnapTangent};
  const auto both = lines_between_deferred_picks(left, right);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->size(), 4u);  // two outer, two inner

  const DeferredPick crossing{SnapCircle{1, 0, 1}, {1, 1}, kSnapTangent};
  ASSERT_TRUE(lines_between_deferred_picks(left, crossing));
  EXPECT_EQ(lines_between_deferred_picks(left, crossing)->size(), 2u);

  // Tangent to a circle and perpendicular to a horizontal line: two vertical segments.
  const DeferredPick floor{SnapLine{-10, -5, 10, -5}, {0, -5}, kSnapPerpendicular};
  const auto vertical = lines_between_deferred_picks(floor, left);
  ASSERT_TRUE(vertical);
  ASSERT_EQ(vertical->size(), 2u);
  for (const auto& [a, b] : *vertical) {
    EXPECT_NEAR(a.y, -5, 1e-12);
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(std::fabs(b.x), 1, 1e-12);
  }
  // Perpendicular to two crossing lines: none; to two parallel lines: one.
  const DeferredPick wall{SnapLine{0, 0, 0, 1}, {0, 0.5}, kSnapPerpendicular};
  EXPECT_TRUE(lines_between_deferred_picks(floor, wall)->empty());
  const DeferredPick ceiling{SnapLine{-10, 5, 10, 5}, {2, 5}, kSnapPerpendicular};
  const auto across = lines_between_deferred_picks(floor, ceiling);
  ASSERT_TRUE(across);
  ASSERT_EQ(across->size(), 1u);
  EXPECT_EQ(across->front().first, (Vec2{0, -5}));
  EXPECT_EQ(across->front().second, (Vec2{0, 5}));
  // A tangent pick on a line is never solved.
  const DeferredPick tangent_line{SnapLine{0, 0, 1, 0}, {0.5, 0}, kSnapTangent};
  EXPECT_FALSE(lines_between_deferred_picks(tangent_line, tangent_line));
}

TEST(ObjectSnap, NearestObjectDirection) {
  Drawing d = doc::new_drawing();
  const doc::Handle line = add_to(d, line_kind({0, 0}, {10, 0}));
  add_to(d, circle_kind({20, 0}, 2));
  const auto on_line = nearest_object_direction(d, SpaceRef::model(), {4, 1}, 2.0, {}, std::nullopt);
  ASSERT_TRUE(on_line);
  EXPECT_EQ(on_line->point, (Vec2{4, 0}));
  EXPECT_EQ(on_line->direction, (Vec2{1, 0}));
  EXPECT_FALSE(nearest_object_direction(d, SpaceRef::model(), {4, 1}, 2.0, {}, line));
  const auto at_centre = nearest_object_direction(d, SpaceRef::model(), {20, 0}, 3.0, {}, std::nullopt);
  ASSERT_TRUE(at_centre);
  EXPECT_EQ(at_centre->point, (Vec2{22, 0}));
  EXPECT_NEAR(std::fabs(at_centre->direction.y), 1, 1e-12);
}

TEST(SnapWords, OverrideWordsAndModeNames) {
  const struct {
    const char* entry;
    std::optional<std::uint32_t> modes;
  } words[] = {{"END", 1},        {" _end ", 1}, {"'End", 1},  {"endp", 1},      {"en", std::nullopt},
               {"endpoints", std::nullopt},     {"cen", 4},   {"centre", 4},    {"gcen", 1024},
               {"app", 2048},     {"appint", 2048},            {"non", 0},       {"ext", 4096},
               {"par", 8192},     {"nod", 8},    {"ins", 64},  {"per", 128},     {"\xc3\xabnd", std::nullopt}};
  for (const auto& w : words) EXPECT_EQ(parse_osnap_override(w.entry), w.modes) << w.entry;
  EXPECT_EQ(snap_mode_name(1), "Endpoint");
  EXPECT_EQ(snap_mode_name(8192), "Parallel");
  for (const std::uint32_t none : {0u, 3u, 16384u, 16385u}) EXPECT_EQ(snap_mode_name(none), "None") << none;
}

TEST(SnapTracking, AcquiredPointsAreBoundedAndCleared) {
  std::vector<TrackingItem> list;
  toggle_tracking_point(list, {1, 1});
  toggle_tracking_point(list, {1, 1});
  toggle_tracking_point(list, {1e12, 0});
  toggle_tracking_point(list, {1e12 + 1e-4, 0});
  toggle_tracking_point(list, {NAN, 0});
  EXPECT_EQ(list.size(), 2u);
  list.push_back({TrackingItem::Line{{0, 0}, {1, 0}}});
  for (int i = 0; i < 6; ++i) toggle_tracking_point(list, {double(i + 10), 0});
  ASSERT_EQ(list.size(), kTrackingItemLimit);
  const auto* oldest = std::get_if<TrackingItem::Point>(&list.front().kind);
  EXPECT_FALSE(oldest && oldest->p == (Vec2{1, 1}));
  clear_tracking_points(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TrackingItem::Line>(list.front().kind));
}

}  // namespace snap_tests

