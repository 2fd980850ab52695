#include "doc/entity/transform.hpp"

#include <cmath>

#include "doc/visit_kind.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline.hpp"

namespace ovik::doc {
namespace {

using geom::Affine2;
using geom::kPi;
using geom::kTwoPi;
using geom::normalize_angle;

constexpr double kTinyDirection = 1e-9;
constexpr double kTinyTolerance = 1e-12;

// The map and what is derived from it once per call.
struct Xf {
  Affine2 m;
  bool mirror = false;  // determinant strictly below 0
  double s = 1.0;       // size factor √|det|
  double theta = 0.0;   // direction of the mapped x axis

  explicit Xf(const Affine2& map) : m(map) {
    const double det = m.determinant();
    mirror = det < 0.0;
    s = std::sqrt(std::fabs(det));
    theta = normalize_angle(std::atan2(m.b, m.a));
  }

  Vec2 map(Vec2 p) const noexcept { return m.apply(p); }
  Vec2 vec(Vec2 v) const noexcept { return m.apply_vector(v); }
  // x and y mapped, z kept.
  void point(Vec3& p) const noexcept {
    const Vec2 q = m.apply(p.xy());
    p.x = q.x;
    p.y = q.y;
  }
  void point(Vec2& p) const noexcept { p = m.apply(p); }
  void points(std::vector<Vec3>& ps) const noexcept {
    for (auto& p : ps) point(p);
  }
  // A vector mapped by the linear part, its z dropped.
  Vec3 flat_vector(const Vec3& v) const noexcept {
    const Vec2 q = m.apply_vector(v.xy());
    return {q.x, q.y, 0.0};
  }
  double turn(double angle) const noexcept { return normalize_angle(angle + theta); }
  void size(double& v) const noexcept { v *= s; }
  void sizes(std::vector<double>& vs) const noexcept {
    for (auto& v : vs) v *= s;
  }

  void loops(std::vector<BoundaryLoop>& ls) const noexcept {
    for (auto& loop : ls) {
      for (auto& v : loop.vertices) {
        v.p = map(v.p);
        if (mirror) v.bulge = -v.bulge;
      }
    }
  }

  void text(Text& t) const noexcept {
    point(t.insert);
    if (t.alignPt) point(*t.alignPt);
    size(t.height);
    // A mirrored single-line text keeps its reading direction.
    if (!mirror) t.rotation = turn(t.rotation);
  }

  void mtext(MText& t) const noexcept {
    point(t.insert);
    size(t.height);
    size(t.width);
    if (t.columns) {
      size(t.columns->gutter);
      size(t.columns->height);
      sizes(t.columns->heights);
    }
    t.rotation = turn(t.rotation);
  }

  void attdef(AttDef& a) const noexcept {
    text(a.text);
    transform_attrib_multiline_in_place(a, m);
  }

  // An attribute of a block reference turns with the reference, mirrored or not.
  void attribute(Attrib& a) const noexcept {
    point(a.text.insert);
    if (a.text.alignPt) point(*a.text.alignPt);
    size(a.text.height);
    a.text.rotation = turn(a.text.rotation);
    transform_attrib_multiline_in_place(a, m);
  }

  void insert(Insert& r) const noexcept {
    point(r.insert);
    const double u = turn(r.rotation);
    if (mirror) {
      r.scale.x = -(r.scale.x * s);
      r.rotation = normalize_angle(theta + kPi + (theta - u));
      r.colSpacing = -r.colSpacing;
    } else {
      size(r.scale.x);
      r.rotation = u;
    }
    size(r.scale.y);
    size(r.scale.z);
    size(r.colSpacing);
    size(r.rowSpacing);
    for (auto& a : r.attribs) attribute(a);
  }

  // ---- per kind ----------------------------------------------------------------------------

