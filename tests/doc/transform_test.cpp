#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "doc/entity/transform.hpp"
#include "doc/visit_kind.hpp"
#include "test_util.hpp"

using namespace ovik::doc;
using ovik::geom::Affine2;
using ovik::geom::kPi;
using ovik::geom::kTwoPi;

namespace {

constexpr double kEps = 1e-9;

Affine2 rotation(double angle, Vec2 about = {3, -2}) { return ovik::geom::rotation_about(about, angle); }
Affine2 scaling(double f, Vec2 about = {1, 4}) { return ovik::geom::scale_about(about, f); }
// A mirror about a vertical line: the mapped x axis points at π.
Affine2 mirror_vertical(double x = 4) { return ovik::geom::mirror_about_line({x, 0}, {x, 1}); }
const Affine2 kMirrorY{-1, 0, 0, 1, 0, 0};  // about the y axis

BoundaryLoop loop_of(std::vector<BulgeVertex> v) {
  BoundaryLoop l;
  l.vertices = std::move(v);
  l.outer = true;
  return l;
}

Text sample_text() {
  Text t;
  t.insert = {1, 2, 3};
  t.alignPt = Vec3{4, 5, 6};
  t.height = 2.5;
  t.value = "A";
  t.rotation = 0.3;
  t.widthFactor = 1;
  return t;
}

MText sample_mtext() {
  MText t;
  t.insert = {-3, 7, 1};
  t.height = 1.5;
  t.width = 20;
  t.rotation = 1.1;
  t.contents = "M";
  t.columns = MTextColumns{MTextColumnType::Dynamic, 2, 0.5, 12, false, {10, 11}, false};
  return t;
}

Attrib sample_attrib(bool multiline) {
  Attrib a;
  a.tag = "T";
  a.text = sample_text();
  if (multiline) a.multiline = AttribMultiline{sample_mtext(), "R"};
  return a;
}

Insert sample_insert() {
  Insert r;
  r.block = "B";
  r.insert = {5, 6, 2};
  r.scale = {1.5, 2, 3};
  r.rotation = 0.4;
  r.attribs = {sample_attrib(false), sample_attrib(true)};
  r.cols = 2;
  r.rows = 3;
  r.colSpacing = 4;
  r.rowSpacing = 5;
  return r;
}

// One of every kind, with every field the transform touches set to a distinct value.
std::vector<std::pair<std::string, EntityKind>> samples() {
  std::vector<std::pair<std::string, EntityKind>> out;
  auto add = [&](std::string name, EntityKind k) { out.emplace_back(std::move(name), std::move(k)); };
  add("Line", make_kind(Line{{1, 2, 3}, {4, -5, 6}}));
  add("Point", make_kind(Point{{1, 2, 3}, 0.5}));
  add("Circle", make_kind(Circle{{1, 2, 3}, 4}));
  add("Arc", make_kind(Arc{{1, 2, 3}, 4, 0.25, 2.0}));
  add("Ellipse", make_kind(Ellipse{{1, 2, 3}, {3, 1, 0}, 0.5, 0.3, 4.0}));
  add("LwPolyline", make_kind(LwPolyline{{{{0, 0}, 0.5, 1, 2}, {{3, 1}, -0.25, 0.5, 0.75}, {{4, 4}, 0, 0, 0}}, true, 0.2, 7, true}));
  add("Polyline3d", make_kind(Polyline3d{{{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}, false}));
  {
    Spline sp;
    sp.degree = 2;
    sp.knots = {0, 0, 0, 1, 1, 1};
    sp.control = {{0, 0}, {1, 2}, {3, 0}};
    sp.fit = {{0, 0}, {3, 0}};
    sp.fit_opts.start_tangent = Vec2{3, 4};
    sp.fit_opts.end_tangent = Vec2{1, 0};
    add("Spline", make_kind(sp));
  }
  add("Helix", make_kind(Helix{{1, 2, 3}, 2, 1, 10, 3, 0.7, true, HelixConstrain::Turns}));
  add("Ray", make_kind(Ray{{1, 2, 3}, {0.6, 0.8, 0}}));
  add("XLine", make_kind(XLine{{-1, 2, 3}, {0, 1, 0}}));
  add("Text", make_kind(sample_text()));
  add("MText", make_kind(sample_mtext()));
  add("AttDef", make_kind(AttDef(sample_attrib(true))));
  add("Insert", make_kind(sample_insert()));
  {
    Dimension d;
    d.kind = DimLinear{0.6};
    d.defpt = {1, 2, 0};
    d.textMid = {3, 4, 0};
    d.p13 = {5, 6, 0};
    d.p14 = {7, 8, 0};
    d.p15 = {9, 1, 0};
    d.p16 = {2, 3, 0};
    d.measurement = 7.5;
    d.insertionPoint = {1, 1, 0};
    d.marks.oblique = 0.9;
    d.marks.jogLine = Vec3{1, 1, 0};
    d.marks.jogged = DimJogged{{2, 2, 0}, {3, 3, 0}};
    d.marks.breaks = {DimBreak{{Handle{5}}, {4, 4, 0}, 0.5, true}};
    add("Dimension", make_kind(d));
  }
  {
    MLine ml;
    ml.style = "STANDARD";
    ml.scale = 2;
    ml.vertices = {{{0, 0, 1}, {MLineCut{0, 0.5, 1.5}}}, {{5, 1, 1}, {}}};
    add("MLine", make_kind(ml));
  }
  add("Leader", make_kind(Leader{{{0, 0, 0}, {2, 3, 0}, {5, 3, 0}}, "Standard", true, false}));
  {
    MLeader ml;
    ml.roots = {MLeaderRoot{{5, 3, 0}, 1, {{{0, 0, 0}, {2, 3, 0}}, {{1, -1, 0}, {4, 2, 0}}}}};
    ml.text = sample_mtext();
    ml.blocks = {sample_insert()};
    add("MLeader", make_kind(ml));
  }
  {
    Hatch h;
    h.pattern = "ANSI31";
    h.loops = {loop_of({{{0, 0}, 0.3, 0, 0}, {{4, 0}, 0, 0, 0}, {{4, 3}, -0.2, 0, 0}})};
    h.scale = 2;
    h.angle = 0.8;
    h.elevation = 3;
    h.origin = {1, 1};
    add("Hatch", make_kind(h));
  }
  {
    MPolygon m;
    m.loops = {loop_of({{{0, 0}, 0.3, 0, 0}, {{4, 0}, 0, 0, 0}, {{4, 3}, 0, 0, 0}})};
    m.scale = 1.5;
    m.angle = 0.2;
    m.origin = {2, -1};
    add("MPolygon", make_kind(m));
  }
  add("Solid", make_kind(Solid{{{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}}}));
  add("Trace", make_kind(Trace{{{{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}}}}));
  add("Face3d", make_kind(Face3d{{{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}}}, 5}));
  add("PolyfaceMesh", make_kind(PolyfaceMesh{{{0, 0, 0}, {1, 0, 1}, {1, 1, 2}}, {{1, 2, 3, 0}}}));
  add("Region", make_kind(Region{{loop_of({{{0, 0}, 0.5, 0, 0}, {{3, 0}, 0, 0, 0}, {{3, 3}, 0, 0, 0}})}}));
  {
    Viewport v;
    v.center = {5, 5, 0};
    v.width = 10;
    v.height = 8;
    v.viewCenter = {1, 1};
    v.viewHeight = 3;
    v.twist = 0.1;
    add("Viewport", make_kind(v));
  }
  {
    Image im;
    im.insert = {1, 2, 3};
    im.u = {0.5, 0.1, 0};
    im.v = {-0.1, 0.5, 0};
    im.size = {100, 80};
    add("Image", make_kind(im));
  }
  {
    PdfUnderlay u;
    u.insert = {1, 2, 3};
    u.u = {2, 0, 0};
    u.v = {0, 2, 0};
    add("PdfUnderlay", make_kind(u));
  }
  add("Wipeout", make_kind(Wipeout{{{0, 0}, {2, 0}, {2, 1}}}));
  {
    Table t;
    t.insert = {1, 2, 0};
    t.colWidths = {3, 4};
    t.rowHeights = {1, 2};
    t.textHeight = 0.25;
    TableBreak b;
    b.enabled = true;
    b.height = 5;
    b.heights = {3, 4};
    b.spacing = 1;
    b.offsets = {{1, 0}, {0, 2}};
    t.breaks = b;
    add("Table", make_kind(t));
  }
  add("Tolerance", make_kind(Tolerance{{1, 2, 0}, {0.8, 0.6, 0}, "Standard", "{\\Fgdt;j}"}));
  add("Unknown", make_kind(Unknown{"ACAD_PROXY_ENTITY", {DxfGroup{10, "1.0"}}, {}}));
  return out;
}

// The numbers a kind carries, each with what it is: 'p' an x or y of a point or a mapped vector,
// 'z' a height, 's' a size, 'd' a component of a unit direction, 'k' a number no map changes.
// Angles go in as their cosine and sine ('d') so that 0 and 2π agree.
struct Numbers {
  std::vector<double> v;
  std::string what;
  void put(double x, char tag) {
    v.push_back(x);
    what.push_back(tag);
  }
  void n(double x) { put(x, 'k'); }
  void sz(double x) { put(x, 's'); }
  void a(double x) {
    put(std::cos(x), 'd');
    put(std::sin(x), 'd');
  }
  void p(Vec2 q) {
    put(q.x, 'p');
    put(q.y, 'p');
  }
  void p(Vec3 q) {
    p(q.xy());
    put(q.z, 'z');
  }
  void dir(Vec3 q) {
    put(q.x, 'd');
    put(q.y, 'd');
    put(q.z, 'z');
  }
  void loops(const std::vector<BoundaryLoop>& ls) {
    for (const auto& l : ls)
      for (const auto& x : l.vertices) p(x.p), n(x.bulge), n(x.start_width), n(x.end_width);
  }
  void columns(const std::optional<MTextColumns>& c) {
    if (!c) return;
    sz(c->gutter), sz(c->height);
    for (double h : c->heights) sz(h);
  }
  void text(const Text& t) {
    p(t.insert);
    if (t.alignPt) p(*t.alignPt);
    sz(t.height), a(t.rotation), n(t.widthFactor), n(t.oblique);
  }
  void mtext(const MText& t) { p(t.insert), sz(t.height), sz(t.width), a(t.rotation), n(t.lineSpacing), columns(t.columns); }
  void attrib(const Attrib& x) {
    text(x.text);
    if (x.multiline) mtext(x.multiline->mtext);
  }
  void insert(const Insert& r) {
    p(r.insert), sz(r.scale.x), sz(r.scale.y), sz(r.scale.z), a(r.rotation), sz(r.colSpacing), sz(r.rowSpacing);
    for (const auto& x : r.attribs) attrib(x);
  }

