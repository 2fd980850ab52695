#include <gtest/gtest.h>

#include "doc/kinds/all.hpp"
#include "test_util.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "doc/entity/compound_curves.hpp"
#include "doc/entity/curves.hpp"
#include "doc/entity/loops.hpp"
#include "doc/entity/mline.hpp"

namespace ovik::doc {
namespace {

using geom::ArcSegment;
using geom::kPi;
using geom::LineSegment;
using geom::PolylineSegment;


template <class T>
std::vector<CurvePrimitive> curves_of(T kind) {
  return entity_curves(entity_from_kind(make_kind(std::move(kind))));
}

LineSegment as_line(const CurvePrimitive& c) {
  auto* s = std::get_if<prim::Segment>(&c);
  EXPECT_TRUE(s);
  if (!s) return {};
  auto* l = std::get_if<LineSegment>(&s->segment);
  EXPECT_TRUE(l);
  return l ? *l : LineSegment{};
}

std::vector<LineSegment> all_lines(const std::vector<CurvePrimitive>& cs) {
  std::vector<LineSegment> out;
  for (const auto& c : cs) out.push_back(as_line(c));
  return out;
}

TEST(EntityCurves, SimpleKinds) {
  EXPECT_EQ(curves_of(Line{{1, 2, 3}, {4, 5, 6}}),
            (std::vector<CurvePrimitive>{prim::Segment{LineSegment{{1, 2}, {4, 5}}}}));
  EXPECT_EQ(curves_of(Point{{7, 8, 9}, 1.0}), (std::vector<CurvePrimitive>{prim::Point{{7, 8}}}));
  EXPECT_EQ(curves_of(Circle{{1, 1, 5}, -2}), (std::vector<CurvePrimitive>{prim::Circle{{1, 1}, 2}}));
  EXPECT_EQ(curves_of(Ellipse{{1, 2, 0}, {3, 0, 0}, 0.5, 0.25, 6.0}),
            (std::vector<CurvePrimitive>{prim::Ellipse{{1, 2}, {3, 0}, 0.5, 0.25, 6.0}}));

  auto arc = curves_of(Arc{{0, 0, 0}, -3, -kPi / 2, kPi / 2});
  ASSERT_EQ(arc.size(), 1u);
  const auto& a = std::get<ArcSegment>(std::get<prim::Segment>(arc[0]).segment);
  EXPECT_TRUE(a.ccw);
  EXPECT_EQ(a.arc.radius, 3);
  EXPECT_DOUBLE_EQ(a.arc.start_angle, 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(a.arc.end_angle, kPi / 2);
  auto bad = curves_of(Arc{{0, 0, 0}, 1, kNaN, 7.0});
  const auto& b = std::get<ArcSegment>(std::get<prim::Segment>(bad[0]).segment);
  EXPECT_EQ(b.arc.start_angle, 0.0);
  EXPECT_NEAR(b.arc.end_angle, 7.0 - 2 * kPi, 1e-15);

  geom::Spline sp;
  sp.degree = 1;
  sp.knots = {0, 0, 1, 1};
  sp.control = {{0, 0}, {1, 1}};
  EXPECT_EQ(curves_of(sp), (std::vector<CurvePrimitive>{prim::Spline{sp}}));
}

TEST(EntityCurves, RaysAndLines) {
  EXPECT_EQ(curves_of(Ray{{1, 1, 0}, {3, 4, 9}}),
            (std::vector<CurvePrimitive>{prim::InfiniteLine{{1, 1}, {0.6, 0.8}, true}}));
  EXPECT_EQ(curves_of(XLine{{1, 1, 0}, {0, -2, 0}}),
            (std::vector<CurvePrimitive>{prim::InfiniteLine{{1, 1}, {0, -1}, false}}));
  // Only z: no direction in the plane.
  EXPECT_EQ(curves_of(Ray{{1, 1, 0}, {0, 0, 1}}),
            (std::vector<CurvePrimitive>{prim::InfiniteLine{{1, 1}, {0, 0}, true}}));
  EXPECT_EQ(curves_of(XLine{{0, 0, 0}, {kNaN, 1, 0}}),
            (std::vector<CurvePrimitive>{prim::InfiniteLine{{0, 0}, {0, 0}, false}}));
}

TEST(EntityCurves, ReferencePointKinds) {
  const Vec3 p{3, 4, 5};
  const std::vector<CurvePrimitive> want = {prim::Point{{3, 4}}};
  Text t;
  t.insert = p;
  EXPECT_EQ(curves_of(t), want);
  MText mt;
  mt.insert = p;
  EXPECT_EQ(curves_of(mt), want);
  AttDef ad;
  ad.text.insert = p;
  EXPECT_EQ(curves_of(ad), want);
  Insert ins;
  ins.insert = p;
  EXPECT_EQ(curves_of(ins), want);
  Dimension d;
  d.defpt = p;
  d.textMid = {9, 9, 9};
  EXPECT_EQ(curves_of(d), want);
  Image im;
  im.insert = p;
  EXPECT_EQ(curves_of(im), want);
  Table tb;
  tb.insert = p;
  EXPECT_EQ(curves_of(tb), want);
  Tolerance tol;
  tol.insert = p;
  EXPECT_EQ(curves_of(tol), want);
}

TEST(EntityCurves, LwPolylineArcsAgreeWithBulgeArc) {
  LwPolyline pl;
  pl.vertices = {BulgeVertex{{0, 0}, 0.5}, BulgeVertex{{4, 0}, -1.0}, BulgeVertex{{4, 4}, 0.0},
                 BulgeVertex{{0, 4}, 2.0}};
  for (bool closed : {false, true}) {
    pl.closed = closed;
    auto cs = curves_of(pl);
    const std::size_t pieces = closed ? 4 : 3;
    ASSERT_EQ(cs.size(), pieces);
    for (std::size_t i = 0; i < pieces; ++i) {
      const auto& v0 = pl.vertices[i];
      const auto& v1 = pl.vertices[(i + 1) % 4];
      const auto& seg = std::get<prim::Segment>(cs[i]).segment;
      if (auto expect = geom::bulge_arc(v0.p, v1.p, v0.bulge)) {
        const auto& got = std::get<ArcSegment>(seg);
        EXPECT_EQ(got, *expect);
        // The arc's travel starts at the vertex and ends at the next one.
        const Vec2 s = geom::segment_point_at(seg, 0.0), e = geom::segment_point_at(seg, 1.0);
        EXPECT_NEAR(s.distance(v0.p), 0, 1e-12);
        EXPECT_NEAR(e.distance(v1.p), 0, 1e-12);
        // The included angle matches the bulge: sweep = 4·atan(|bulge|).
        EXPECT_NEAR(geom::arc_length(got.arc) / got.arc.radius, 4 * std::atan(std::fabs(v0.bulge)), 1e-12);
      } else {
        EXPECT_EQ(std::get<LineSegment>(seg), (LineSegment{v0.p, v1.p}));
      }
    }
  }
  EXPECT_TRUE(curves_of(LwPolyline{}).empty());
}

TEST(EntityCurves, VertexListKinds) {
  Polyline3d p3;
  p3.points = {{0, 0, 0}, {1, 0, 5}, {1, 1, -5}};
  auto open = all_lines(curves_of(p3));
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[1], (LineSegment{{1, 0}, {1, 1}}));
  p3.closed = true;
  auto closed = all_lines(curves_of(p3));
  ASSERT_EQ(closed.size(), 3u);
  EXPECT_EQ(closed[2], (LineSegment{{1, 1}, {0, 0}}));
  p3.points = {{2, 2, 2}};
  EXPECT_EQ(all_lines(curves_of(p3)), (std::vector<LineSegment>{{{2, 2}, {2, 2}}}));
  p3.points.clear();
  EXPECT_TRUE(curves_of(p3).empty());

  Leader ld;
  ld.vertices = {{0, 0, 1}, {2, 0, 1}, {2, 3, 1}};
  EXPECT_EQ(all_lines(curves_of(ld)), (std::vector<LineSegment>{{{0, 0}, {2, 0}}, {{2, 0}, {2, 3}}}));
}

TEST(EntityCurves, MultileaderLinesThenBlockPoints) {
  MLeader ml;
  MLeaderRoot root;
  root.landing = {50, 50, 0};
  root.dogleg = 3;
  root.leaders = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{5, 5, 0}}};
  ml.roots = {root};
  Insert b1, b2;
  b1.insert = {7, 8, 0};
  b2.insert = {9, 10, 0};
  ml.blocks = {b1, b2};
  auto cs = curves_of(ml);
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_EQ(as_line(cs[0]), (LineSegment{{0, 0}, {1, 0}}));
  EXPECT_EQ(as_line(cs[1]), (LineSegment{{1, 0}, {1, 1}}));
  EXPECT_EQ(cs[2], (CurvePrimitive{prim::Point{{7, 8}}}));
  EXPECT_EQ(cs[3], (CurvePrimitive{prim::Point{{9, 10}}}));
}