  void operator()(Line& l) const noexcept {
    point(l.a);
    point(l.b);
  }
  void operator()(Point& p) const noexcept { point(p.p); }
  void operator()(Circle& c) const noexcept {
    point(c.center);
    size(c.radius);
  }
  void operator()(Arc& a) const noexcept {
    const Vec2 c = a.center.xy();
    const Vec2 p = map(c + Vec2{std::cos(a.start), std::sin(a.start)} * a.radius);
    const Vec2 q = map(c + Vec2{std::cos(a.end), std::sin(a.end)} * a.radius);
    point(a.center);
    size(a.radius);
    const Vec2 nc = a.center.xy();
    const double sp = geom::vec2_angle(p - nc);
    const double sq = geom::vec2_angle(q - nc);
    // A mirror reverses the sense of travel: swap the ends so the arc still runs
    // counter-clockwise from start to end.
    a.start = mirror ? sq : sp;
    a.end = mirror ? sp : sq;
  }
  void operator()(Ellipse& e) const noexcept {
    const Vec2 c = e.center.xy();
    const Vec2 major = e.major.xy();
    const Vec2 minor = major.perp() * e.ratio;
    point(e.center);
    e.major = flat_vector(e.major);
    const double sweep = e.end - e.start;
    const double reduced = normalize_angle(sweep);
    if (!std::isfinite(sweep) || reduced <= kTinyDirection || std::fabs(reduced - kTwoPi) <= kTinyDirection) {
      return;  // closed: the parameters stay
    }
    const Vec2 p = map(c + major * std::cos(e.start) + minor * std::sin(e.start));
    const Vec2 q = map(c + major * std::cos(e.end) + minor * std::sin(e.end));
    geom::EllipticArc image;
    image.center = e.center.xy();
    image.major_axis = e.major.xy();
    image.ratio = e.ratio;
    const double tp = geom::ellipse_param_of_point(image, p);
    const double tq = geom::ellipse_param_of_point(image, q);
    e.start = mirror ? tq : tp;
    e.end = mirror ? tp : tq;
  }
  void operator()(LwPolyline& pl) const noexcept {
    for (auto& v : pl.vertices) {
      v.p = map(v.p);
      size(v.start_width);
      size(v.end_width);
      if (mirror) v.bulge = -v.bulge;
    }
    size(pl.const_width);
  }
  void operator()(Polyline3d& pl) const noexcept { points(pl.points); }
  void operator()(Spline& sp) const noexcept { geom::spline_transform(sp, m); }
  void operator()(Helix& h) const noexcept {
    const Vec2 start = map(h.center.xy() + Vec2{std::cos(h.startAngle), std::sin(h.startAngle)} * h.baseRadius);
    point(h.center);
    size(h.baseRadius);
    size(h.topRadius);
    size(h.height);
    h.startAngle = geom::vec2_angle(start - h.center.xy());
    if (mirror) h.ccw = !h.ccw;
  }
  void direction_line(Vec3& base, Vec3& dir) const noexcept {
    point(base);
    const Vec2 d = vec(dir.xy());
    const double len = d.length();
    dir = len > kTinyDirection ? Vec3{d.x / len, d.y / len, 0.0} : Vec3{};
  }
  void operator()(Ray& r) const noexcept { direction_line(r.base, r.dir); }
  void operator()(XLine& x) const noexcept { direction_line(x.base, x.dir); }
  void operator()(Text& t) const noexcept { text(t); }
  void operator()(MText& t) const noexcept { mtext(t); }
  void operator()(AttDef& a) const noexcept { attdef(a); }
  void operator()(Insert& r) const noexcept { insert(r); }
  void operator()(Dimension& d) const noexcept {
    for (Vec3* p : {&d.defpt, &d.textMid, &d.p13, &d.p14, &d.p15, &d.p16}) point(*p);
    if (auto* lin = std::get_if<DimLinear>(&d.kind)) {
      lin->rotation = mirror ? normalize_angle(theta - lin->rotation) : turn(lin->rotation);
    }
    transform_dim_marks(d.marks, m, theta, s, mirror);
    // The drawn graphics are built again from the new geometry.
    d.block.reset();
  }
  void operator()(MLine& ml) const noexcept {
    for (auto& v : ml.vertices) {
      point(v.p);
      for (auto& cut : v.cuts) {
        size(cut.start);
        size(cut.end);
      }
    }
    size(ml.scale);
    if (mirror) ml.scale = -ml.scale;
  }
  void operator()(Leader& l) const noexcept { points(l.vertices); }
  void operator()(MLeader& ml) const noexcept {
    for (auto& root : ml.roots) {
      for (auto& line : root.leaders) points(line);
      point(root.landing);
    }
    if (ml.text) {
      MText& t = *ml.text;
      point(t.insert);
      size(t.height);
      size(t.width);
      if (t.columns) {
        size(t.columns->gutter);
        size(t.columns->height);
        sizes(t.columns->heights);
      }
    }
    for (auto& b : ml.blocks) insert(b);
  }
  void operator()(Hatch& h) const noexcept {
    loops(h.loops);
    size(h.scale);
    h.angle = turn(h.angle);
    point(h.origin);
  }
  void operator()(MPolygon& h) const noexcept {
    loops(h.loops);
    size(h.scale);
    h.angle = turn(h.angle);
    point(h.origin);
  }
  void operator()(Solid& q) const noexcept {
    for (auto& c : q.corners) point(c);
  }
  void operator()(Trace& q) const noexcept {
    for (auto& c : q.corners) point(c);
  }
  void operator()(Face3d& q) const noexcept {
    for (auto& c : q.corners) point(c);
  }
  void operator()(PolyfaceMesh& pm) const noexcept { points(pm.vertices); }
  void operator()(Region& r) const noexcept { loops(r.loops); }
  void operator()(Viewport& v) const noexcept {
    point(v.center);
    size(v.width);
    size(v.height);
  }
  void operator()(Image& im) const noexcept {
    point(im.insert);
    im.u = flat_vector(im.u);
    im.v = flat_vector(im.v);
  }
  void operator()(PdfUnderlay& u) const noexcept {
    point(u.insert);
    u.u = flat_vector(u.u);
    u.v = flat_vector(u.v);
  }
  void operator()(Wipeout& w) const noexcept {
    for (auto& p : w.boundary) point(p);
  }
  void operator()(Table& t) const noexcept {
    point(t.insert);
    sizes(t.colWidths);
    sizes(t.rowHeights);
    size(t.textHeight);
    if (t.breaks) {
      size(t.breaks->height);
      size(t.breaks->spacing);
      sizes(t.breaks->heights);
      transform_point_list_linear(t.breaks->offsets, m);
    }
  }
  void operator()(Tolerance& t) const noexcept {
    point(t.insert);
    const Vec3 d = t.dir;
    double phi = 0.0;
    if (std::isfinite(d.x) && std::isfinite(d.y) && std::hypot(d.x, d.y) > kTinyTolerance) {
      phi = std::atan2(d.y, d.x);
    }
    phi = normalize_angle(phi);
    // A mirrored frame keeps its direction, so its symbols stay readable.
    const double angle = mirror ? phi : normalize_angle(phi + theta);
    t.dir = {std::cos(angle), std::sin(angle), 0.0};
  }
  void operator()(Unknown&) const noexcept {
    // Kept records stay as read. An OLE frame's kept groups will follow the map once the
    // OLE frame transform exists.
  }
};

// (z − base) · factor + base for every height of a kind.
struct Elevation {
  double base;
  double factor;