  void operator()(const Line& l) { p(l.a), p(l.b); }
  void operator()(const Point& x) { p(x.p), a(x.angle); }
  void operator()(const Circle& c) { p(c.center), sz(c.radius); }
  void operator()(const Arc& x) { p(x.center), sz(x.radius), a(x.start), a(x.end); }
  void operator()(const Ellipse& e) { p(e.center), p(e.major), n(e.ratio), a(e.start), a(e.end); }
  void operator()(const LwPolyline& pl) {
    for (const auto& x : pl.vertices) p(x.p), n(x.bulge), sz(x.start_width), sz(x.end_width);
    sz(pl.const_width), n(pl.elevation);
  }
  void operator()(const Polyline3d& pl) {
    for (const auto& q : pl.points) p(q);
  }
  void operator()(const Spline& s) {
    for (const auto& q : s.control) p(q);
    for (const auto& q : s.fit) p(q);
    // End tangents turn with the map and keep their lengths.
    if (s.fit_opts.start_tangent) put(s.fit_opts.start_tangent->x, 'd'), put(s.fit_opts.start_tangent->y, 'd');
    if (s.fit_opts.end_tangent) put(s.fit_opts.end_tangent->x, 'd'), put(s.fit_opts.end_tangent->y, 'd');
  }
  void operator()(const Helix& h) {
    p(h.center), sz(h.baseRadius), sz(h.topRadius), sz(h.height), n(h.turns), a(h.startAngle), n(h.ccw);
  }
  void operator()(const Ray& r) { p(r.base), dir(r.dir); }
  void operator()(const XLine& r) { p(r.base), dir(r.dir); }
  void operator()(const Text& t) { text(t); }
  void operator()(const MText& t) { mtext(t); }
  void operator()(const AttDef& x) { attrib(x); }
  void operator()(const Insert& r) { insert(r); }
  void operator()(const Dimension& d) {
    for (const Vec3& q : {d.defpt, d.textMid, d.p13, d.p14, d.p15, d.p16}) p(q);
    if (auto* lin = std::get_if<DimLinear>(&d.kind)) a(lin->rotation);
    if (d.marks.oblique) a(*d.marks.oblique);
    if (d.marks.jogLine) p(*d.marks.jogLine);
    if (d.marks.jogged) p(d.marks.jogged->center), p(d.marks.jogged->jog);
    for (const auto& b : d.marks.breaks) p(b.at), sz(b.size);
    n(d.measurement), n(d.textRotation), n(d.insertionPoint.x), n(d.insertionPoint.y);
  }
  void operator()(const MLine& ml) {
    sz(ml.scale);
    for (const auto& x : ml.vertices) {
      p(x.p);
      for (const auto& c : x.cuts) sz(c.start), sz(c.end);
    }
  }
  void operator()(const Leader& l) {
    for (const auto& q : l.vertices) p(q);
  }
  void operator()(const MLeader& ml) {
    for (const auto& r : ml.roots) {
      p(r.landing), n(r.dogleg);
      for (const auto& line : r.leaders)
        for (const auto& q : line) p(q);
    }
    if (ml.text) mtext(*ml.text);
    for (const auto& b : ml.blocks) insert(b);
    n(ml.arrowSize);
  }
  void operator()(const Hatch& h) { loops(h.loops), sz(h.scale), a(h.angle), p(h.origin), n(h.elevation); }
  void operator()(const MPolygon& h) { loops(h.loops), sz(h.scale), a(h.angle), p(h.origin), n(h.elevation); }
  void operator()(const Solid& q) {
    for (const auto& c : q.corners) p(c);
  }
  void operator()(const Trace& q) {
    for (const auto& c : q.corners) p(c);
  }
  void operator()(const Face3d& q) {
    for (const auto& c : q.corners) p(c);
  }
  void operator()(const PolyfaceMesh& m) {
    for (const auto& q : m.vertices) p(q);
  }
  void operator()(const Region& r) { loops(r.loops); }
  void operator()(const Viewport& v) { p(v.center), sz(v.width), sz(v.height), n(v.viewHeight), a(v.twist); }
  void operator()(const Image& im) { p(im.insert), p(im.u), p(im.v), n(im.size.x), n(im.size.y); }
  void operator()(const PdfUnderlay& u) { p(u.insert), p(u.u), p(u.v); }
  void operator()(const Wipeout& w) {
    for (const auto& q : w.boundary) p(q);
  }
  void operator()(const Table& t) {
    p(t.insert), sz(t.textHeight);
    for (double x : t.colWidths) sz(x);
    for (double x : t.rowHeights) sz(x);
    if (t.breaks) {
      sz(t.breaks->height), sz(t.breaks->spacing);
      for (double x : t.breaks->heights) sz(x);
      for (const auto& q : t.breaks->offsets) p(q);
    }
  }
  void operator()(const Tolerance& t) { p(t.insert), dir(t.dir); }
  void operator()(const Unknown& u) { n(static_cast<double>(u.tags.size())); }
};

Numbers numbers_of(const EntityKind& k) {
  Numbers n;
  visit_kind([&](const auto& data) { n(data); }, k);
  return n;
}

std::vector<double> numbers(const EntityKind& k) { return numbers_of(k).v; }

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], kEps * std::max(1.0, std::fabs(want[i]))) << what << " number " << i;
  }
}

