#include <gtest/gtest.h>

#include "test_util.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "doc/drawing.hpp"
#include "doc/entity/mline.hpp"
#include "doc/mline_style.hpp"

namespace ovik::doc {
namespace {

using geom::ArcSegment;
using geom::LineSegment;
using geom::kPi;


void expect_near(Vec2 a, Vec2 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

MLineStyle two_element_style() {
  MLineStyle s;
  s.name = "TWO";
  s.elements = {MLineElement{0.5}, MLineElement{-0.5}};
  s.startCaps.angle = kPi / 2;
  s.endCaps.angle = kPi / 2;
  return s;
}

MLine make(const MLineStyle& s, std::vector<Vec2> pts, bool closed = false, MLineJust j = MLineJust::Zero,
           double scale = 1.0) {
  return new_mline(s, pts, closed, j, scale);
}

// The distance of a point from the infinite line through a with unit direction d, signed
// positive to the left.
void expect_piece(const MLinePiece& p, const MLinePiece& q) {
  EXPECT_EQ(p.element, q.element);
  expect_near(p.start, q.start);
  expect_near(p.end, q.end);
}

void expect_line(const geom::PolylineSegment& s, Vec2 a, Vec2 b) {
  auto* l = std::get_if<LineSegment>(&s);
  ASSERT_TRUE(l);
  expect_near(l->start, a);
  expect_near(l->end, b);
}

double signed_offset(Vec2 p, Vec2 a, Vec2 d) { return d.cross(p - a); }

TEST(MlineMiters, OpenCornerAndEnds) {
  MLine ml = make(two_element_style(), {{0, 0}, {10, 0}, {10, 10}});
  auto m = mline_miters(ml);
  ASSERT_EQ(m.size(), 3u);
  expect_near(m[0], {0, 1});
  expect_near(m[1], {-1, 1});
  expect_near(m[2], {-1, 0});
  EXPECT_NEAR(m[1].length(), std::sqrt(2.0), 1e-12);
}

TEST(MlineMiters, SharpTurnIsLimitedAndReversalTakesNormal) {
  // A 178° turn: unlimited the miter would be 1/cos(89°) ≈ 57.3 long.
  const double a = (180.0 - 178.0) * kPi / 180.0;
  Vec2 back{std::cos(kPi - a), std::sin(kPi - a)};
  std::vector<Vec2> dirs = {{1, 0}, back};
  auto m = mline_miters(dirs, 3, false, kPi / 2, kPi / 2, 1, 2);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NEAR(m[0].length(), 20.0, 1e-9);

  std::vector<Vec2> rev = {{1, 0}, {-1, 0}};
  m = mline_miters(rev, 3, false, kPi / 2, kPi / 2, 1, 2);
  expect_near(m[0], {0, 1});  // left normal of the incoming segment
}

TEST(MlineMiters, NoSegmentsAndCapAngles) {
  EXPECT_EQ(mline_miters({}, 1, false, 1.0, 1.0, 0, 1), (std::vector<Vec2>{{0, 1}}));
  // A 45° start cap: an element at offset 1 ends on the line at 45° through the vertex.
  std::vector<Vec2> dirs = {{1, 0}};
  auto m = mline_miters(dirs, 2, false, kPi / 4, kPi / 4, 0, 2);
  expect_near(m[0], {1, 1});
  expect_near(m[1], {-1, 1});
  // An angle whose sine is below 1e-6 falls back to the normal.
  m = mline_miters(dirs, 2, false, 0.0, kPi, 0, 2);
  expect_near(m[0], {0, 1});
  expect_near(m[1], {0, 1});
}

TEST(MlineMiters, RepeatedVertexKeepsElementsAtTheirOffset) {
  MLine ml = make(two_element_style(), {{0, 0}, {10, 0}, {10, 0}, {10, 10}});
  auto m = mline_miters(ml);
  ASSERT_EQ(m.size(), 4u);
  for (const Vec2 v : m) EXPECT_LE(v.length(), std::sqrt(2.0) + 1e-9);
  expect_near(m[1], {0, 1});
  expect_near(m[2], {-1, 0});
  // Every drawn point stays within the miter distance of the path.
  for (const auto& p : mline_geometry(ml).pieces) {
    EXPECT_GE(p.start.x, -0.5 - 1e-9);
    EXPECT_LE(p.start.x, 10.5 + 1e-9);
  }
}

TEST(MlineElementOrder, AscendingStableTotalOrder) {
  std::vector<double> offs = {0.5, -0.5, 0.0, -0.5};
  EXPECT_EQ(mline_element_order(offs), (std::vector<std::size_t>{1, 3, 2, 0}));
  std::vector<double> zeros = {0.0, -0.0};
  EXPECT_EQ(mline_element_order(zeros), (std::vector<std::size_t>{1, 0}));
}

TEST(MlineCuts, Intervals) {
  std::vector<MLineCut> cuts = {{0, 7, 2}, {0, -3, -1}, {0, 1, kNaN}, {1, 0, 3}, {0, 4, 4.5}};
  auto iv = mline_cut_intervals(cuts, 0, 5);
  ASSERT_EQ(iv.size(), 2u);
  EXPECT_EQ(iv[0], (std::pair<double, double>{2, 5}));
  EXPECT_EQ(iv[1], (std::pair<double, double>{4, 4.5}));
}

TEST(MlineElementPoints, WrapsAndDefaults) {
  std::vector<Vec2> v = {{0, 0}, {10, 0}};
  std::vector<Vec2> m = {{0, 1}};
  auto p = mline_element_points(v, m, 2.0, 1, 4);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0], (Vec2{10, 0}));  // missing miter reads as zero
  EXPECT_EQ(p[1], (Vec2{0, 2}));
  EXPECT_EQ(p[2], (Vec2{10, 0}));
}

TEST(MlineOffsets, JustificationAndScale) {
  struct Case {
    MLineJust just;
    double scale;
    double t0, t1;
  } cases[] = {
      {MLineJust::Zero, 1.0, 0.5, -0.5},  {MLineJust::Top, 1.0, 0.0, -1.0},  {MLineJust::Bottom, 1.0, 1.0, 0.0},
      {MLineJust::Zero, -2.0, -1.0, 1.0}, {MLineJust::Top, 3.0, 0.0, -3.0},  {MLineJust::Zero, kNaN, 0.5, -0.5},
  };
  for (const auto& c : cases) {
    MLine ml = make(two_element_style(), {{0, 0}, {10, 0}}, false, c.just, c.scale);
    auto t = mline_element_offsets(ml);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0], c.t0);
    EXPECT_DOUBLE_EQ(t[1], c.t1);
  }
  // No elements, and NaN offsets ignored by the base.
  MLineStyle s = two_element_style();
  s.elements = {MLineElement{kNaN}, MLineElement{2.0}};
  auto t = mline_element_offsets(make(s, {{0, 0}, {1, 0}}, false, MLineJust::Top));
  EXPECT_TRUE(std::isnan(t[0]));
  EXPECT_EQ(t[1], 0.0);
}

