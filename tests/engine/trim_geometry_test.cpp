// The trim geometry on its own: what remains of lines, arcs, circles, ellipses, splines and
// polylines, checked against coordinates worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/modify/trim_geometry.hpp"
#include "geom/spline.hpp"
#include "geom/spline_edit.hpp"

namespace trim_geometry_test {

using namespace ovik;
using engine::TrimFailure;
using engine::TrimOutcome;
using geom::BulgeVertex;
using geom::LineSegment;
using geom::PolylineSegment;
using geom::Vec2;

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;

PolylineSegment seg(Vec2 a, Vec2 b) { return LineSegment{a, b}; }
PolylineSegment vertical(double x, double half = 20.0) { return seg({x, -half}, {x, half}); }
PolylineSegment horizontal(double y, double half = 20.0) { return seg({-half, y}, {half, y}); }

doc::EntityKind line(Vec2 a, Vec2 b) { return doc::make_kind(doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}); }

std::vector<doc::EntityKind> pieces(const TrimOutcome& o) {
  const auto* p = std::get_if<TrimOutcome::Pieces>(&o.value);
  return p ? p->kinds : std::vector<doc::EntityKind>{};
}

std::string describe(const TrimOutcome& o) {
  if (const auto* f = std::get_if<TrimOutcome::Failure>(&o.value)) return std::string(f->message());
  if (std::holds_alternative<TrimOutcome::Nothing>(o.value)) return "nothing";
  return std::to_string(pieces(o).size()) + " pieces";
}

std::optional<TrimFailure> failure(const TrimOutcome& o) {
  const auto* f = std::get_if<TrimOutcome::Failure>(&o.value);
  return f ? std::optional(f->reason) : std::nullopt;
}

void expect_line(const doc::EntityKind& k, Vec2 a, Vec2 b) {
  const auto* l = doc::kind_if<doc::Line>(k);
  ASSERT_NE(l, nullptr);
  EXPECT_NEAR(l->a.x, a.x, kTol);
  EXPECT_NEAR(l->a.y, a.y, kTol);
  EXPECT_NEAR(l->b.x, b.x, kTol);
  EXPECT_NEAR(l->b.y, b.y, kTol);
}

TEST(TrimGeometry, Lines) {
  struct Row {
    const char* what;
    std::vector<PolylineSegment> edges;
    Vec2 pick;
    std::vector<std::pair<Vec2, Vec2>> left;
    std::optional<TrimFailure> fails;
  };
  const Row rows[] = {
      {"one crossing, pick before it", {vertical(5)}, {2, 0}, {{{5, 0}, {10, 0}}}, {}},
      {"one crossing, pick after it", {vertical(5)}, {8, 0}, {{{0, 0}, {5, 0}}}, {}},
      {"two crossings, pick between", {vertical(3), vertical(7)}, {5, 0}, {{{0, 0}, {3, 0}}, {{7, 0}, {10, 0}}}, {}},
      {"pick off the line projects onto it", {vertical(3), vertical(7)}, {5, 4}, {{{0, 0}, {3, 0}}, {{7, 0}, {10, 0}}}, {}},
      {"edge order does not matter", {vertical(7), vertical(3)}, {5, 0}, {{{0, 0}, {3, 0}}, {{7, 0}, {10, 0}}}, {}},
      {"an edge meeting only an end", {seg({10, -1}, {10, 1})}, {5, 0}, {}, TrimFailure::MissesEdges},
      {"no edges", {}, {5, 0}, {}, TrimFailure::MissesEdges},
      {"pick within 5e-7 of the only cut", {vertical(5)}, {5.0000004, 0}, {}, TrimFailure::PickOnCut},
      {"pick 1e-6 from the cut still trims", {vertical(5)}, {5.000001, 0}, {{{0, 0}, {5, 0}}}, {}},
      {"a collinear edge cuts nothing", {seg({-5, 0}, {20, 0})}, {5, 0}, {}, TrimFailure::MissesEdges},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const TrimOutcome o = engine::trim_geometry(line({0, 0}, {10, 0}), r.pick, false, r.edges);
    if (r.fails) {
      EXPECT_EQ(failure(o), r.fails) << describe(o);
      continue;
    }
    const auto got = pieces(o);
    ASSERT_EQ(got.size(), r.left.size()) << describe(o);
    for (std::size_t i = 0; i < got.size(); ++i) expect_line(got[i], r.left[i].first, r.left[i].second);
  }
}