double angle_diff(double a, double b) { return std::remainder(a - b, kTwoPi); }

EntityKind transformed(EntityKind k, const Affine2& m) {
  transform_entity_2d(k, m);
  return k;
}

// A copy of the kind data (so that it may be taken from a temporary).
template <class T>
T data(const EntityKind& k) {
  return *kind_if<T>(k);
}

}  // namespace

// Every kind comes back to where it was after a map and its inverse, and the dimension's
// drawn block is dropped on the way.
TEST(TransformEntity, EveryKindReturnsUnderAMapAndItsInverse) {
  struct Case {
    const char* name;
    Affine2 there;
    Affine2 back;
  };
  const std::vector<Case> cases = {
      {"rotation", rotation(0.7), rotation(-0.7)},
      {"rotation past a half turn", rotation(4.0, {-2, 5}), rotation(-4.0, {-2, 5})},
      {"uniform scale", scaling(2.5), scaling(1 / 2.5)},
      {"translation", Affine2::translation({10, -3}), Affine2::translation({-10, 3})},
      // A mirror whose x axis maps to π undoes itself under every kind's mirror rule.
      {"mirror about a vertical line", mirror_vertical(), mirror_vertical()},
      {"mirror and scale", ovik::geom::affine_mul(mirror_vertical(1), scaling(3, {0, 0})),
       ovik::geom::affine_mul(scaling(1.0 / 3, {0, 0}), mirror_vertical(1))},
  };
  for (const auto& c : cases) {
    for (auto& [name, kind] : samples()) {
      EntityKind k = kind;
      transform_entity_2d(k, c.there);
      transform_entity_2d(k, c.back);
      expect_near_all(numbers(k), numbers(kind), std::string(c.name) + " / " + name);
    }
  }
}

