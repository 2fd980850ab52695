#include <gtest/gtest.h>

#include "doc/kinds/all.hpp"
#include "test_util.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "doc/entity/nested_grips.hpp"
#include "doc/entity/grips.hpp"
#include "doc/table_layout.hpp"

using namespace ovik::doc;
using Points = std::vector<Vec2>;

namespace {

using ovik::geom::kPi;

void expect_points_near(const Points& got, const Points& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << what << ", grip " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << what << ", grip " << i;
  }
}

BoundaryLoop loop_of(Points pts) {
  BoundaryLoop l;
  for (Vec2 p : pts) l.vertices.push_back(BulgeVertex{p, 0.5, 1, 1});
  return l;
}

Text text_at(HAlign h, VAlign v, Vec3 insert, std::optional<Vec3> align) {
  Text t;
  t.halign = h;
  t.valign = v;
  t.insert = insert;
  t.alignPt = align;
  return t;
}

Attrib attrib_at(Text text, bool invisible = false, bool locked = false) {
  Attrib a;
  a.text = std::move(text);
  a.invisible = invisible;
  a.modes.lockPosition = locked;
  return a;
}

struct KindCase {
  std::string name;
  EntityKind kind;
  Points want;
};

std::vector<KindCase> one_of_every_kind() {
  std::vector<KindCase> cases;
  cases.push_back({"line", make_kind(Line{{0, 0, 5}, {4, 2, 1}}), {{0, 0}, {2, 1}, {4, 2}}});
  cases.push_back({"point", make_kind(Point{{3, 4, 9}, 1.0}), {{3, 4}}});
  cases.push_back({"circle", make_kind(Circle{{1, 1, 0}, 2}), {{1, 1}, {3, 1}, {1, 3}, {-1, 1}, {1, -1}}});
  // Through angle 0: the middle grip lies at angle 0; a negative radius counts by magnitude.
  cases.push_back({"arc", make_kind(Arc{{0, 0, 0}, -2, 1.5 * kPi, 0.5 * kPi}), {{0, -2}, {2, 0}, {0, 2}, {0, 0}}});
  cases.push_back({"ellipse", make_kind(Ellipse{{1, 1, 0}, {2, 0, 0}, 0.5, 0.3, 1.2}),
                   {{1, 1}, {3, 1}, {1, 2}, {-1, 1}, {1, 0}}});
  {
    // Closed: a line, a counter-clockwise half circle, and the closing line.
    LwPolyline pl;
    pl.vertices = {BulgeVertex{{0, 0}, 0, 0, 0}, BulgeVertex{{2, 0}, 1, 0, 0}, BulgeVertex{{2, 2}, 0, 0, 0}};
    pl.closed = true;
    cases.push_back({"polyline", make_kind(pl), {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 2}, {1, 1}}});
  }
  cases.push_back({"3d polyline", make_kind(Polyline3d{{{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}, true}),
                   {{1, 2}, {4, 5}, {1, 2}}});
  {
    Spline s;
    s.control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    s.fit = {{0, 0}, {3, 1}};
    cases.push_back({"spline", make_kind(s), {{0, 0}, {3, 1}}});
  }
  {
    Helix h;
    h.center = {1, 0, 7};
    h.baseRadius = 1;
    h.topRadius = 2;
    h.turns = 1.25;
    h.startAngle = 0;
    h.ccw = false;  // clockwise: a quarter turn past one full turn ends at -90 degrees
    cases.push_back({"helix", make_kind(h), {{1, 0}, {2, 0}, {1, -2}}});
  }
  cases.push_back({"ray", make_kind(Ray{{1, 1, 0}, {1, 0, 0}}), {{1, 1}, {2, 1}}});
  cases.push_back({"xline", make_kind(XLine{{1, 1, 0}, {0, -3, 0}}), {{1, 1}, {1, -2}}});
  cases.push_back({"text", make_kind(text_at(HAlign::Right, VAlign::Baseline, {1, 1, 0}, Vec3{5, 5, 0})), {{5, 5}}});
  {
    MText m;
    m.insert = {6, 7, 8};
    cases.push_back({"mtext", make_kind(m), {{6, 7}}});
  }
  cases.push_back({"attdef", make_kind(AttDef(attrib_at(text_at(HAlign::Fit, VAlign::Baseline, {1, 1, 0}, Vec3{5, 5, 0})))),
                   {{1, 1}}});
  {
    Insert ins;
    ins.insert = {10, 10, 0};
    ins.attribs = {attrib_at(text_at(HAlign::Center, VAlign::Middle, {1, 1, 0}, Vec3{2, 2, 0})),
                   attrib_at(text_at(HAlign::Left, VAlign::Baseline, {3, 3, 0}, {}), true),
                   attrib_at(text_at(HAlign::Left, VAlign::Top, {4, 4, 0}, Vec3{5, 5, 0}), false, true)};
    // The grip list counts every attribute at its insertion point.
    cases.push_back({"insert", make_kind(ins), {{10, 10}, {1, 1}, {3, 3}, {4, 4}}});
  }
  {
    Dimension d;
    d.p13 = {1, 0, 0};
    d.p14 = {2, 0, 0};
    d.defpt = {3, 0, 0};
    d.textMid = {4, 0, 0};
    d.p15 = {9, 9, 9};
    cases.push_back({"dimension", make_kind(d), {{1, 0}, {2, 0}, {3, 0}, {4, 0}}});
  }
  {
    MLine m;
    m.vertices = {MLineVertex{{0, 0, 0}, {}}, MLineVertex{{5, 0, 0}, {}}, MLineVertex{{5, 5, 0}, {}}};
    cases.push_back({"mline", make_kind(m), {{0, 0}, {5, 0}, {5, 5}}});
  }
  {
    Leader l;
    l.vertices = {{0, 0, 0}, {1, 1, 0}};
    cases.push_back({"leader", make_kind(l), {{0, 0}, {1, 1}}});
  }
  {
    MLeader m;
    MLeaderRoot a;
    a.landing = {10, 0, 0};
    a.leaders = {{{0, 0, 0}, {1, 1, 0}}};
    MLeaderRoot b;
    b.landing = {20, 0, 0};
    b.leaders = {{{2, 2, 0}, {1, 1, 0}}};
    m.roots = {a, b};
    cases.push_back({"mleader", make_kind(m), {{0, 0}, {1, 1}, {2, 2}, {1, 1}, {10, 0}, {20, 0}}});
  }
  {
    Hatch h;
    h.loops = {loop_of({{0, 0}, {4, 0}, {kNaN, 100}}), loop_of({{-2, 6}})};
    cases.push_back({"hatch", make_kind(h), {{1, 3}}});
  }
  {
    MPolygon m;
    m.loops = {loop_of({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), loop_of({{1, 1}, {2, 1}, {1, 1}})};
    cases.push_back({"mpolygon", make_kind(m), {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {2, 1}, {1, 1}}});
  }
  const std::array<Vec3, 4> corners{Vec3{0, 0, 1}, Vec3{2, 0, 1}, Vec3{0, 2, 1}, Vec3{2, 2, 1}};
  const Points corner_grips = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
  cases.push_back({"solid", make_kind(Solid{corners}), corner_grips});
  cases.push_back({"trace", make_kind(Trace{corners}), corner_grips});
  cases.push_back({"3d face", make_kind(Face3d{corners, 0b0101}), corner_grips});
  {
    PolyfaceMesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}};
    m.faces = {{1, 2, 3, 0}};
    cases.push_back({"polyface mesh", make_kind(m), {{0, 0}, {1, 0}, {1, 1}}});
  }
  {
    // A half circle below the chord from (0, 0) to (2, 0): the box reaches down to y = -1.
    Region r;
    BoundaryLoop l;
    l.vertices = {BulgeVertex{{0, 0}, 1, 0, 0}, BulgeVertex{{2, 0}, 0, 0, 0}};
    r.loops = {l};
    cases.push_back({"region", make_kind(r), {{1, -0.5}}});
  }
  {
    Viewport v;
    v.center = {10, 10, 0};
    v.width = -4;  // a negative size still gives ordered corners
    v.height = 2;
    cases.push_back({"viewport", make_kind(v), {{8, 9}, {12, 9}, {12, 11}, {8, 11}}});
  }
  {
    Image im;
    im.insert = {3, 3, 3};
    im.u = {1, 0, 0};
    cases.push_back({"image", make_kind(im), {{3, 3}}});
  }
  {
    PdfUnderlay u;
    u.insert = {10, 20, 0};
    u.u = {17, 0, 0};
    u.v = {0, 22, 0};
    u.size = {8.5, 11};
    cases.push_back({"pdf underlay", make_kind(u), {{10, 20}, {10, 20}, {27, 20}, {27, 42}, {10, 42}}});
  }
  cases.push_back({"wipeout", make_kind(Wipeout{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}), {{0, 0}, {1, 0}, {1, 1}}});
  {
    Table t = new_table();
    t.insert = {10, 20, 0};
    t.colWidths = {3, 4, 5};
    t.rowHeights = {2, 2, 2};
    t.breaks = TableBreak{};
    t.breaks->enabled = true;
    t.breaks->height = 4;
    t.breaks->spacing = 1;
    cases.push_back({"table", make_kind(t), {{10, 20}, {23, 20}, {13, 20}, {17, 20}, {10, 18}, {10, 16}}});
  }
  {
    Tolerance t;
    t.insert = {5, 6, 7};
    t.dir = {1, 0, 0};
    cases.push_back({"tolerance", make_kind(t), {{5, 6}}});
  }
  {
    Unknown u;
    u.dxf_type = "ACAD_PROXY_ENTITY";
    u.graphics.push_back(entity_from_kind(make_kind(Point{{1, 1, 0}, 0})));
    cases.push_back({"proxy", make_kind(u), {}});
  }
  return cases;
}

}  // namespace