TEST(EntityCurves, MultilineElementLines) {
  MLineStyle s;
  s.elements = {MLineElement{1.0}, MLineElement{-1.0}};
  s.startCaps.angle = s.endCaps.angle = kPi / 2;
  s.endCaps.line = true;
  MLine ml = new_mline(s, std::vector<Vec2>{{0, 0}, {10, 0}}, false, MLineJust::Top, 2.0);
  auto cs = curves_of(ml);
  // Elements at offsets 0 and −4 (top justification, scale 2), then the end cap line.
  ASSERT_EQ(cs.size(), 3u);
  auto l0 = as_line(cs[0]), l1 = as_line(cs[1]), cap = as_line(cs[2]);
  EXPECT_NEAR(l0.start.y, 0, 1e-12);
  EXPECT_NEAR(l0.end.y, 0, 1e-12);
  EXPECT_NEAR(l1.start.y, -4, 1e-12);
  EXPECT_NEAR(l1.end.x, 10, 1e-12);
  EXPECT_NEAR(cap.start.x, 10, 1e-12);
  EXPECT_NEAR(cap.end.y, -4, 1e-12);
  EXPECT_EQ(segments_to_curves(mline_curve_segments(ml)), cs);
}

BoundaryLoop tri_loop() {
  BoundaryLoop l;
  l.outer = true;
  l.vertices = {BulgeVertex{{0, 0}}, BulgeVertex{{4, 0}, 1.0}, BulgeVertex{{4, 3}}};
  return l;
}