// A uniform scale about the origin multiplies every coordinate and every size by its factor
// and leaves heights, directions, angles and everything else as they were.
TEST(TransformEntity, UniformScaleReachesEverySize) {
  for (auto& [name, kind] : samples()) {
    const Numbers before = numbers_of(kind);
    const Numbers after = numbers_of(transformed(kind, scaling(2.5, {0, 0})));
    ASSERT_EQ(after.what, before.what) << name;
    for (std::size_t i = 0; i < before.v.size(); ++i) {
      const char tag = before.what[i];
      const double want = (tag == 'p' || tag == 's') ? before.v[i] * 2.5 : before.v[i];
      EXPECT_NEAR(after.v[i], want, kEps * std::max(1.0, std::fabs(want))) << name << " number " << i << " (" << tag << ")";
    }
  }
}

TEST(TransformEntity, TranslationKeepsSizesAndAngles) {
  const Affine2 t = Affine2::translation({7, 9});
  for (auto& [name, kind] : samples()) {
    const EntityKind k = transformed(kind, t);
    if (auto* c = kind_if<Circle>(k)) {
      EXPECT_EQ(c->radius, 4) << name;
    }
    if (auto* a = kind_if<Arc>(k)) {
      EXPECT_NEAR(a->start, 0.25, kEps);
      EXPECT_NEAR(a->end, 2.0, kEps);
    }
    if (auto* r = kind_if<Insert>(k)) {
      EXPECT_EQ(r->scale, (Vec3{1.5, 2, 3}));
      EXPECT_NEAR(r->rotation, 0.4, kEps);
    }
    if (auto* l = kind_if<Line>(k)) {
      EXPECT_EQ(l->a, (Vec3{8, 11, 3}));
      EXPECT_EQ(l->b, (Vec3{11, 4, 6}));
    }
  }
}