TEST(MlineGeometry, ElementLinesOffsetByJustificationAndScale) {
  // A bent path: every element piece lies parallel to its segment at its effective offset,
  // its ends on the miter lines.
  for (MLineJust j : {MLineJust::Top, MLineJust::Zero, MLineJust::Bottom}) {
    for (double scale : {1.0, 2.5, -2.0}) {
      MLine ml = make(two_element_style(), {{0, 0}, {10, 0}, {14, 3}}, false, j, scale);
      auto t = mline_element_offsets(ml);
      auto g = mline_geometry(ml);
      ASSERT_EQ(g.pieces.size(), 4u);
      const Vec2 v[] = {{0, 0}, {10, 0}, {14, 3}};
      for (std::size_t k = 0; k < 4; ++k) {
        const auto& p = g.pieces[k];
        const std::size_t seg = k / 2;
        EXPECT_EQ(p.element, k % 2);
        const Vec2 d = (v[seg + 1] - v[seg]) / (v[seg + 1] - v[seg]).length();
        EXPECT_NEAR(signed_offset(p.start, v[seg], d), t[p.element], 1e-9);
        EXPECT_NEAR(signed_offset(p.end, v[seg], d), t[p.element], 1e-9);
      }
      // The shared corner point: both pieces of an element meet there.
      expect_near(g.pieces[0].end, g.pieces[2].start);
    }
  }
}