TEST(EntityCurves, LoopKinds) {
  Hatch h;
  h.loops = {tri_loop()};
  auto cs = curves_of(h);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<ArcSegment>(std::get<prim::Segment>(cs[1]).segment));
  EXPECT_EQ(as_line(cs[2]), (LineSegment{{4, 3}, {0, 0}}));

  MPolygon mp;
  mp.loops = {tri_loop(), tri_loop()};
  EXPECT_EQ(curves_of(mp).size(), 6u);

  Region r;
  r.loops = h.loops;
  EXPECT_EQ(curves_of(r), cs);
  EXPECT_EQ(curves_of(r), segments_to_curves(loops_segments(r.loops)));
  EXPECT_EQ(loop_curves(h.loops), cs);
}

TEST(EntityCurves, SolidAndTraceOutlines) {
  Solid s;
  s.corners = {Vec3{0, 0, 1}, Vec3{1, 0, 1}, Vec3{0, 1, 1}, Vec3{1, 1, 1}};
  const std::vector<CurvePrimitive> want = {prim::Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}};
  EXPECT_EQ(curves_of(s), want);
  Trace t;
  t.corners = s.corners;
  EXPECT_EQ(curves_of(t), want);
}

TEST(EntityCurves, FaceEdges) {
  const std::array<Vec3, 4> quad = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 1, 0}};
  struct Case {
    std::array<Vec3, 4> corners;
    std::uint8_t hidden;
    std::vector<std::size_t> edges;  // starting corners of the expected edges
  } cases[] = {
      {quad, 0, {0, 1, 2, 3}},
      {quad, 0xF, {}},
      {quad, 0b0100, {0, 1, 3}},
      {{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{1, 1, 0}}, 0, {0, 1, 3}},  // triangle
      {{Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 1, 0}, Vec3{0, 1, 0}}, 0, {0, 1, 2, 3}},  // z differs only
      {{Vec3{kNaN, 0, 0}, Vec3{kNaN, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 1, 0}}, 0, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    auto edges = face_edges(c.corners, c.hidden);
    ASSERT_EQ(edges.size(), c.edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
      EXPECT_EQ(edges[k].start.y, c.corners[c.edges[k]].y);
      EXPECT_EQ(edges[k].end.y, c.corners[(c.edges[k] + 1) % 4].y);
    }
    Face3d f;
    f.corners = c.corners;
    f.hidden_edges = c.hidden;
    EXPECT_EQ(curves_of(f).size(), c.edges.size());
  }
  EXPECT_EQ(face_edges(quad, 0, 1, 3).size(), 2u);
  EXPECT_EQ(face_edges(quad, 0, 3, 9).size(), 1u);
  // The zero-length edge (only z differs) becomes a zero-length line in the plane.
  Face3d zf;
  zf.corners = cases[4].corners;
  EXPECT_EQ(as_line(curves_of(zf)[0]), (LineSegment{{0, 0}, {0, 0}}));
}