TEST(EntityGrips, OneOfEveryKindInItsOrder) {
  std::set<KindIndex> seen;
  for (const KindCase& c : one_of_every_kind()) {
    seen.insert(kind_index(c.kind));
    expect_points_near(entity_grip_points(c.kind), c.want, c.name);
  }
  EXPECT_EQ(seen.size(), kKindCount);
}

TEST(EntityGrips, ArcMiddleGrip) {
  // Equal start and end: a full circle, the middle grip opposite the start.
  expect_points_near(entity_grip_points(make_kind(Arc{{1, 1, 0}, 1, 0.5 * kPi, 0.5 * kPi})),
                     {{1, 2}, {1, 0}, {1, 2}, {1, 1}}, "full arc");
  // Angles outside [0, 2pi) and a non-finite one are reduced first.
  expect_points_near(entity_grip_points(make_kind(Arc{{0, 0, 0}, 1, -0.5 * kPi, kNaN})),
                     {{0, -1}, {std::sqrt(0.5), -std::sqrt(0.5)}, {1, 0}, {0, 0}}, "reduced angles");
}

TEST(EntityGrips, PolylineVerticesAndPieceMidpoints) {
  auto grips = [](std::vector<BulgeVertex> vertices, bool closed) {
    LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = closed;
    return entity_grip_points(make_kind(pl));
  };
  auto v = [](double x, double y, double bulge = 0) { return BulgeVertex{{x, y}, bulge, 0, 0}; };
  // Open, straight: vertex, midpoint, vertex, midpoint, vertex.
  EXPECT_EQ(grips({v(0, 0), v(2, 0), v(2, 2)}, false), (Points{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
  // A clockwise half circle has its middle grip on the arc too.
  expect_points_near(grips({v(2, 0, -1), v(2, 2)}, false), {{2, 0}, {1, 1}, {2, 2}}, "clockwise arc");
  // A repeated vertex makes no piece; later midpoints pair with the piece list's entries.
  EXPECT_EQ(grips({v(0, 0), v(0, 0), v(2, 0)}, false), (Points{{0, 0}, {1, 0}, {0, 0}, {2, 0}}));
  EXPECT_EQ(grips({v(5, 5)}, true), (Points{{5, 5}}));
  EXPECT_TRUE(grips({}, false).empty());
}

TEST(EntityGrips, SplineShowsFitPointsOrElseControlPoints) {
  Spline s;
  s.control = {{0, 0}, {1, 1}, {2, 0}};
  EXPECT_EQ(entity_grip_points(make_kind(s)), (Points{{0, 0}, {1, 1}, {2, 0}}));
  s.fit = {{5, 5}};
  EXPECT_EQ(entity_grip_points(make_kind(s)), (Points{{5, 5}}));
}

TEST(EntityGrips, TextJustificationPoint) {
  const Vec3 ins{1, 1, 0};
  const Vec3 al{5, 5, 0};
  struct Case {
    HAlign h;
    VAlign v;
    bool has_align;
    Vec2 want;
  };
  const Case cases[] = {
      {HAlign::Left, VAlign::Baseline, true, {1, 1}},  {HAlign::Left, VAlign::Bottom, true, {5, 5}},
      {HAlign::Left, VAlign::Top, true, {5, 5}},       {HAlign::Center, VAlign::Baseline, true, {5, 5}},
      {HAlign::Right, VAlign::Baseline, true, {5, 5}}, {HAlign::Right, VAlign::Baseline, false, {1, 1}},
      {HAlign::Middle, VAlign::Middle, true, {5, 5}},  {HAlign::Aligned, VAlign::Baseline, true, {1, 1}},
      {HAlign::Fit, VAlign::Baseline, true, {1, 1}},   {HAlign::Fit, VAlign::Top, true, {1, 1}},
  };
  for (const Case& c : cases) {
    const Text t = text_at(c.h, c.v, ins, c.has_align ? std::optional<Vec3>(al) : std::nullopt);
    EXPECT_EQ(entity_grip_points(make_kind(t)), Points{c.want}) << int(c.h) << ' ' << int(c.v);
    EXPECT_EQ(entity_grip_points(make_kind(AttDef(attrib_at(t)))), Points{c.want}) << int(c.h) << ' ' << int(c.v);
  }
}

TEST(EntityGrips, HatchCentreSkipsNonFiniteVertices) {
  Hatch h;
  EXPECT_EQ(entity_grip_points(make_kind(h)), (Points{{0, 0}}));
  h.loops = {loop_of({{kNaN, 1}, {std::numeric_limits<double>::infinity(), 0}})};
  EXPECT_EQ(entity_grip_points(make_kind(h)), (Points{{0, 0}}));
  // The centre of a box near the largest doubles does not overflow.
  const double big = std::numeric_limits<double>::max();
  h.loops = {loop_of({{big, big}, {big / 2, big}})};
  expect_points_near(entity_grip_points(make_kind(h)), {{0.75 * big, big}}, "huge hatch");
}

TEST(EntityGrips, RegionWithoutVerticesGripsAtTheOrigin) {
  Region r;
  EXPECT_EQ(entity_grip_points(make_kind(r)), (Points{{0, 0}}));
  r.loops = {BoundaryLoop{}, BoundaryLoop{}};
  EXPECT_EQ(entity_grip_points(make_kind(r)), (Points{{0, 0}}));
}

TEST(EntityGrips, LineMidpointDoesNotOverflow) {
  const double big = std::numeric_limits<double>::max();
  const Points g = entity_grip_points(make_kind(Line{{big, -big, 0}, {big, big, 0}}));
  EXPECT_EQ(g[1], (Vec2{big, 0}));
}

TEST(EntityGrips, WipeoutDropsOnlyAnExactClosingRepeat) {
  struct Case {
    Points boundary;
    Points want;
  };
  const Case cases[] = {
      {{}, {}},
      {{{1, 1}}, {{1, 1}}},
      {{{1, 1}, {1, 1}}, {{1, 1}}},
      {{{0, 0}, {1, 0}, {0, 1e-15}}, {{0, 0}, {1, 0}, {0, 1e-15}}},
      {{{0, 0}, {1, 0}, {0, 0}, {0, 0}}, {{0, 0}, {1, 0}, {0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(entity_grip_points(make_kind(Wipeout{c.boundary})), c.want);
  // A NaN point never equals itself: the list is not closed, and passes through.
  EXPECT_EQ(entity_grip_points(make_kind(Wipeout{{{kNaN, 0}, {1, 0}, {kNaN, 0}}})).size(), 3u);
}

TEST(GripPieces, BlockReferenceAttributes) {
  const Vec3 ins{1, 1, 0};
  const Vec3 al{5, 5, 0};
  struct Case {
    std::string name;
    std::vector<Attrib> attribs;
    Points want;
  };
  const Case cases[] = {
      {"no attributes", {}, {{10, 10}}},
      {"invisible", {attrib_at(text_at(HAlign::Center, VAlign::Middle, ins, al), true)}, {{10, 10}}},
      {"position-locked", {attrib_at(text_at(HAlign::Center, VAlign::Middle, ins, al), false, true)}, {{10, 10}}},
      {"centre middle", {attrib_at(text_at(HAlign::Center, VAlign::Middle, ins, al))}, {{10, 10}, {5, 5}}},
      {"left baseline", {attrib_at(text_at(HAlign::Left, VAlign::Baseline, ins, al))}, {{10, 10}, {1, 1}}},
      {"left top", {attrib_at(text_at(HAlign::Left, VAlign::Top, ins, al))}, {{10, 10}, {5, 5}}},
      {"right without alignment point", {attrib_at(text_at(HAlign::Right, VAlign::Baseline, ins, {}))}, {{10, 10}, {1, 1}}},
      {"aligned", {attrib_at(text_at(HAlign::Aligned, VAlign::Top, ins, al))}, {{10, 10}, {1, 1}}},
      {"mixed, in order",
       {attrib_at(text_at(HAlign::Fit, VAlign::Baseline, {7, 7, 0}, al)),
        attrib_at(text_at(HAlign::Center, VAlign::Middle, ins, al), true),
        attrib_at(text_at(HAlign::Middle, VAlign::Baseline, ins, Vec3{8, 8, 0}))},
       {{10, 10}, {7, 7}, {8, 8}}},
  };
  for (const Case& c : cases) {
    Insert i;
    i.insert = {10, 10, 3};
    i.attribs = c.attribs;
    EXPECT_EQ(insert_grip_points(i), c.want) << c.name;
  }
}

TEST(GripPieces, NestedListsAreConcatenatedAsTheyAre) {
  MLeader m;
  EXPECT_TRUE(mleader_grip_points(m).empty());
  MLeaderRoot a;
  a.landing = {9, 9, 0};
  a.leaders = {{{0, 0, 0}, {1, 0, 0}}, {}, {{2, 0, 0}}};
  MLeaderRoot b;  // a root without lines still has its landing
  b.landing = {8, 8, 0};
  m.roots = {a, b};
  EXPECT_EQ(mleader_grip_points(m), (Points{{0, 0}, {1, 0}, {2, 0}, {9, 9}, {8, 8}}));

  MPolygon p;
  p.loops = {loop_of({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), loop_of({}), loop_of({{5, 5}, {6, 5}, {5, 6}})};
  EXPECT_EQ(mpolygon_grip_points(p).size(), 7u);

  PdfUnderlay u;
  u.insert = {1, 2, 0};
  u.u = {2, 0, 0};
  u.v = {0, 2, 0};
  u.size = {1, 1};
  u.clip = {{1, 1}, {0, 0}};
  EXPECT_EQ(underlay_grip_points(u), (Points{{1, 2}, {1, 2}, {3, 2}, {3, 4}, {1, 4}}));
  // Without a clip: the frame of the page, placed as the outline places it.
  u.clip.clear();
  u.size = {2, 4};
  EXPECT_EQ(underlay_grip_points(u), (Points{{1, 2}, {1, 2}, {3, 2}, {3, 4}, {1, 4}}));
}

TEST(PointList, SetVertex) {
  const Vec2 A{0, 0}, B{1, 0}, C{1, 1}, X{5, 5};
  struct Case {
    std::string name;
    Points list;
    std::size_t index;
    Vec2 to;
    bool want_ok;
    Points want;
  };
  const Case cases[] = {
      {"closed list, first point", {A, B, C, A}, 0, X, true, {X, B, C, X}},
      {"closed list, middle point", {A, B, C, A}, 1, X, true, {A, X, C, A}},
      {"closed list, the repeat", {A, B, C, A}, 3, X, false, {A, B, C, A}},
      {"open list, moved onto the first", {A, B, C}, 2, A, true, {A, B, A, A}},
      {"open list, first moved onto the last", {A, B, C}, 0, C, true, {C, B, C, C}},
      {"open list, plain move", {A, B, C}, 2, X, true, {A, B, X}},
      {"past the end", {A, B, C}, 3, X, false, {A, B, C}},
      {"empty", {}, 0, X, false, {}},
      {"one point", {A}, 0, X, true, {X}},
      {"two equal points", {A, A}, 0, X, true, {X, X}},
      {"two equal points, second", {A, A}, 1, X, false, {A, A}},
      {"not finite", {A, B, C}, 1, {kNaN, 0}, false, {A, B, C}},
      {"infinite", {A, B, C}, 1, {0, std::numeric_limits<double>::infinity()}, false, {A, B, C}},
  };
  for (const Case& c : cases) {
    Points list = c.list;
    EXPECT_EQ(set_point_list_vertex(list, c.index, c.to.x, c.to.y), c.want_ok) << c.name;
    EXPECT_EQ(list, c.want) << c.name;
  }
}

TEST(PointList, CloseCopiesOnlyWhenItAppends) {
  const Vec2 A{0, 0}, B{1, 0};
  const Points open = {A, B};
  const ClosedPointList closed = close_point_list(open);
  EXPECT_TRUE(closed.appended());
  EXPECT_EQ(closed.points(), (Points{A, B, A}));
  EXPECT_NE(&closed.points(), &open);

  for (const Points& unchanged : {Points{A, B, A}, Points{A}, Points{}}) {
    const ClosedPointList same = close_point_list(unchanged);
    EXPECT_FALSE(same.appended());
    EXPECT_EQ(&same.points(), &unchanged);  // the caller's own list, not a copy
  }

  // Taking a list over appends in place and hands the same buffer on.
  Points owned = {A, B, A};
  const Vec2* buffer = owned.data();
  Points taken = close_point_list(std::move(owned)).take();
  EXPECT_EQ(taken.data(), buffer);
  EXPECT_EQ(close_point_list(Points{A, B}).take(), (Points{A, B, A}));
  EXPECT_EQ(close_point_list(open).take(), (Points{A, B, A}));
}