TEST(MlineGeometry, StraightTwoVertex) {
  MLine ml = make(two_element_style(), {{0, 0}, {10, 0}});
  auto g = mline_geometry(ml);
  ASSERT_EQ(g.pieces.size(), 2u);
  expect_piece(g.pieces[0], MLinePiece{{0, 0.5}, 0, {10, 0.5}});
  expect_piece(g.pieces[1], MLinePiece{{0, -0.5}, 1, {10, -0.5}});
  EXPECT_TRUE(g.segments.empty());
  EXPECT_TRUE(g.fill.empty());
}

TEST(MlineGeometry, CapsArcsBulgeOutward) {
  MLineStyle s = two_element_style();
  s.startCaps.outerArc = true;
  s.endCaps.outerArc = true;
  s.startCaps.line = true;
  MLine ml = make(s, {{0, 0}, {10, 0}});
  auto g = mline_geometry(ml);
  ASSERT_EQ(g.segments.size(), 3u);
  expect_line(g.segments[0], {0, 0.5}, {0, -0.5});
  auto* a = std::get_if<ArcSegment>(&g.segments[1]);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->ccw);
  expect_near(a->arc.center, {0, 0});
  EXPECT_NEAR(a->arc.radius, 0.5, 1e-12);
  EXPECT_NEAR(a->arc.start_angle, kPi / 2, 1e-12);
  EXPECT_NEAR(a->arc.end_angle, 3 * kPi / 2, 1e-12);
  auto* b = std::get_if<ArcSegment>(&g.segments[2]);
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->ccw);
  expect_near(b->arc.center, {10, 0});
  EXPECT_NEAR(b->arc.start_angle, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(b->arc.end_angle, kPi / 2, 1e-12);

  ml.noStartCaps = true;
  ml.noEndCaps = true;
  EXPECT_TRUE(mline_geometry(ml).segments.empty());
}

TEST(MlineGeometry, InnerArcsPairElementsFromOutside) {
  MLineStyle s = two_element_style();
  s.elements = {MLineElement{2}, MLineElement{-1}, MLineElement{1}, MLineElement{-2}};
  s.startCaps.outerArc = true;
  s.startCaps.innerArcs = true;
  auto g = mline_geometry(make(s, {{0, 0}, {10, 0}}));
  ASSERT_EQ(g.segments.size(), 2u);
  EXPECT_NEAR(std::get<ArcSegment>(g.segments[0]).arc.radius, 2.0, 1e-12);
  EXPECT_NEAR(std::get<ArcSegment>(g.segments[1]).arc.radius, 1.0, 1e-12);
}