TEST(TrimGeometry, ArcsAndCircles) {
  // The upper half of a circle of radius 5, crossed by the y axis at 90°.
  const doc::EntityKind upper = doc::make_kind(doc::Arc{{0, 0, 7}, 5.0, 0.0, kPi});
  {
    const auto got = pieces(engine::trim_geometry(upper, {3, 4}, false, std::vector{vertical(0)}));
    ASSERT_EQ(got.size(), 1u);
    const auto* a = doc::kind_if<doc::Arc>(got[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->start, kPi / 2, kTol);
    EXPECT_NEAR(a->end, kPi, kTol);
    EXPECT_EQ(a->center.z, 0.0);  // the caller carries the object's z over
  }
  EXPECT_EQ(failure(engine::trim_geometry(upper, {3, 4}, false, std::vector{horizontal(-1)})), TrimFailure::MissesEdges);
  EXPECT_EQ(failure(engine::trim_geometry(upper, {0, 5}, false, std::vector{vertical(0)})), TrimFailure::PickOnCut);

  const doc::EntityKind circle = doc::make_kind(doc::Circle{{0, 0, 0}, 5.0});
  struct Row {
    const char* what;
    std::vector<PolylineSegment> edges;
    Vec2 pick;
    double start, end;
    std::optional<TrimFailure> fails;
  };
  const Row rows[] = {
      {"a line through the centre, pick on top: the lower half stays", {horizontal(0)}, {0, 5}, kPi, 0.0, {}},
      {"pick below: the upper half stays", {horizontal(0)}, {0, -5}, 0.0, kPi, {}},
      {"two lines, pick in the right quarter", {horizontal(0), vertical(0)}, {5, 1}, kPi / 2, 0.0, {}},
      {"a tangent gives one point", {horizontal(5)}, {0, -5}, 0, 0, TrimFailure::CircleNeedsTwoCuts},
      {"no edge", {}, {0, -5}, 0, 0, TrimFailure::CircleNeedsTwoCuts},
      {"a pick on a crossing leaves one cut", {horizontal(0)}, {5, 0}, 0, 0, TrimFailure::PickOnCut},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const TrimOutcome o = engine::trim_geometry(circle, r.pick, false, r.edges);
    if (r.fails) {
      EXPECT_EQ(failure(o), r.fails) << describe(o);
      continue;
    }
    const auto got = pieces(o);
    ASSERT_EQ(got.size(), 1u) << describe(o);
    const auto* a = doc::kind_if<doc::Arc>(got[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->start, r.start, kTol);
    EXPECT_NEAR(a->end, r.end, kTol);
    EXPECT_NEAR(a->radius, 5.0, kTol);
  }
}

TEST(TrimGeometry, Ellipses) {
  // Major axis 10 along x, minor 5; the y axis crosses it at the parameters π/2 and 3π/2.
  const doc::EntityKind whole = doc::make_kind(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0.0, 2 * kPi});
  {
    const auto got = pieces(engine::trim_geometry(whole, {10, 0}, false, std::vector{vertical(0)}));
    ASSERT_EQ(got.size(), 1u);
    const auto* e = doc::kind_if<doc::Ellipse>(got[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->start, kPi / 2, 1e-7);  // the left half remains
    EXPECT_NEAR(e->end, 3 * kPi / 2, 1e-7);
  }
  EXPECT_EQ(failure(engine::trim_geometry(whole, {10, 0}, false, std::vector{horizontal(5)})),
            TrimFailure::EllipseNeedsTwoCuts);
  // The upper half as an arc: the part away from the pick remains.
  const doc::EntityKind upper = doc::make_kind(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0.0, kPi});
  {
    const auto got = pieces(engine::trim_geometry(upper, {9, 2}, false, std::vector{vertical(0)}));
    ASSERT_EQ(got.size(), 1u);
    const auto* e = doc::kind_if<doc::Ellipse>(got[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->start, kPi / 2, 1e-7);
    EXPECT_NEAR(e->end, kPi, 1e-12);
  }
  EXPECT_EQ(failure(engine::trim_geometry(upper, {9, 2}, false, std::vector{horizontal(-1)})), TrimFailure::MissesEdges);
}

TEST(TrimGeometry, SplinesAndOtherKinds) {
  const geom::Spline straight = geom::line_to_spline({0, 0}, {10, 0}, 3);
  const doc::EntityKind spline = doc::make_kind(straight);
  {
    const auto got = pieces(engine::trim_geometry(spline, {2, 0}, false, std::vector{vertical(5)}));
    ASSERT_EQ(got.size(), 1u);
    const auto* s = doc::kind_if<doc::Spline>(got[0]);
    ASSERT_NE(s, nullptr);
    const geom::SplineDomain dom = geom::spline_domain(*s);
    const Vec2 a = geom::spline_point_at(*s, dom.lo);
    const Vec2 b = geom::spline_point_at(*s, dom.hi);
    EXPECT_NEAR(a.x, 5.0, 1e-6);
    EXPECT_NEAR(a.y, 0.0, 1e-6);
    EXPECT_NEAR(b.x, 10.0, 1e-9);
  }
  EXPECT_EQ(failure(engine::trim_geometry(spline, {2, 0}, false, std::vector{horizontal(3)})), TrimFailure::MissesEdges);
  geom::Spline broken = straight;
  broken.knots.pop_back();
  EXPECT_EQ(failure(engine::trim_geometry(doc::make_kind(broken), {2, 0}, false, std::vector{vertical(5)})),
            TrimFailure::InvalidSpline);

  const doc::EntityKind others[] = {doc::make_kind(doc::Point{{1, 1, 0}, 0.0}),
                                    doc::make_kind(doc::XLine{{0, 0, 0}, {1, 0, 0}}),
                                    doc::make_kind(doc::Ray{{0, 0, 0}, {1, 0, 0}})};
  for (const doc::EntityKind& k : others)
    EXPECT_EQ(failure(engine::trim_geometry(k, {1, 0}, true, std::vector{vertical(0.5)})), TrimFailure::CannotTrimObject);
}

// ---- polylines ---------------------------------------------------------------------------

doc::LwPolyline poly(std::vector<BulgeVertex> v, bool closed = false) {
  doc::LwPolyline p;
  p.vertices = std::move(v);
  p.closed = closed;
  return p;
}

BulgeVertex v(double x, double y, double bulge = 0.0) { return BulgeVertex{{x, y}, bulge, 0.0, 0.0}; }

void expect_vertices(const doc::EntityKind& k, const std::vector<BulgeVertex>& want, bool closed = false) {
  const auto* p = doc::kind_if<doc::LwPolyline>(k);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->closed, closed);
  ASSERT_EQ(p->vertices.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(p->vertices[i].p.x, want[i].p.x, 1e-9);
    EXPECT_NEAR(p->vertices[i].p.y, want[i].p.y, 1e-9);
    EXPECT_NEAR(p->vertices[i].bulge, want[i].bulge, 1e-9);
    EXPECT_NEAR(p->vertices[i].start_width, want[i].start_width, 1e-9);
    EXPECT_NEAR(p->vertices[i].end_width, want[i].end_width, 1e-9);
  }
}

TEST(TrimPolyline, AgainstOtherEdges) {
  // A straight start, then a half circle (bulge 1) counter-clockwise from (10,0) round the
  // centre (15,0) through (15,-5) to (20,0).
  const doc::LwPolyline hook = poly({v(0, 0), v(10, 0, 1.0), v(20, 0)});
  {
    // Cut where the x = 15 line meets the arc, pick beyond: the arc keeps a quarter turn.
    const auto got = pieces(engine::trim_geometry(doc::make_kind(hook), {19, -1}, false, std::vector{vertical(15)}));
    ASSERT_EQ(got.size(), 1u);
    expect_vertices(got[0], {v(0, 0), v(10, 0, std::tan(kPi / 8)), v(15, -5)});
  }
  const doc::LwPolyline straight = poly({v(0, 0), v(4, 0), v(10, 0)});
  {
    const auto got =
        pieces(engine::trim_geometry(doc::make_kind(straight), {5, 0}, false, std::vector{vertical(3), vertical(7)}));
    ASSERT_EQ(got.size(), 2u);
    expect_vertices(got[0], {v(0, 0), v(3, 0)});
    expect_vertices(got[1], {v(7, 0), v(10, 0)});
  }
  // A closed square cut by x = 5 at its bottom and top, picked on its left side: what remains
  // runs from the bottom crossing round the right side to the top crossing.
  const doc::LwPolyline square = poly({v(0, 0), v(10, 0), v(10, 10), v(0, 10)}, true);
  {
    const auto got = pieces(engine::trim_geometry(doc::make_kind(square), {0, 5}, false, std::vector{vertical(5)}));
    ASSERT_EQ(got.size(), 1u);
    expect_vertices(got[0], {v(5, 0), v(10, 0), v(10, 10), v(5, 10)});
  }
  {
    // Picked on the right side instead: the left part remains, across the seam at (0,0).
    const auto got = pieces(engine::trim_geometry(doc::make_kind(square), {10, 5}, false, std::vector{vertical(5)}));
    ASSERT_EQ(got.size(), 1u);
    expect_vertices(got[0], {v(5, 10), v(0, 10), v(0, 0), v(5, 0)});
  }
  EXPECT_EQ(failure(engine::trim_geometry(doc::make_kind(square), {0, 5}, false, std::vector{seg({5, -1}, {5, 5})})),
            TrimFailure::CurveNeedsTwoCuts);
  EXPECT_EQ(failure(engine::trim_geometry(doc::make_kind(straight), {5, 0}, false, std::vector{horizontal(3)})),
            TrimFailure::MissesEdges);
  EXPECT_EQ(failure(engine::trim_geometry(doc::make_kind(straight), {3.0000001, 0}, false, std::vector{vertical(3)})),
            TrimFailure::PickOnCut);
}

TEST(TrimPolyline, WidthsAreKeptAtTheCuts) {
  // The width grows from 0 to 2 along the first segment and stays 2 on the second.
  const doc::LwPolyline tapered = poly({{{0, 0}, 0.0, 0.0, 2.0}, {{10, 0}, 0.0, 2.0, 2.0}, {{10, 10}, 0.0, 0.0, 0.0}});
  const auto got = pieces(engine::trim_geometry(doc::make_kind(tapered), {8, 0}, false, std::vector{vertical(5)}));
  ASSERT_EQ(got.size(), 1u);
  // Cut halfway along the taper: the piece begins 1 wide.
  expect_vertices(got[0], {{{0, 0}, 0.0, 0.0, 1.0}, {{5, 0}, 0.0, 0.0, 0.0}});
  // Picked before the cut, the piece starts 1 wide and keeps the second segment's widths.
  const auto rest = pieces(engine::trim_geometry(doc::make_kind(tapered), {2, 0}, false, std::vector{vertical(5)}));
  ASSERT_EQ(rest.size(), 1u);
  expect_vertices(rest[0], {{{5, 0}, 0.0, 1.0, 2.0}, {{10, 0}, 0.0, 2.0, 2.0}, {{10, 10}, 0.0, 0.0, 0.0}});
}

TEST(TrimPolyline, SelfCutting) {
  struct Row {
    const char* what;
    doc::LwPolyline poly;
    Vec2 pick;
    std::vector<std::vector<BulgeVertex>> left;
    bool nothing = false;
  };
  const Row rows[] = {
      {"a corner on either side: the middle segment goes",
       poly({v(0, 0), v(10, 0), v(10, 10), v(20, 10)}),
       {10, 5},
       {{v(0, 0), v(10, 0)}, {v(10, 10), v(20, 10)}}},
      {"a straight-through vertex is no corner: the whole straight stretch goes",
       poly({v(0, 0), v(5, 0), v(10, 0), v(10, 10)}),
       {2, 0},
       {{v(10, 0), v(10, 10)}}},
      {"a pick on a corner changes nothing", poly({v(0, 0), v(10, 0), v(10, 10), v(20, 10)}), {10, 0}, {}, true},
      {"a crossing of the polyline with itself cuts the picked segment",
       poly({v(0, 0), v(10, 0), v(10, 10), v(5, 10), v(5, -5)}),
       {2, 0},
       {{v(5, 0), v(10, 0), v(10, 10), v(5, 10), v(5, -5)}}},
      {"a pick on the self-crossing changes nothing",
       poly({v(0, 0), v(10, 0), v(10, 10), v(5, 10), v(5, -5)}),
       {5, 0},
       {},
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const TrimOutcome o = engine::trim_geometry(doc::make_kind(r.poly), r.pick, true, {});
    if (r.nothing) {
      EXPECT_TRUE(std::holds_alternative<TrimOutcome::Nothing>(o.value)) << describe(o);
      continue;
    }
    const auto got = pieces(o);
    ASSERT_EQ(got.size(), r.left.size()) << describe(o);
    for (std::size_t i = 0; i < got.size(); ++i) expect_vertices(got[i], r.left[i]);
  }
  // Without the flag the same polyline reaches no edge.
  EXPECT_EQ(failure(engine::trim_geometry(doc::make_kind(rows[0].poly), {10, 5}, false, {})), TrimFailure::MissesEdges);
}

TEST(TrimPolyline, SelfCuttingLimits) {
  // 4097 segments along one line: every one lies on the picked run and overlaps it, so the
  // search would examine 4097² pairs.
  std::vector<BulgeVertex> line_vertices;
  for (int i = 0; i <= 4097; ++i) line_vertices.push_back(v(i, 0));
  EXPECT_EQ(failure(engine::trim_geometry(doc::make_kind(poly(line_vertices)), {10.5, 0}, true, {})),
            TrimFailure::TooManySegments);
  // One long segment crossed by a zigzag of 65,600 segments.
  constexpr int kZig = 65'600;
  std::vector<BulgeVertex> zig{v(0, 0), v(kZig + 2, 0)};
  for (int i = 0; i <= kZig; ++i) zig.push_back(v(kZig + 1.5 - i, i % 2 == 0 ? 1.0 : -1.0));
  EXPECT_EQ(failure(engine::trim_geometry(doc::make_kind(poly(zig)), {0.25, 0}, true, {})), TrimFailure::TooManyCrossings);
}

TEST(TrimPolyline, PiecesThatCloseUp) {
  // Four vertices returning onto the first: closed, the repeat dropped.
  const doc::LwPolyline p = engine::polyline_piece_from_vertices({v(0, 0), v(1, 0), v(1, 1), v(0, 0)});
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.vertices.size(), 3u);
  // Three straight vertices never close.
  const doc::LwPolyline q = engine::polyline_piece_from_vertices({v(0, 0), v(1, 0), v(0, 0)});
  EXPECT_FALSE(q.closed);
  EXPECT_EQ(q.vertices.size(), 3u);
}

TEST(TrimSideOffset, PointRuns) {
  const auto open = engine::offset_point_run(std::vector<Vec2>{{0, 0}, {10, 0}}, 1.0, false);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0], (Vec2{0, 1}));
  EXPECT_EQ(open[1], (Vec2{10, 1}));
  const auto right = engine::offset_point_run(std::vector<Vec2>{{0, 0}, {10, 0}}, -1.0, false);
  EXPECT_EQ(right[1], (Vec2{10, -1}));
  const auto square =
      engine::offset_point_run(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1.0, true);
  ASSERT_EQ(square.size(), 5u);
  EXPECT_NEAR(square[0].x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(square[0].y, std::sqrt(0.5), 1e-12);
  EXPECT_EQ(square[4], square[0]);
  // A repeated point at an open end has no direction and stays.
  const auto stuck = engine::offset_point_run(std::vector<Vec2>{{0, 0}, {0, 0}, {5, 0}}, 1.0, false);
  EXPECT_EQ(stuck[0], (Vec2{0, 0}));
  EXPECT_TRUE(engine::offset_point_run({}, 1.0, false).empty());
}

}  // namespace trim_geometry_test