TEST(TransformEntity, QuarterTurnPerKind) {
  const Affine2 q = ovik::geom::rotation_about({0, 0}, kPi / 2);
  const auto all = samples();
  auto find = [&](const std::string& n) {
    for (auto& [name, k] : all)
      if (name == n) return transformed(k, q);
    return EntityKind{};
  };
  auto near3 = [](Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, kEps);
    EXPECT_NEAR(got.y, want.y, kEps);
    EXPECT_NEAR(got.z, want.z, kEps);
  };
  near3(data<Line>(find("Line")).a, {-2, 1, 3});  // z stays
  EXPECT_NEAR(data<Point>(find("Point")).angle, 0.5, kEps);  // a point's angle never turns
  const Arc& arc = data<Arc>(find("Arc"));
  EXPECT_NEAR(arc.start, 0.25 + kPi / 2, kEps);
  EXPECT_NEAR(arc.end, 2.0 + kPi / 2, kEps);
  const Ellipse& el = data<Ellipse>(find("Ellipse"));
  near3(el.major, {-1, 3, 0});
  EXPECT_NEAR(el.start, 0.3, kEps);  // parameters are measured from the major axis, which turned too
  EXPECT_NEAR(el.end, 4.0, kEps);
  const Helix& hx = data<Helix>(find("Helix"));
  EXPECT_NEAR(hx.startAngle, 0.7 + kPi / 2, kEps);
  EXPECT_TRUE(hx.ccw);
  near3(data<Ray>(find("Ray")).dir, {-0.8, 0.6, 0});
  const Spline& sp = data<Spline>(find("Spline"));
  EXPECT_NEAR(sp.control[1].x, -2, kEps);
  EXPECT_NEAR(sp.control[1].y, 1, kEps);
  EXPECT_NEAR(sp.fit_opts.start_tangent->x, -4, kEps);
  EXPECT_NEAR(sp.fit_opts.start_tangent->y, 3, kEps);
  EXPECT_NEAR(data<Text>(find("Text")).rotation, 0.3 + kPi / 2, kEps);
  EXPECT_NEAR(data<MText>(find("MText")).rotation, 1.1 + kPi / 2, kEps);
  const Dimension& dim = data<Dimension>(find("Dimension"));
  EXPECT_NEAR(std::get<DimLinear>(dim.kind).rotation, 0.6 + kPi / 2, kEps);
  EXPECT_NEAR(*dim.marks.oblique, 0.9 + kPi / 2, kEps);
  EXPECT_FALSE(dim.block.has_value());
  const MLeader& ml = data<MLeader>(find("MLeader"));
  EXPECT_NEAR(ml.text->rotation, 1.1, kEps);  // a multileader's text does not turn
  EXPECT_NEAR(ml.blocks[0].rotation, 0.4 + kPi / 2, kEps);
  EXPECT_NEAR(data<Hatch>(find("Hatch")).angle, 0.8 + kPi / 2, kEps);
  const Image& im = data<Image>(find("Image"));
  near3(im.u, {-0.1, 0.5, 0});
  const Table& tb = data<Table>(find("Table"));
  EXPECT_NEAR(tb.breaks->offsets[0].x, 0, kEps);
  EXPECT_NEAR(tb.breaks->offsets[0].y, 1, kEps);
  near3(data<Tolerance>(find("Tolerance")).dir, {-0.6, 0.8, 0});
  const Viewport& vp = data<Viewport>(find("Viewport"));
  EXPECT_NEAR(vp.twist, 0.1, kEps);
  EXPECT_EQ(vp.viewCenter, (Vec2{1, 1}));
}