TEST(MlineGeometry, Cuts) {
  struct Case {
    double start, end;
    std::vector<std::pair<double, double>> drawn;
  } cases[] = {
      {2, 4, {{0, 2}, {4, 10}}},
      {-5, 3, {{3, 10}}},
      {4, 2, {{0, 2}, {4, 10}}},
      {-1, 11, {}},
  };
  for (const auto& c : cases) {
    MLine ml = make(two_element_style(), {{0, 0}, {10, 0}});
    ml.vertices[0].cuts = {MLineCut{0, c.start, c.end}};
    auto g = mline_geometry(ml);
    std::vector<std::pair<double, double>> drawn;
    for (const auto& p : g.pieces)
      if (p.element == 0) drawn.emplace_back(std::round(p.start.x * 1e9) / 1e9, std::round(p.end.x * 1e9) / 1e9);
    EXPECT_EQ(drawn, c.drawn) << c.start << " " << c.end;
    // Element 1 is untouched.
    expect_piece(g.pieces.back(), MLinePiece{{0, -0.5}, 1, {10, -0.5}});
  }
  // Overlapping cuts in any order.
  MLine ml = make(two_element_style(), {{0, 0}, {10, 0}});
  ml.vertices[0].cuts = {MLineCut{0, 6, 8}, MLineCut{0, 1, 3}, MLineCut{0, 2, 5}};
  auto g = mline_geometry(ml);
  ASSERT_EQ(g.pieces.size(), 4u);
  EXPECT_NEAR(g.pieces[0].end.x, 1, 1e-9);
  EXPECT_NEAR(g.pieces[1].start.x, 5, 1e-9);
  EXPECT_NEAR(g.pieces[1].end.x, 6, 1e-9);
  EXPECT_NEAR(g.pieces[2].start.x, 8, 1e-9);
}