TEST(EntityCurves, PolyfaceMesh) {
  PolyfaceMesh m;
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}};
  m.faces = {PolyfaceFace{1, 2, -3, 0}, PolyfaceFace{1, 2, 9, 0}, PolyfaceFace{0, 1, 2, 3},
             PolyfaceFace{1, 2, 3, 4}};
  auto lines = all_lines(curves_of(m));
  // Triangle with edges 2 and 3 hidden: two edges; the quad: four.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], (LineSegment{{0, 0}, {1, 0}}));
  EXPECT_EQ(lines[1], (LineSegment{{1, 0}, {1, 1}}));
  EXPECT_EQ(lines[5], (LineSegment{{0, 1}, {0, 0}}));
}

TEST(EntityCurves, ViewportCornersSorted) {
  Viewport v;
  v.center = {10, 20, 0};
  v.width = -4;
  v.height = 2;
  auto lines = all_lines(curves_of(v));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (LineSegment{{8, 19}, {12, 19}}));
  EXPECT_EQ(lines[1], (LineSegment{{12, 19}, {12, 21}}));
  EXPECT_EQ(lines[2], (LineSegment{{12, 21}, {8, 21}}));
  EXPECT_EQ(lines[3], (LineSegment{{8, 21}, {8, 19}}));
}

TEST(EntityCurves, UnderlayOutline) {
  PdfUnderlay u;
  u.insert = {10, 20, 0};
  u.u = {17, 0, 0};
  u.v = {0, 22, 0};
  u.size = {8.5, 11};
  auto lines = all_lines(curves_of(u));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (LineSegment{{10, 20}, {27, 20}}));
  EXPECT_EQ(lines[3], (LineSegment{{10, 42}, {10, 20}}));
  u.clip = {{0, 0}, {8.5, 0}, {0, 11}};
  EXPECT_EQ(curves_of(u).size(), 3u);
}

TEST(EntityCurves, WipeoutClosed) {
  Wipeout w;
  w.boundary = {{0, 0}, {1, 0}, {1, 1}};
  auto lines = all_lines(curves_of(w));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], (LineSegment{{1, 1}, {0, 0}}));
  w.boundary.push_back({0, 0});
  EXPECT_EQ(all_lines(curves_of(w)), lines);
  w.boundary = {{3, 3}};
  EXPECT_TRUE(curves_of(w).empty());
  w.boundary = {{3, 3}, {4, 3}};
  EXPECT_EQ(curves_of(w).size(), 2u);
}