TEST(TransformEntity, SizesScaleByTheGeometricMean) {
  const Affine2 m{2, 0, 0, 8, 0, 0};  // factors 2 and 8: s = 4
  const Circle& c = data<Circle>(transformed(make_kind(Circle{{1, 1, 0}, 3}), m));
  EXPECT_EQ(c.center, (Vec3{2, 8, 0}));
  EXPECT_EQ(c.radius, 12);
  const Ellipse& e = data<Ellipse>(transformed(make_kind(Ellipse{{0, 0, 0}, {1, 1, 5}, 0.5, 0, kTwoPi}), m));
  EXPECT_EQ(e.major, (Vec3{2, 8, 0}));
  EXPECT_EQ(e.ratio, 0.5);
  const LwPolyline& pl = data<LwPolyline>(transformed(make_kind(LwPolyline{{{{1, 1}, 0.5, 1, 2}}, false, 0.5, 3, false}), m));
  EXPECT_EQ(pl.vertices[0].start_width, 4);
  EXPECT_EQ(pl.vertices[0].end_width, 8);
  EXPECT_EQ(pl.vertices[0].bulge, 0.5);
  EXPECT_EQ(pl.const_width, 2);
  EXPECT_EQ(pl.elevation, 3);
  const Insert& r = data<Insert>(transformed(make_kind(sample_insert()), m));
  EXPECT_EQ(r.scale, (Vec3{6, 8, 12}));
  EXPECT_EQ(r.colSpacing, 16);
  EXPECT_EQ(r.rowSpacing, 20);
  EXPECT_EQ(r.attribs[0].text.height, 10);
  const MLine& ml = data<MLine>(transformed(make_kind(MLine{"S", {}, 2, MLineJust::Zero, false, false, false, {{{0, 0, 0}, {MLineCut{0, 1, 2}}}}}), m));
  EXPECT_EQ(ml.scale, 8);
  EXPECT_EQ(ml.vertices[0].cuts[0].end, 8);
}

TEST(TransformEntity, MirrorsReverseArcsAndBulges) {
  const Arc& a = data<Arc>(transformed(make_kind(Arc{{0, 0, 0}, 1, 0, kPi / 2}), kMirrorY));
  EXPECT_NEAR(a.start, kPi / 2, kEps);
  EXPECT_NEAR(a.end, kPi, kEps);

  const Ellipse& full = data<Ellipse>(transformed(make_kind(Ellipse{{1, 0, 0}, {2, 0, 0}, 0.5, 0, kTwoPi}), kMirrorY));
  EXPECT_EQ(full.start, 0);
  EXPECT_EQ(full.end, kTwoPi);
  EXPECT_EQ(full.major, (Vec3{-2, 0, 0}));
  // A quarter of an ellipse from its major axis to its minor axis, mirrored: it still runs
  // counter-clockwise, now from the minor axis to the major.
  const Ellipse& quarter = data<Ellipse>(transformed(make_kind(Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, kPi / 2}), kMirrorY));
  EXPECT_NEAR(angle_diff(quarter.start, 3 * kPi / 2), 0, kEps);
  EXPECT_NEAR(angle_diff(quarter.end, 0), 0, kEps);

  const LwPolyline& pl = data<LwPolyline>(transformed(make_kind(LwPolyline{{{{1, 0}, 0.5, 0, 0}, {{2, 0}, -0.25, 0, 0}}, false, 0, 0, false}), kMirrorY));
  EXPECT_EQ(pl.vertices[0].bulge, -0.5);
  EXPECT_EQ(pl.vertices[1].bulge, 0.25);
  EXPECT_EQ(pl.vertices[0].p, (Vec2{-1, 0}));

  const BoundaryLoop loop = loop_of({{{0, 0}, 0.5, 0, 0}});
  Hatch hatch;
  hatch.loops = {loop};
  MPolygon mpolygon;
  mpolygon.loops = {loop};
  EXPECT_EQ(data<Region>(transformed(make_kind(Region{{loop}}), kMirrorY)).loops[0].vertices[0].bulge, -0.5);
  EXPECT_EQ(data<Hatch>(transformed(make_kind(hatch), kMirrorY)).loops[0].vertices[0].bulge, -0.5);
  EXPECT_EQ(data<MPolygon>(transformed(make_kind(mpolygon), kMirrorY)).loops[0].vertices[0].bulge, -0.5);
  // A mirrored hatch pattern still turns by the direction of the mapped x axis.
  Hatch h;
  h.angle = 0.25;
  EXPECT_NEAR(data<Hatch>(transformed(make_kind(h), kMirrorY)).angle, 0.25 + kPi, kEps);

  const Helix& hx = data<Helix>(transformed(make_kind(Helix{{0, 0, 0}, 1, 1, 1, 1, 0, true}), kMirrorY));
  EXPECT_FALSE(hx.ccw);
  EXPECT_NEAR(hx.startAngle, kPi, kEps);

  MLine ml;
  ml.scale = 1.5;
  EXPECT_EQ(data<MLine>(transformed(make_kind(ml), kMirrorY)).scale, -1.5);
}