TEST(MlineGeometry, ClosedHasJointsAndNoCaps) {
  MLineStyle s = two_element_style();
  s.joints = true;
  s.startCaps.line = s.endCaps.line = true;
  s.fill = colour::ByLayer{};
  auto g = mline_geometry(make(s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
  EXPECT_EQ(g.pieces.size(), 8u);
  ASSERT_EQ(g.segments.size(), 4u);
  for (const auto& seg : g.segments) ASSERT_TRUE(std::holds_alternative<LineSegment>(seg));
  // The joint at vertex 0 crosses the corner along the bisector.
  auto j0 = std::get<LineSegment>(g.segments[0]);
  expect_near(j0.start, {0.5, 0.5});
  expect_near(j0.end, {-0.5, -0.5});
  ASSERT_EQ(g.fill.size(), 2u);
  EXPECT_EQ(g.fill[0].size(), 4u);

  // Open: joints only at the inner vertices, one fill outline out along one side and back.
  g = mline_geometry(make(s, {{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(g.segments.size(), 3u);  // start line, end line, one joint
  ASSERT_EQ(g.fill.size(), 1u);
  ASSERT_EQ(g.fill[0].size(), 6u);
  expect_near(g.fill[0][0], {0, 0.5});
  expect_near(g.fill[0][5], {0, -0.5});
}

TEST(MlineGeometry, DegenerateInput) {
  MLineStyle s = two_element_style();
  EXPECT_EQ(mline_geometry(make(s, {{0, 0}})), MLineGeometry{});
  EXPECT_EQ(mline_geometry(make(s, {{0, 0}, {kNaN, 1}})), MLineGeometry{});
  EXPECT_EQ(mline_geometry(make(s, {{0, 0}, {kInf, 1}})), MLineGeometry{});
  // All vertices equal: no pieces, no crash.
  auto g = mline_geometry(make(s, {{1, 1}, {1, 1}, {1, 1}}));
  EXPECT_TRUE(g.pieces.empty());
  // No elements: pieces and everything else empty.
  s.elements.clear();
  s.joints = true;
  s.fill = colour::ByLayer{};
  g = mline_geometry(make(s, {{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(g, MLineGeometry{});
  // A single element draws no cap line and no joint.
  s.elements = {MLineElement{0.0}};
  s.startCaps.line = true;
  s.startCaps.outerArc = true;
  g = mline_geometry(make(s, {{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(g.pieces.size(), 2u);
  EXPECT_TRUE(g.segments.empty());
}

TEST(MlineCurveSegments, PiecesThenSegments) {
  MLineStyle s = two_element_style();
  s.endCaps.line = true;
  auto segs = mline_curve_segments(make(s, {{0, 0}, {10, 0}}));
  ASSERT_EQ(segs.size(), 3u);
  expect_line(segs[0], {0, 0.5}, {10, 0.5});
  expect_line(segs[2], {10, 0.5}, {10, -0.5});
}

TEST(MlineStyle, NewMlineCopiesStyle) {
  MLineStyle s = two_element_style();
  std::vector<Vec2> pts = {{1, 2}, {3, 4}};
  MLine ml = new_mline(s, pts, true, MLineJust::Bottom, 2.0);
  EXPECT_EQ(ml.style, "TWO");
  EXPECT_EQ(ml.def, s);
  ASSERT_EQ(ml.vertices.size(), 2u);
  EXPECT_EQ(ml.vertices[1].p, (Vec3{3, 4, 0}));
  EXPECT_TRUE(ml.closed);
  EXPECT_EQ(ml.justification, MLineJust::Bottom);
  EXPECT_EQ(ml.scale, 2.0);
}

TEST(MlineStyle, Sanitize) {
  MLineStyle s;
  for (int i = 0; i < 20; ++i) s.elements.push_back(MLineElement{double(i % 5)});
  s.elements.insert(s.elements.begin(), MLineElement{kNaN});
  s.startCaps.angle = 5 * kPi / 180;
  s.endCaps.angle = 175 * kPi / 180;
  MLineStyle out = sanitize_mline_style(s);
  ASSERT_EQ(out.elements.size(), 16u);
  for (std::size_t i = 1; i < 16; ++i) EXPECT_GE(out.elements[i - 1].offset, out.elements[i].offset);
  EXPECT_EQ(out.elements.front().offset, 4.0);
  EXPECT_EQ(out.elements.back().offset, 0.0);
  EXPECT_DOUBLE_EQ(out.startCaps.angle, 10 * kPi / 180);
  EXPECT_DOUBLE_EQ(out.endCaps.angle, 170 * kPi / 180);

  MLineStyle empty;
  empty.elements = {MLineElement{kInf}};
  empty.startCaps.angle = kNaN;
  empty.endCaps.angle = kPi / 3;
  out = sanitize_mline_style(empty);
  ASSERT_EQ(out.elements.size(), 1u);
  EXPECT_EQ(out.elements[0], (MLineElement{0.0, colour::ByLayer{}, "ByLayer"}));
  EXPECT_DOUBLE_EQ(out.startCaps.angle, kPi / 2);
  EXPECT_DOUBLE_EQ(out.endCaps.angle, kPi / 3);
}

TEST(MlineStyle, FoundByNameAndCurrent) {
  Drawing d = new_drawing();
  MLineStyle named;
  named.name = "Walls";
  MLineStyle trailing;
  trailing.name = "Pipe ";
  d.mline_styles = {named, trailing};
  EXPECT_EQ(find_mline_style(d, "  WALLS ")->name, "Walls");
  EXPECT_FALSE(find_mline_style(d, "Pipe"));  // the stored name is not trimmed
  EXPECT_FALSE(find_mline_style(d, "Standard"));

  // No CMLSTYLE and no "STANDARD" in the list: the built-in style.
  EXPECT_EQ(current_mline_style(d), standard_mline_style());
  MLineStyle standard = two_element_style();
  standard.name = "Standard";
  d.mline_styles.push_back(standard);
  EXPECT_EQ(current_mline_style(d), standard);
  set_header_text(d.header, "CMLSTYLE", "walls");
  EXPECT_EQ(current_mline_style(d).name, "Walls");
  set_header_text(d.header, "CMLSTYLE", "Missing");
  EXPECT_EQ(current_mline_style(d), standard);
  set_header_int(d.header, "CMLSTYLE", 1);  // not a text
  EXPECT_EQ(current_mline_style(d), standard);
}

}  // namespace
}  // namespace ovik::doc