Entity line_entity(double x) { return entity_from_kind(make_kind(Line{{x, 0, 0}, {x, 1, 0}})); }
Entity hatch_entity() {
  Hatch h;
  h.loops = {tri_loop()};
  return entity_from_kind(make_kind(std::move(h)));
}
Entity proxy(std::vector<Entity> graphics) {
  Unknown u;
  u.dxf_type = "ACAD_PROXY_ENTITY";
  u.graphics = std::move(graphics);
  return entity_from_kind(make_kind(std::move(u)));
}

TEST(EntityCurves, ProxyGraphics) {
  Entity p = proxy({hatch_entity(), line_entity(5)});
  // The entity's curves take every graphics entity, hatches included.
  auto cs = entity_curves(p);
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_EQ(as_line(cs[3]), (LineSegment{{5, 0}, {5, 1}}));
  // The proxy builder leaves hatches out.
  const auto& graphics = kind_if<Unknown>(p.kind)->graphics;
  auto pc = proxy_graphics_curves(graphics);
  ASSERT_EQ(pc.size(), 1u);
  EXPECT_EQ(as_line(pc[0]), (LineSegment{{5, 0}, {5, 1}}));
  // Nested proxies contribute their graphics.
  Entity outer = proxy({line_entity(1), proxy({line_entity(2)}), line_entity(3)});
  auto nested = all_lines(entity_curves(outer));
  ASSERT_EQ(nested.size(), 3u);
  EXPECT_EQ(nested[1].start.x, 2);
  EXPECT_TRUE(entity_curves(proxy({})).empty());
}

TEST(EntityCurves, ProxyNestingIsBounded) {
  // A line inside n proxies: 16 levels still show it, deeper nesting gives nothing.
  auto nest = [](int levels) {
    Entity e = line_entity(0);
    for (int i = 0; i < levels; ++i) e = proxy({e, line_entity(i + 1)});
    return e;
  };
  EXPECT_EQ(entity_curves(nest(16)).size(), 17u);
  auto deep = entity_curves(nest(40));
  EXPECT_EQ(deep.size(), 16u);
  // The lines kept are those of the outermost 16 proxies.
  for (const auto& l : all_lines(deep)) EXPECT_GE(l.start.x, 25);
}

TEST(CurvePieces, Builders) {
  std::vector<Vec2> none, one = {{1, 1}}, two = {{0, 0}, {1, 0}}, three = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_TRUE(points_to_segments(none).empty());
  EXPECT_TRUE(points_to_segments(one).empty());
  EXPECT_EQ(points_to_segments(two).size(), 1u);
  EXPECT_TRUE(polygon_outline_curves(none).empty());
  EXPECT_EQ(all_lines(polygon_outline_curves(one)), (std::vector<LineSegment>{{{1, 1}, {1, 1}}}));
  auto tri = all_lines(polygon_outline_curves(three));
  ASSERT_EQ(tri.size(), 3u);
  EXPECT_EQ(tri[2], (LineSegment{{0, 1}, {0, 0}}));
  std::vector<Vec3> v3 = {{0, 0, 1}, {1, 1, 2}};
  EXPECT_EQ(all_lines(vertices3d_to_segments(v3)), (std::vector<LineSegment>{{{0, 0}, {1, 1}}}));
  EXPECT_EQ(all_lines(quad_outline_curves({0, 0}, {1, 0}, {1, 1}, {0, 1})).back(), (LineSegment{{0, 1}, {0, 0}}));
  EXPECT_EQ(all_lines(edges_to_curves({FaceEdge{{0, 0, 5}, {1, 2, 6}}})), (std::vector<LineSegment>{{{0, 0}, {1, 2}}}));

  MLineGeometry g;
  g.pieces = {MLinePiece{{0, 0}, 1, {1, 0}}};
  g.segments = {PolylineSegment{LineSegment{{2, 2}, {3, 3}}}};
  auto segs = mline_pieces_to_segments(g);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(std::get<LineSegment>(segs[0]), (LineSegment{{0, 0}, {1, 0}}));
  EXPECT_EQ(std::get<LineSegment>(segs[1]), (LineSegment{{2, 2}, {3, 3}}));
}

}  // namespace
}  // namespace ovik::doc