TEST(TransformEntity, MirroredTextStaysReadable) {
  EXPECT_EQ(data<Text>(transformed(make_kind(sample_text()), kMirrorY)).rotation, 0.3);
  const AttDef& ad = data<AttDef>(transformed(make_kind(AttDef(sample_attrib(true))), kMirrorY));
  EXPECT_EQ(ad.text.rotation, 0.3);
  EXPECT_NEAR(ad.multiline->mtext.rotation, 1.1 + kPi, kEps);  // the multi-line part as MText
  EXPECT_NEAR(data<MText>(transformed(make_kind(sample_mtext()), kMirrorY)).rotation, 1.1 + kPi, kEps);

  // A feature control frame keeps its direction under a mirror, and turns otherwise.
  const Tolerance t{{1, 0, 0}, {0, 1, 0}, "", ""};
  const Tolerance& mirrored = data<Tolerance>(transformed(make_kind(t), kMirrorY));
  EXPECT_EQ(mirrored.insert, (Vec3{-1, 0, 0}));
  EXPECT_NEAR(mirrored.dir.x, 0, kEps);
  EXPECT_NEAR(mirrored.dir.y, 1, kEps);
  const Tolerance& degenerate = data<Tolerance>(transformed(make_kind(Tolerance{{}, {0, 0, 1}, "", ""}), rotation(kPi / 2)));
  EXPECT_NEAR(degenerate.dir.x, 0, kEps);  // no direction: angle 0, then turned
  EXPECT_NEAR(degenerate.dir.y, 1, kEps);
}

TEST(TransformEntity, MirroredBlockReference) {
  Insert r;
  r.colSpacing = 3;
  r.rowSpacing = 2;
  r.attribs = {sample_attrib(false)};
  const Insert& m = data<Insert>(transformed(make_kind(r), kMirrorY));
  EXPECT_EQ(m.scale, (Vec3{-1, 1, 1}));
  EXPECT_EQ(m.rotation, 0);
  EXPECT_EQ(m.colSpacing, -3);
  EXPECT_EQ(m.rowSpacing, 2);
  EXPECT_NEAR(m.attribs[0].text.rotation, 0.3 + kPi, kEps);  // attributes turn with the reference

  // A rotated reference under a scaled mirror about a slanted line: rotation θ + π − r.
  r.rotation = 0.5;
  r.scale = {2, 3, 4};
  const Affine2 slanted = ovik::geom::affine_mul(ovik::geom::mirror_about_line({0, 0}, {1, 2}), scaling(2, {0, 0}));
  const double theta = ovik::geom::normalize_angle(std::atan2(slanted.b, slanted.a));
  const Insert& s = data<Insert>(transformed(make_kind(r), slanted));
  EXPECT_NEAR(angle_diff(s.rotation, theta + kPi - 0.5), 0, kEps);
  EXPECT_NEAR(s.scale.x, -4, kEps);
  EXPECT_NEAR(s.scale.y, 6, kEps);
  EXPECT_NEAR(s.colSpacing, -6, kEps);

  // Multileader blocks follow the same rule.
  MLeader ml;
  ml.blocks = {Insert{}};
  EXPECT_EQ(data<MLeader>(transformed(make_kind(ml), kMirrorY)).blocks[0].scale, (Vec3{-1, 1, 1}));
}

TEST(TransformEntity, MirroredDimension) {
  EntityKind k = samples()[15].second;
  ASSERT_EQ(kind_index(k), KindIndex::Dimension);
  Dimension& d = *kind_if<Dimension>(k);
  d.block = std::string("*D1");
  d.overrides["DIMSCALE"] = 2.0;
  d.text = "<>";
  const auto overrides = d.overrides;
  transform_entity_2d(k, kMirrorY);
  EXPECT_NEAR(std::get<DimLinear>(d.kind).rotation, kPi - 0.6, kEps);
  EXPECT_NEAR(*d.marks.oblique, kPi - 0.9, kEps);
  EXPECT_FALSE(d.block.has_value());
  EXPECT_EQ(d.overrides, overrides);  // override values belong to the style, not the geometry
  EXPECT_EQ(d.text, "<>");
  EXPECT_EQ(d.marks.breaks[0].at, (Vec3{-4, 4, 0}));
  EXPECT_EQ(d.marks.breaks[0].size, 0.5);
  EXPECT_EQ(d.marks.breaks[0].objects, std::vector<Handle>{Handle{5}});
}

TEST(TransformEntity, DegenerateDirectionsAndKeptRecords) {
  const Affine2 crush{1e-12, 0, 0, 1e-12, 5, 5};
  const Ray& r = data<Ray>(transformed(make_kind(Ray{{1, 1, 2}, {1, 0, 0}}), crush));
  EXPECT_EQ(r.dir, (Vec3{0, 0, 0}));
  const XLine& x = data<XLine>(transformed(make_kind(XLine{{1, 1, 2}, {0, 0, 1}}), rotation(1)));
  EXPECT_EQ(x.dir, (Vec3{0, 0, 0}));  // a vertical direction has no XY part

  const EntityKind kept = make_kind(Unknown{"ACAD_PROXY_ENTITY", {DxfGroup{10, "1.0"}}, {entity_from_kind(make_kind(Line{{0, 0, 0}, {1, 1, 0}}))}});
  EXPECT_EQ(transformed(kept, rotation(1)), kept);
}