  void z(double& v) const noexcept { v = (v - base) * factor + base; }
  void z(Vec3& p) const noexcept { z(p.z); }
  void zs(std::vector<Vec3>& ps) const noexcept {
    for (auto& p : ps) z(p);
  }
  void attrib(Attrib& a) const noexcept {
    z(a.text.insert);
    if (a.text.alignPt) z(*a.text.alignPt);
    if (a.multiline) z(a.multiline->mtext.insert);
  }
  void insert(Insert& r) const noexcept {
    z(r.insert);
    for (auto& a : r.attribs) attrib(a);
  }

  void operator()(Line& l) const noexcept {
    z(l.a);
    z(l.b);
  }
  void operator()(Point& p) const noexcept { z(p.p); }
  void operator()(Circle& c) const noexcept { z(c.center); }
  void operator()(Arc& a) const noexcept { z(a.center); }
  void operator()(Ellipse& e) const noexcept { z(e.center); }
  void operator()(LwPolyline& pl) const noexcept { z(pl.elevation); }
  void operator()(Polyline3d& pl) const noexcept { zs(pl.points); }
  void operator()(Spline&) const noexcept {}
  void operator()(Helix& h) const noexcept { z(h.center); }
  void operator()(Ray& r) const noexcept { z(r.base); }
  void operator()(XLine& x) const noexcept { z(x.base); }
  void operator()(Text& t) const noexcept {
    z(t.insert);
    if (t.alignPt) z(*t.alignPt);
  }
  void operator()(MText& t) const noexcept { z(t.insert); }
  void operator()(AttDef& a) const noexcept { attrib(a); }
  void operator()(Insert& r) const noexcept { insert(r); }
  void operator()(Dimension& d) const noexcept {
    for (Vec3* p : {&d.defpt, &d.textMid, &d.p13, &d.p14, &d.p15, &d.p16}) z(*p);
    if (d.marks.jogLine) z(*d.marks.jogLine);
    if (d.marks.jogged) {
      z(d.marks.jogged->center);
      z(d.marks.jogged->jog);
    }
    for (auto& b : d.marks.breaks) z(b.at);
    d.block.reset();
  }
  void operator()(MLine& ml) const noexcept {
    for (auto& v : ml.vertices) z(v.p);
  }
  void operator()(Leader& l) const noexcept { zs(l.vertices); }
  void operator()(MLeader& ml) const noexcept {
    for (auto& root : ml.roots) {
      for (auto& line : root.leaders) zs(line);
      z(root.landing);
    }
    if (ml.text) z(ml.text->insert);
    for (auto& b : ml.blocks) insert(b);
  }
  void operator()(Hatch& h) const noexcept { z(h.elevation); }
  void operator()(MPolygon& h) const noexcept { z(h.elevation); }
  void operator()(Solid& q) const noexcept {
    for (auto& c : q.corners) z(c);
  }
  void operator()(Trace& q) const noexcept {
    for (auto& c : q.corners) z(c);
  }
  void operator()(Face3d& q) const noexcept {
    for (auto& c : q.corners) z(c);
  }
  void operator()(PolyfaceMesh& pm) const noexcept { zs(pm.vertices); }
  void operator()(Region&) const noexcept {}
  void operator()(Viewport& v) const noexcept { z(v.center); }
  void operator()(Image& im) const noexcept { z(im.insert); }
  void operator()(PdfUnderlay& u) const noexcept { z(u.insert); }
  void operator()(Wipeout&) const noexcept {}
  void operator()(Table& t) const noexcept { z(t.insert); }
  void operator()(Tolerance& t) const noexcept { z(t.insert); }
  void operator()(Unknown&) const noexcept {}
};

}  // namespace

void transform_entity_2d(EntityKind& kind, const geom::Affine2& m) { visit_kind(Xf{m}, kind); }

void scale_entity_elevation(EntityKind& kind, double base, double factor) {
  visit_kind(Elevation{base, factor}, kind);
}

void transform_point_list_linear(std::span<Vec2> points, const geom::Affine2& m) {
  for (auto& p : points) p = m.apply_vector(p);
}

AttribMultiline transform_attrib_multiline(const AttribMultiline& multiline, const geom::Affine2& m) {
  AttribMultiline out = multiline;
  Xf(m).mtext(out.mtext);
  return out;
}

void transform_attrib_multiline_in_place(Attrib& a, const geom::Affine2& m) {
  if (a.multiline) Xf(m).mtext(a.multiline->mtext);
}

void transform_dim_marks(DimMarks& marks, const geom::Affine2& m, double theta, double s, bool mirror) {
  const auto point = [&](Vec3& p) {
    const Vec2 q = m.apply(p.xy());
    p.x = q.x;
    p.y = q.y;
  };
  if (marks.oblique) {
    const double v = *marks.oblique;
    marks.oblique = normalize_angle(mirror ? theta - v : theta + v);
  }
  if (marks.jogLine) point(*marks.jogLine);
  if (marks.jogged) {
    point(marks.jogged->center);
    point(marks.jogged->jog);
  }
  for (DimBreak& b : marks.breaks) {
    point(b.at);
    b.size *= s;
  }
}

}  // namespace ovik::doc