TEST(TransformEntity, PointListsMapAsVectors) {
  std::vector<Vec2> v{{1, 0}, {0, 2}};
  transform_point_list_linear(v, Affine2{0, 1, -1, 0, 100, 200});
  EXPECT_EQ(v, (std::vector<Vec2>{{0, 1}, {-2, 0}}));
}

TEST(ScaleEntityElevation, ScalesHeightsAboutABase) {
  EntityKind line = make_kind(Line{{0, 0, 5}, {1, 1, 6}});
  scale_entity_elevation(line, 5, 2);
  EXPECT_EQ(data<Line>(line).a.z, 5);
  EXPECT_EQ(data<Line>(line).b.z, 7);

  // Factor 1 changes nothing for any kind except dropping a dimension's drawn block.
  for (auto& [name, kind] : samples()) {
    EntityKind k = kind;
    scale_entity_elevation(k, 3, 1);
    EXPECT_EQ(numbers(k), numbers(kind)) << name;
  }

  // Every listed height moves: z 0 about base 0 by factor 2 stays 0, z 1 becomes 2.
  Insert r = sample_insert();
  r.attribs[1].text.alignPt = Vec3{0, 0, 1};
  MLeader ml;
  ml.roots = {MLeaderRoot{{0, 0, 1}, 0, {{{0, 0, 1}}}}};
  ml.text = sample_mtext();
  ml.blocks = {r};
  EntityKind k = make_kind(ml);
  scale_entity_elevation(k, 0, 2);
  const MLeader& got = data<MLeader>(k);
  EXPECT_EQ(got.roots[0].landing.z, 2);
  EXPECT_EQ(got.roots[0].leaders[0][0].z, 2);
  EXPECT_EQ(got.text->insert.z, 2);
  EXPECT_EQ(got.blocks[0].insert.z, 4);
  EXPECT_EQ(got.blocks[0].attribs[1].text.alignPt->z, 2);
  EXPECT_EQ(got.blocks[0].attribs[1].multiline->mtext.insert.z, 2);

  Dimension d;
  d.defpt = {0, 0, 1};
  d.marks.jogged = DimJogged{{0, 0, 1}, {0, 0, 1}};
  d.marks.breaks = {DimBreak{{}, {0, 0, 1}, 1, false}};
  d.block = "*D2";
  EntityKind dk = make_kind(d);
  scale_entity_elevation(dk, 0, 3);
  EXPECT_EQ(data<Dimension>(dk).defpt.z, 3);
  EXPECT_EQ(data<Dimension>(dk).marks.jogged->jog.z, 3);
  EXPECT_EQ(data<Dimension>(dk).marks.breaks[0].at.z, 3);
  EXPECT_FALSE(data<Dimension>(dk).block.has_value());

  EntityKind pl = make_kind(LwPolyline{{{{0, 0}, 0, 0, 0}}, false, 0, 4, false});
  scale_entity_elevation(pl, 1, 2);
  EXPECT_EQ(data<LwPolyline>(pl).elevation, 7);
}

TEST(TransformDimMarks, AnglesPointsAndSizes) {
  struct Case {
    double theta, oblique;
    bool mirror;
    double want;
  };
  for (const Case c : {Case{0.1, kTwoPi - 0.05, false, 0.05}, Case{0.5, 0.2, true, 0.3}, Case{0, -1, false, kTwoPi - 1},
                       Case{0.2, kNaN, false, 0}}) {
    DimMarks m;
    m.oblique = c.oblique;
    transform_dim_marks(m, Affine2{}, c.theta, 1, c.mirror);
    EXPECT_NEAR(*m.oblique, c.want, kEps) << c.theta << ' ' << c.oblique;
  }

  DimMarks m;
  m.jogLine = Vec3{1, 2, 3};
  m.jogged = DimJogged{{0, 0, 1}, {1, 1, 2}};
  m.breaks = {DimBreak{{Handle{5}}, {2, 0, 4}, 0.5, true}};
  m.inspect = DimInspect{};
  transform_dim_marks(m, Affine2::translation({10, 0}), 0, 3, false);
  EXPECT_FALSE(m.oblique);
  EXPECT_EQ(*m.jogLine, (Vec3{11, 2, 3}));
  EXPECT_EQ(m.jogged->jog, (Vec3{11, 1, 2}));
  EXPECT_EQ(m.breaks[0].at, (Vec3{12, 0, 4}));
  EXPECT_EQ(m.breaks[0].size, 1.5);
  EXPECT_TRUE(m.breaks[0].auto_);
  EXPECT_EQ(m.breaks[0].objects, std::vector<Handle>{Handle{5}});

  EXPECT_TRUE(dim_marks_is_empty(DimMarks{}));
  DimMarks inspect_only;
  inspect_only.inspect = DimInspect{};
  EXPECT_FALSE(dim_marks_is_empty(inspect_only));
  EXPECT_FALSE(dim_marks_is_empty(m));
}
