#include <gtest/gtest.h>

#include "geom_test_util.hpp"

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "geom/polyline.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

BulgeVertex vx(double x, double y, double bulge = 0.0) { return BulgeVertex{{x, y}, bulge, 0.0, 0.0}; }

BulgePolyline poly(std::vector<BulgeVertex> v, bool closed) { return BulgePolyline{std::move(v), closed}; }

// A full circle of centre c and radius r made of two half-circle pieces.
BulgePolyline bulge_circle(Vec2 c, double r, double bulge = 1.0) {
  return poly({vx(c.x - r, c.y, bulge), vx(c.x + r, c.y, bulge)}, true);
}

// Area and centroid of a closed point ring by the shoelace formula: an independent measure of
// a flattened outline.
struct Shoelace {
  double area = 0.0;
  Vec2 centroid;
};
Shoelace shoelace(const std::vector<Vec2>& pts) {
  Shoelace s;
  if (pts.empty()) return s;
  const Vec2 o = pts[0];
  double a2 = 0.0;
  Vec2 m;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec2 p = pts[i] - o;
    const Vec2 q = pts[(i + 1) % pts.size()] - o;
    const double c = p.cross(q);
    a2 += c;
    m += (p + q) * c;
  }
  s.area = a2 / 2.0;
  s.centroid = o + m / (3.0 * a2);
  return s;
}

double polyline_chord_length(const std::vector<Vec2>& pts) {
  double len = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i) len += pts[i].distance(pts[i - 1]);
  return len;
}

// A random closed outline: a star-shaped ring of vertices around the origin with a mix of
// straight and gently bulged pieces, so it never crosses itself.
BulgePolyline random_ring(std::mt19937_64& rng, std::size_t n) {
  std::uniform_real_distribution<double> rad(5.0, 10.0);
  std::uniform_real_distribution<double> bul(-0.3, 0.3);
  std::uniform_int_distribution<int> straight(0, 2);
  BulgePolyline p;
  p.closed = true;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
    const double r = rad(rng);
    p.vertices.push_back(vx(r * std::cos(a), r * std::sin(a), straight(rng) == 0 ? 0.0 : bul(rng)));
  }
  return p;
}
}  // namespace

// ---- the arc of a bulge ------------------------------------------------------------------

TEST(BulgeArc, HalfCircles) {
  // Bulge 1 from (0,0) to (2,0): the half below the chord, travelled counter-clockwise.
  const auto up = bulge_arc({0, 0}, {2, 0}, 1.0);
  ASSERT_TRUE(up);
  expect_near(up->arc.center, {1, 0});
  EXPECT_NEAR(up->arc.radius, 1.0, 1e-15);
  EXPECT_NEAR(up->arc.start_angle, kPi, 1e-12);
  EXPECT_LT(angle_gap(up->arc.end_angle, 0.0), 1e-12);
  EXPECT_TRUE(up->ccw);
  expect_near(arc_midpoint(up->arc), {1, -1});

  // Bulge −1: the same circle, the upper half, travelled from π down to 0.
  const auto down = bulge_arc({0, 0}, {2, 0}, -1.0);
  ASSERT_TRUE(down);
  expect_near(down->arc.center, {1, 0});
  EXPECT_LT(angle_gap(down->arc.start_angle, 0.0), 1e-12);
  EXPECT_NEAR(down->arc.end_angle, kPi, 1e-12);
  EXPECT_FALSE(down->ccw);
  expect_near(arc_midpoint(down->arc), {1, 1});
}

TEST(BulgeArc, NoArcForDegenerateInput) {
  struct Case {
    Vec2 p0, p1;
    double bulge;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, 1e-13},           // straight
      {{0, 0}, {2, 0}, 0.0},             //
      {{1, 1}, {1, 1}, 0.5},             // no chord
      {{1, 1}, {1 + 1e-10, 1}, 0.5},     // chord within 1e-9
      {{0, 0}, {2, 0}, kNaN},            // non-finite bulge
      {{0, 0}, {2, 0}, kInf},            //
      {{0, 0}, {2, 0}, -kInf},           //
      {{kNaN, 0}, {2, 0}, 0.5},          // non-finite point
      {{0, 0}, {kInf, 0}, 0.5},          //
      {{-1e308, 0}, {1e308, 0}, 0.5},    // the chord overflows
      {{0, 0}, {1e300, 0}, 1e-9 / 3.0},  // the radius overflows
  };
  for (const Case& c : cases) EXPECT_FALSE(bulge_arc(c.p0, c.p1, c.bulge)) << c.p0.x << " " << c.p1.x << " " << c.bulge;
}

TEST(BulgeArc, AgreesWithChordAndSagitta) {
  // For any bulge b over a chord of length L, the arc passes through both ends in travel order,
  // subtends 4·atan|b|, and its middle lies b·L/2 to the right of the chord's midpoint.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coord(-100.0, 100.0);
  std::uniform_real_distribution<double> lb(-4.0, 2.0);
  for (int i = 0; i < 500; ++i) {
    const Vec2 p0{coord(rng), coord(rng)};
    const Vec2 p1{coord(rng), coord(rng)};
    const double b = (i % 2 ? 1.0 : -1.0) * std::pow(10.0, lb(rng));
    const auto seg = bulge_arc(p0, p1, b);
    ASSERT_TRUE(seg);
    const double len = p0.distance(p1);
    const double tol = 1e-9 * (1.0 + seg->arc.radius);
    EXPECT_EQ(seg->ccw, b > 0);
    EXPECT_GE(seg->arc.radius, 0.0);
    expect_near(segment_point_at(PolylineSegment{*seg}, 0.0), p0, tol);
    expect_near(segment_point_at(PolylineSegment{*seg}, 1.0), p1, tol);
    EXPECT_NEAR(arc_length(seg->arc), seg->arc.radius * 4.0 * std::atan(std::fabs(b)), tol);
    const Vec2 u = (p1 - p0) / len;
    const Vec2 right{u.y, -u.x};
    const Vec2 mid = (p0 + p1) * 0.5 + right * (b * len / 2.0);
    expect_near(arc_midpoint(seg->arc), mid, tol);
    EXPECT_NEAR(bulge_from_angle(4.0 * std::atan(b)), b, 1e-12 * std::fabs(b) + 1e-15);
  }
}

TEST(BulgeArc, TinyIncludedAngleIsNeverAFullCircle) {
  // Included angles just above the 1e-9 straight threshold put the centre ~1e9 chords away, and
  // the sweep recomputed from the end angles can round to "at most 1e-9": the full circle. Such
  // a piece must measure as the nearly straight piece it is (about 1 in 100 of these inputs
  // used to come out as a circle of length ~1e10).
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    const double theta = 1e-9 * (1.0 + unit(rng) * 1e-6);
    const double b = (i % 2 ? 1.0 : -1.0) * std::tan(theta / 4.0);
    const double dir = kTwoPi * unit(rng);
    const double len = 0.01 + 10.0 * unit(rng);
    const Vec2 p0{20.0 * unit(rng) - 10.0, 20.0 * unit(rng) - 10.0};
    const Vec2 p1 = p0 + Vec2{std::cos(dir), std::sin(dir)} * len;
    const BulgePolyline p = poly({vx(p0.x, p0.y, b), vx(p1.x, p1.y)}, false);
    // The sweep comes from two angles of magnitude ~1 and is only good to ~1e-15 absolute.
    ASSERT_NEAR(polyline_length(p), len, 1e-4 * len) << theta << " " << dir;
    ASSERT_NEAR(polyline_area(p), 0.0, 1e-6 * len * len) << theta << " " << dir;
    std::vector<Vec2> pts;
    flatten_segment(polyline_segments(p).at(0), 0.1, pts);
    ASSERT_LE(pts.size(), 2u);
  }
}

// ---- segments of a polyline --------------------------------------------------------------

TEST(PolylineSegments, PieceCountsAndDegeneratePieces) {
  EXPECT_TRUE(polyline_segments({}).empty());
  EXPECT_TRUE(polyline_segments(poly({vx(1, 2)}, false)).empty());
  EXPECT_TRUE(polyline_segments(poly({vx(1, 2, 0.5)}, false)).empty());  // open: last bulge ignored

  // A repeated vertex with bulge 0 gives no piece.
  const auto a = polyline_segments(poly({vx(0, 0), vx(1, 0), vx(1, 0), vx(1, 1)}, false));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(std::get<LineSegment>(a[0]), (LineSegment{{0, 0}, {1, 0}}));
  EXPECT_EQ(std::get<LineSegment>(a[1]), (LineSegment{{1, 0}, {1, 1}}));

  // A repeated vertex with a bulge is kept as a zero-length line.
  const auto b = polyline_segments(poly({vx(0, 0), vx(1, 0, 0.5), vx(1, 0), vx(1, 1)}, false));
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(std::get<LineSegment>(b[1]), (LineSegment{{1, 0}, {1, 0}}));

  // A NaN bulge is not a straight piece but has no arc: a line.
  const auto c = polyline_segments(poly({vx(0, 0, kNaN), vx(3, 4)}, false));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(std::get<LineSegment>(c[0]), (LineSegment{{0, 0}, {3, 4}}));

  // Closed: the last vertex's bulge makes the closing piece.
  const auto d = polyline_segments(poly({vx(0, 0), vx(2, 0, 1.0)}, true));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<LineSegment>(d[0]));
  ASSERT_TRUE(std::holds_alternative<ArcSegment>(d[1]));
  EXPECT_TRUE(std::get<ArcSegment>(d[1]).ccw);
  expect_near(segment_point_at(d[1], 0.0), {2, 0});
  expect_near(segment_point_at(d[1], 1.0), {0, 0});

  // A closed single vertex has a zero-length closing piece: skipped without a bulge.
  EXPECT_TRUE(polyline_segments(poly({vx(5, 5)}, true)).empty());
  EXPECT_EQ(polyline_segments(poly({vx(5, 5, 1.0)}, true)).size(), 1u);
}

TEST(PolylineFromPoints, OneZeroVertexPerPoint) {
  const std::vector<Vec2> pts{{0, 0}, {1, 0}, {1, 1}};
  const BulgePolyline p = polyline_from_points(pts, true);
  EXPECT_TRUE(p.closed);
  ASSERT_EQ(p.vertices.size(), 3u);
  for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(p.vertices[i], (BulgeVertex{pts[i], 0.0, 0.0, 0.0}));
  EXPECT_TRUE(polyline_from_points({}, false).vertices.empty());
}

// ---- measures against closed forms -------------------------------------------------------

TEST(PolylineMeasures, CirclesFromTwoHalfCircles) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> coord(-1e3, 1e3);
  std::uniform_real_distribution<double> lr(-3.0, 3.0);
  for (int i = 0; i < 200; ++i) {
    const Vec2 c{coord(rng), coord(rng)};
    const double r = std::pow(10.0, lr(rng));
    const double sign = i % 2 ? 1.0 : -1.0;
    const BulgePolyline p = bulge_circle(c, r, sign);
    const double rel = 1e-12 * (1.0 + c.length() / r);
    EXPECT_NEAR(polyline_length(p), kTwoPi * r, rel * kTwoPi * r);
    EXPECT_NEAR(polyline_area(p), sign * kPi * r * r, rel * kPi * r * r);
    const auto g = polyline_centroid(p);
    ASSERT_TRUE(g);
    expect_near(*g, c, 1e-9 * (r + c.length()));
    const Box2 box = polyline_extents(p);
    expect_near(box.min, c - Vec2{r, r}, 1e-12 * (r + c.length()));
    expect_near(box.max, c + Vec2{r, r}, 1e-12 * (r + c.length()));
  }
  // The same two points with bulges 0: a doubled line.
  const BulgePolyline flat = poly({vx(0, 0), vx(2, 0)}, true);
  EXPECT_EQ(polyline_area(flat), 0.0);
  EXPECT_EQ(polyline_length(flat), 4.0);
  EXPECT_FALSE(polyline_centroid(flat));
}

TEST(PolylineMeasures, HalfDiscs) {
  // An open two-vertex polyline with a half-circle bulge measures the half disc closed by its
  // chord: area πr²/2, centroid 4r/3π from the centre on the arc's side.
  for (const double r : {1e-3, 1.0, 7.5, 1e4}) {
    for (const double b : {1.0, -1.0}) {
      const BulgePolyline p = poly({vx(-r, 0, b), vx(r, 0)}, false);
      EXPECT_NEAR(polyline_length(p), kPi * r, 1e-12 * r);
      EXPECT_NEAR(polyline_area(p), b * kPi * r * r / 2.0, 1e-12 * r * r);
      const auto g = polyline_centroid(p);
      ASSERT_TRUE(g);
      // Bulge 1 travels counter-clockwise from (−r, 0): below the chord.
      expect_near(*g, {0, -b * 4.0 * r / (3.0 * kPi)}, 1e-12 * r);
    }
  }
}

TEST(PolylineMeasures, RandomArcsMatchSegmentFormulas) {
  // One arc piece closed by its chord: length r·θ, area ±r²(θ − sin θ)/2, centroid at
  // 4r·sin³(θ/2)/(3(θ − sin θ)) from the centre towards the arc's middle.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> coord(-50.0, 50.0);
  std::uniform_real_distribution<double> ang(1e-3, kTwoPi - 1e-3);
  for (int i = 0; i < 300; ++i) {
    const Vec2 c{coord(rng), coord(rng)};
    const double r = std::fabs(coord(rng)) + 0.1;
    const double a0 = ang(rng);
    const double theta = ang(rng);
    const bool ccw = i % 2 == 0;
    const Vec2 p0 = c + Vec2{std::cos(a0), std::sin(a0)} * r;
    const double a1 = ccw ? a0 + theta : a0 - theta;
    const Vec2 p1 = c + Vec2{std::cos(a1), std::sin(a1)} * r;
    const double b = (ccw ? 1.0 : -1.0) * std::tan(theta / 4.0);
    const BulgePolyline p = poly({vx(p0.x, p0.y, b), vx(p1.x, p1.y)}, false);

    const double tol = 1e-9 * r * r;
    EXPECT_NEAR(polyline_length(p), r * theta, 1e-9 * r);
    const double seg_area = r * r * (theta - std::sin(theta)) / 2.0;
    EXPECT_NEAR(polyline_area(p), ccw ? seg_area : -seg_area, tol);
    const auto g = polyline_centroid(p);
    ASSERT_TRUE(g);
    const double mid = ccw ? a0 + theta / 2.0 : a0 - theta / 2.0;
    const double d = 4.0 * r * std::pow(std::sin(theta / 2.0), 3) / (3.0 * (theta - std::sin(theta)));
    expect_near(*g, c + Vec2{std::cos(mid), std::sin(mid)} * d, 1e-7 * r);
  }
}

TEST(PolylineMeasures, PolygonsAndBulgedSides) {
  const BulgePolyline ccw_square = poly({vx(0, 0), vx(1, 0), vx(1, 1), vx(0, 1)}, true);
  const BulgePolyline cw_square = poly({vx(0, 0), vx(0, 1), vx(1, 1), vx(1, 0)}, true);
  EXPECT_DOUBLE_EQ(polyline_area(ccw_square), 1.0);
  EXPECT_DOUBLE_EQ(polyline_area(cw_square), -1.0);
  EXPECT_DOUBLE_EQ(polyline_length(cw_square), 4.0);
  expect_near(*polyline_centroid(cw_square), {0.5, 0.5});
  // Open, the same square still measures the region closed by the chord back to the start.
  EXPECT_DOUBLE_EQ(polyline_area(poly(ccw_square.vertices, false)), 1.0);
  EXPECT_DOUBLE_EQ(polyline_length(poly(ccw_square.vertices, false)), 3.0);

  // A unit square whose right side bulges out into a half disc of radius 1/2.
  const BulgePolyline d = poly({vx(0, 0), vx(1, 0, 1.0), vx(1, 1), vx(0, 1)}, true);
  const double half = kPi / 8.0;
  EXPECT_NEAR(polyline_area(d), 1.0 + half, 1e-15);
  EXPECT_NEAR(polyline_length(d), 3.0 + kPi / 2.0, 1e-15);
  const double gx = (0.5 * 1.0 + (1.0 + 4.0 * 0.5 / (3.0 * kPi)) * half) / (1.0 + half);
  expect_near(*polyline_centroid(d), {gx, 0.5}, 1e-14);
  const Box2 box = polyline_extents(d);
  expect_near(box.min, {0, 0});
  expect_near(box.max, {1.5, 1});

  // The same side bulging inwards (a clockwise bite).
  const BulgePolyline bite = poly({vx(0, 0), vx(1, 0, -1.0), vx(1, 1), vx(0, 1)}, true);
  EXPECT_NEAR(polyline_area(bite), 1.0 - half, 1e-15);
  const Box2 bite_box = polyline_extents(bite);
  expect_near(bite_box.min, {0, 0}, 1e-15);
  expect_near(bite_box.max, {1, 1}, 1e-15);
}

TEST(PolylineMeasures, AgreeWithTheirOwnFlattening) {
  // On random outlines mixing lines and arcs of both turns, the closed-form area, centroid and
  // length agree with the shoelace measures of a finely flattened copy, within what the chords
  // of the flattening cut off: on an arc of length ℓ flattened to a sagitta s, at most ℓ·s of
  // area and ℓ·s/(3r) of length (the sagitta is never below a millionth of the radius).
  std::mt19937_64 rng(5);
  const double tol = 1e-7;
  for (int i = 0; i < 30; ++i) {
    const BulgePolyline p = random_ring(rng, 3 + i);
    double area_bound = 1e-9;
    double length_bound = 1e-9;
    double worst_sag = tol;
    for (const PolylineSegment& seg : polyline_segments(p)) {
      if (const auto* a = std::get_if<ArcSegment>(&seg)) {
        const double sag = std::fmax(tol, a->arc.radius * 1e-6);
        worst_sag = std::fmax(worst_sag, sag);
        area_bound += arc_length(a->arc) * sag;
        length_bound += arc_length(a->arc) * sag / (3.0 * a->arc.radius);
      }
    }
    const auto pts = flatten_polyline_default(p, tol);
    const Shoelace s = shoelace(pts);
    const double area = polyline_area(p);
    EXPECT_NEAR(area, s.area, area_bound);
    const auto g = polyline_centroid(p);
    ASSERT_TRUE(g);
    // Every point lies within 11 of the origin: the moment moves by at most 11 per unit of area.
    expect_near(*g, s.centroid, 2.0 * 11.0 * area_bound / std::fabs(area));
    EXPECT_NEAR(polyline_length(p), polyline_chord_length(pts), length_bound);
    // The polyline ends where it started.
    expect_near(pts.front(), pts.back(), 1e-9);
    // Extents: every flattened point inside, every side touched.
    const Box2 box = polyline_extents(p);
    Box2 sampled;
    for (const Vec2 q : pts) sampled.add(q);
    EXPECT_TRUE(box.contains(sampled.min) && box.contains(sampled.max));
    expect_near(box.min, sampled.min, worst_sag);
    expect_near(box.max, sampled.max, worst_sag);
  }
}

TEST(PolylineMeasures, DegenerateInput) {
  const BulgePolyline empty;
  EXPECT_EQ(polyline_length(empty), 0.0);
  EXPECT_EQ(polyline_area(empty), 0.0);
  EXPECT_FALSE(polyline_centroid(empty));
  EXPECT_FALSE(polyline_extents(empty).is_valid());
  EXPECT_EQ(polyline_extents(empty), Box2::empty());

  const BulgePolyline one = poly({vx(3, 4, 1.0)}, false);
  EXPECT_EQ(polyline_length(one), 0.0);
  EXPECT_EQ(polyline_area(one), 0.0);
  EXPECT_FALSE(polyline_centroid(one));
  EXPECT_EQ(polyline_extents(one), (Box2{{3, 4}, {3, 4}}));

  // Collinear points: zero area, no centroid.
  EXPECT_FALSE(polyline_centroid(poly({vx(0, 0), vx(1, 1), vx(2, 2)}, true)));

  // A NaN coordinate spoils the measures but never the extents of the finite points.
  const BulgePolyline nan_pt = poly({vx(0, 0, 0.5), vx(kNaN, 1, 0.5), vx(2, 2)}, false);
  EXPECT_TRUE(std::isnan(polyline_length(nan_pt)));
  EXPECT_TRUE(std::isnan(polyline_area(nan_pt)));
  EXPECT_FALSE(polyline_centroid(nan_pt));
  EXPECT_EQ(polyline_extents(nan_pt), (Box2{{0, 0}, {2, 2}}));
  EXPECT_EQ(polyline_segments(nan_pt).size(), 2u);

  // A NaN bulge makes a straight piece for the length and adds no arc to the area.
  const BulgePolyline nan_bulge = poly({vx(0, 0, kNaN), vx(4, 0), vx(4, 3)}, true);
  EXPECT_EQ(polyline_length(nan_bulge), 12.0);
  EXPECT_EQ(polyline_area(nan_bulge), 6.0);
}

TEST(PolylineMeasures, HugeCoordinates) {
  // Huge and tiny circles, near and far from the origin: the measures scale exactly, and the
  // centroid's moment (a cube of lengths) neither overflows nor underflows.
  struct Case {
    Vec2 c;
    double r;
  };
  const Case cases[] = {
      {{1e150, -1e150}, 1e149}, {{0, 0}, 1e150}, {{-1e300, 1e300}, 1e299}, {{1e4, 1e4}, 1e-3},
  };
  for (const Case& k : cases) {
    const BulgePolyline p = bulge_circle(k.c, k.r);
    // The vertices themselves are only as precise as the centre's magnitude allows.
    const double rel = 1e-14 * (1.0 + k.c.length() / k.r);
    EXPECT_NEAR(polyline_length(p) / (kTwoPi * k.r), 1.0, rel);
    const double area = polyline_area(p);
    if (k.r < 1e154) {
      EXPECT_NEAR(area / (kPi * k.r * k.r), 1.0, rel);
    }
    const auto g = polyline_centroid(p);
    ASSERT_TRUE(g) << k.r;
    expect_near(*g, k.c, rel * k.r);
  }
  // A square at the edge of the finite range.
  const BulgePolyline far = poly({vx(-1.5e308, -1.5e308), vx(1.5e308, -1.5e308), vx(1.5e308, 1.5e308), vx(-1.5e308, 1.5e308)}, true);
  const auto g = polyline_centroid(far);
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (Vec2{0, 0}));
  // A triangle so small that its doubled area underflows.
  const auto tiny = polyline_centroid(poly({vx(0, 0), vx(3e-170, 0), vx(0, 3e-170)}, true));
  ASSERT_TRUE(tiny);
  EXPECT_NEAR(tiny->x / 1e-170, 1.0, 1e-15);
  EXPECT_NEAR(tiny->y / 1e-170, 1.0, 1e-15);

  // A piece whose chord overflows stays straight; the next one, whose chord does not, is an arc
  // reaching out to 1.25e308. The length overflows, but no point or box is ever NaN.
  const BulgePolyline wide = poly({vx(-1e308, 0, 0.5), vx(1e308, 0, 0.5), vx(1e308, 1e308)}, false);
  const auto segs = polyline_segments(wide);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<LineSegment>(segs[0]));
  EXPECT_TRUE(std::holds_alternative<ArcSegment>(segs[1]));
  EXPECT_EQ(polyline_length(wide), kInf);
  const Box2 box = polyline_extents(wide);
  EXPECT_EQ(box.min.x, -1e308);
  EXPECT_NEAR(box.min.y, 0.0, 1e294);
  EXPECT_NEAR(box.max.x / 1.25e308, 1.0, 1e-12);
  EXPECT_EQ(box.max.y, 1e308);
  const auto pts = flatten_polyline_default(wide, 0.01);
  EXPECT_GT(pts.size(), 3u);
  for (const Vec2 q : pts) EXPECT_TRUE(q.is_finite());
}

// ---- flattening --------------------------------------------------------------------------

TEST(ChordCount, Rule) {
  struct Case {
    double r, sweep, tol;
    std::size_t count;
  };
  const Case cases[] = {
      {1.0, kTwoPi, 1.0, 2},
      {1.0, kTwoPi, 0.0, 2222},     // the 1e-6 floor of the radius
      {1.0, kTwoPi, -5.0, 2222},    // a negative tolerance is the floor too
      {1.0, kTwoPi, kNaN, 2222},    //
      {1.0, kTwoPi, kInf, 2},       // one chord may span half a turn at most
      {1.0, -kTwoPi, 1.0, 2},       // the sweep's magnitude
      {-1.0, kTwoPi, 1.0, 2},       // and the radius's
      {1e-10, kTwoPi, 0.0, 1},      // no radius
      {kNaN, kTwoPi, 0.1, 1},       //
      {kInf, kTwoPi, 0.1, 1},       //
      {1.0, kNaN, 0.1, 1},          //
      {1.0, kInf, 0.1, 1},          //
      {1.0, 0.0, 0.1, 1},           // 0 chords become 1
      {1.0, 1e300, 0.1, 4096},      // capped
      {1e300, kTwoPi, 1.0, 2222},   // a huge radius hits the floor
      {100.0, kPi / 2, 0.01, 56},   // ceil((π/2) / (2·acos(0.9999)))
  };
  for (const Case& c : cases) EXPECT_EQ(chord_count(c.r, c.sweep, c.tol), c.count) << c.r << " " << c.sweep << " " << c.tol;
}

TEST(FlattenArc, ChordCountExamples) {
  std::vector<Vec2> out;
  flatten_arc(CircularArc{{0, 0}, 1.0, 0.0, 0.0}, 1.0, out);  // full circle
  ASSERT_EQ(out.size(), 3u);
  expect_near(out[0], {1, 0});
  expect_near(out[1], {-1, 0});
  expect_near(out[2], {1, 0});

  out.clear();
  flatten_arc(CircularArc{{0, 0}, 1.0, 0.0, 0.0}, 0.0, out);
  EXPECT_EQ(out.size(), 2223u);

  out.clear();
  flatten_arc(CircularArc{{5, 5}, 1e-10, 0.0, 1.0}, 0.0, out);
  EXPECT_EQ(out.size(), 2u);

  // Appends to what the list already holds.
  flatten_arc(CircularArc{{0, 0}, 2.0, 0.0, kPi}, 10.0, out);
  ASSERT_EQ(out.size(), 2u + 2u);
  expect_near(out[2], {2, 0});
  expect_near(out[3], {-2, 0}, 1e-15);
}

TEST(FlattenArc, EveryChordWithinTolerance) {
  // Random arcs and tolerances: points on the circle, from the start to the end angle, each
  // chord's sagitta within the tolerance, and no more chords than needed.
  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 400; ++i) {
    const double r = std::pow(10.0, -2.0 + 6.0 * unit(rng));
    const double tol = r * std::pow(10.0, -5.5 + 5.0 * unit(rng));  // above the 1e-6 floor
    const CircularArc arc{{unit(rng) * 100.0, unit(rng) * 100.0}, r, kTwoPi * unit(rng), kTwoPi * unit(rng)};
    std::vector<Vec2> out;
    flatten_arc(arc, tol, out);
    const double sweep = ccw_sweep(arc.start_angle, arc.end_angle);
    ASSERT_EQ(out.size(), chord_count(r, sweep, tol) + 1);
    const double eps = 1e-12 * (r + 100.0);
    expect_near(out.front(), arc.center + Vec2{std::cos(arc.start_angle), std::sin(arc.start_angle)} * r, eps);
    expect_near(out.back(), arc.center + Vec2{std::cos(arc.end_angle), std::sin(arc.end_angle)} * r, eps);
    double worst = 0.0;
    for (std::size_t j = 0; j + 1 < out.size(); ++j) {
      EXPECT_NEAR(out[j].distance(arc.center), r, eps);
      const double sagitta = r - ((out[j] + out[j + 1]) * 0.5).distance(arc.center);
      worst = std::fmax(worst, sagitta);
    }
    EXPECT_LE(worst, tol * (1.0 + 1e-9) + eps);
    // One chord fewer would break the tolerance.
    const std::size_t n = out.size() - 1;
    if (n > 1) {
      EXPECT_GT(r * (1.0 - std::cos(sweep / static_cast<double>(n - 1) / 2.0)), tol * (1.0 - 1e-9));
    }
  }
}

TEST(FlattenSegment, FollowsTravel) {
  std::vector<Vec2> out{{9, 9}};
  flatten_segment(LineSegment{{0, 0}, {1, 1}}, 0.1, out);
  EXPECT_EQ(out, (std::vector<Vec2>{{9, 9}, {0, 0}, {1, 1}}));

  for (const double b : {0.7, -0.7, 3.0, -3.0}) {
    const auto seg = bulge_arc({1, 2}, {4, 6}, b);
    ASSERT_TRUE(seg);
    std::vector<Vec2> pts{{9, 9}};
    flatten_segment(PolylineSegment{*seg}, 0.01, pts);
    ASSERT_GT(pts.size(), 3u);
    EXPECT_EQ(pts[0], (Vec2{9, 9}));
    expect_near(pts[1], {1, 2}, 1e-12);
    expect_near(pts.back(), {4, 6}, 1e-12);
    // Points go round the way the bulge turns.
    const double turn = (pts[2] - pts[1]).cross(pts[3] - pts[2]);
    EXPECT_EQ(turn > 0, b > 0);
  }
}

TEST(FlattenPolyline, JoinsPiecesWithoutRepeats) {
  const BulgePolyline p = poly({vx(0, 0), vx(2, 0, 1.0), vx(4, 0), vx(4, 3)}, false);
  const auto pts = flatten_polyline_default(p, 0.5);
  // Line (2 points), half circle of radius 1 at tolerance 0.5 (ceil(π / (2π/3)) = 2 chords,
  // 3 points), line (2 points): shared ends appear once.
  ASSERT_EQ(pts.size(), 5u);
  expect_near(pts[0], {0, 0});
  expect_near(pts[1], {2, 0});
  expect_near(pts[2], {3, -1});
  expect_near(pts[3], {4, 0});
  expect_near(pts[4], {4, 3});

  // A closed ring ends on its first point.
  const auto ring = flatten_polyline_default(bulge_circle({0, 0}, 1.0), 1.0);
  ASSERT_EQ(ring.size(), 3u);
  expect_near(ring[0], {-1, 0});
  expect_near(ring[1], {1, 0});
  expect_near(ring[2], {-1, 0});

  // Nothing to flatten: the first vertex alone, or nothing.
  EXPECT_EQ(flatten_polyline_default(poly({vx(3, 4, 1.0)}, false), 0.1), (std::vector<Vec2>{{3, 4}}));
  EXPECT_EQ(flatten_polyline_default(poly({vx(3, 4), vx(3, 4)}, true), 0.1), (std::vector<Vec2>{{3, 4}}));
  EXPECT_TRUE(flatten_polyline_default({}, 0.1).empty());

  // A NaN tolerance flattens at the floor; a NaN point passes through without harm.
  EXPECT_EQ(flatten_polyline_default(bulge_circle({0, 0}, 1.0), kNaN).size(), 2223u);
  const auto nan_pts = flatten_polyline_default(poly({vx(0, 0, 0.5), vx(kNaN, 0, 0.5), vx(1, 1)}, false), 0.1);
  EXPECT_EQ(nan_pts.size(), 4u);
}

TEST(FlattenPolyline, Budget) {
  // With no budget every piece gives only its two ends; repeated points appear once.
  const BulgePolyline straight = poly({vx(0, 0), vx(1, 0), vx(1, 1 + 1e-10), vx(1, 1), vx(0, 1)}, false);
  std::size_t budget = 0;
  EXPECT_EQ(flatten_polyline(straight, 0.1, budget), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1 + 1e-10}, {0, 1}}));
  EXPECT_EQ(budget, 0u);

  // Arcs without budget give their ends in travel order.
  const BulgePolyline arcs = poly({vx(0, 0, 1.0), vx(2, 0, -0.5), vx(5, 1)}, false);
  const auto ends = flatten_polyline(arcs, 0.001, budget);
  ASSERT_EQ(ends.size(), 3u);
  expect_near(ends[0], {0, 0});
  expect_near(ends[1], {2, 0});
  expect_near(ends[2], {5, 1});

  // Each piece uses up the points it produced; the piece that exhausts the budget is still
  // flattened in full, and the pieces after it give their ends.
  const auto full = flatten_polyline_default(arcs, 0.001);
  const std::size_t first_piece = chord_count(1.0, kPi, 0.001) + 1;
  budget = first_piece - 1;
  const auto part = flatten_polyline(arcs, 0.001, budget);
  EXPECT_EQ(budget, 0u);
  ASSERT_EQ(part.size(), first_piece + 1);
  for (std::size_t i = 0; i < first_piece; ++i) EXPECT_EQ(part[i], full[i]);
  expect_near(part.back(), {5, 1});

  // One budget shared across calls.
  budget = full.size() + 1;  // the second piece's shared start point counts too
  EXPECT_EQ(flatten_polyline(arcs, 0.001, budget), full);
  EXPECT_EQ(budget, 0u);
  budget = 1000000;
  flatten_polyline(arcs, 0.001, budget);
  EXPECT_EQ(budget, 1000000 - (full.size() + 1));
}

TEST(FlattenPolyline, DefaultBudgetIsFourMillionPoints) {
  // 4000 half circles of radius 1 at tolerance 0 (the floor): 1112 points each, more than the
  // default budget holds. Pieces are flattened in full until the budget is used up (the one
  // that exhausts it included); the rest give their ends.
  BulgePolyline p;
  for (int i = 0; i <= 4000; ++i) p.vertices.push_back(vx(2.0 * i, 0.0, 1.0));
  const std::size_t per_piece = chord_count(1.0, kPi, 0.0) + 1;
  ASSERT_EQ(per_piece, 1112u);
  const std::size_t full = (4'000'000 + per_piece - 1) / per_piece;
  const auto pts = flatten_polyline_default(p, 0.0);
  EXPECT_EQ(pts.size(), 1 + full * (per_piece - 1) + (4000 - full));
  expect_near(pts.back(), {8000, 0}, 1e-9);
}

TEST(FlattenPolyline, ZeroLengthBulgedPieceKeepsItsPoints) {
  // The zero-length piece of a repeated vertex with a bulge is a line: its start is merged with
  // the previous point but its end is appended as given.
  const auto pts = flatten_polyline_default(poly({vx(0, 0), vx(1, 0, 0.5), vx(1, 0), vx(1, 1)}, false), 0.1);
  EXPECT_EQ(pts, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 0}, {1, 1}}));
}

// ---- pieces ------------------------------------------------------------------------------

TEST(Segments, PointTangentLengthMidpoint) {
  const PolylineSegment line = LineSegment{{0, 0}, {4, 3}};
  expect_near(segment_point_at(line, 0.5), {2, 1.5});
  expect_near(segment_start_tangent(line), {0.8, 0.6});
  EXPECT_EQ(segment_length(line), 5.0);
  expect_near(segment_midpoint(line), {2, 1.5});
  EXPECT_EQ(segment_start_tangent(LineSegment{{1, 1}, {1, 1}}), (Vec2{0, 0}));
  // The midpoint of a line between huge coordinates does not overflow.
  EXPECT_EQ(segment_midpoint(LineSegment{{1.5e308, 0}, {1.5e308, 0}}), (Vec2{1.5e308, 0}));

  // Quarter arc of radius 2 about (1, 1) from angle 0 to π/2.
  const CircularArc q{{1, 1}, 2.0, 0.0, kPi / 2};
  const PolylineSegment ccw = ArcSegment{q, true};
  const PolylineSegment cw = ArcSegment{q, false};
  expect_near(segment_point_at(ccw, 0.0), {3, 1});
  expect_near(segment_point_at(ccw, 1.0), {1, 3});
  expect_near(segment_point_at(cw, 0.0), {1, 3});
  expect_near(segment_point_at(cw, 1.0), {3, 1});
  expect_near(segment_point_at(cw, 0.5), {1 + std::sqrt(2.0), 1 + std::sqrt(2.0)});
  expect_near(segment_start_tangent(ccw), {0, 1});
  expect_near(segment_start_tangent(cw), {1, 0});
  EXPECT_NEAR(segment_length(cw), kPi, 1e-15);
  expect_near(segment_midpoint(cw), {1 + std::sqrt(2.0), 1 + std::sqrt(2.0)});

  // A full circle (sweep 0) measures 2π and its middle is half a turn from the start.
  const CircularArc full{{0, 0}, 1.0, kPi / 2, kPi / 2};
  EXPECT_NEAR(arc_length(full), kTwoPi, 1e-15);
  expect_near(arc_midpoint(full), {0, -1});
  expect_near(segment_point_at(ArcSegment{full, true}, 0.25), {-1, 0});
}

TEST(Segments, ExtentsAndNearest) {
  const PolylineSegment line = LineSegment{{3, -1}, {0, 2}};
  EXPECT_EQ(segment_extents(line), (Box2{{0, -1}, {3, 2}}));
  expect_near(segment_nearest_point(line, {0, 0}), {1, 1});

  const CircularArc q{{0, 0}, 1.0, 0.1, kPi / 2 + 0.1};
  const Box2 box = segment_extents(ArcSegment{q, false});
  expect_near(box.min, {std::cos(kPi / 2 + 0.1), std::sin(0.1)});
  expect_near(box.max, {std::cos(0.1), 1.0});
  expect_near(segment_nearest_point(ArcSegment{q, true}, {0, 5}), {0, 1});
}

TEST(Segments, Offset) {
  const CircularArc unit{{0, 0}, 1.0, 0.0, kPi};
  EXPECT_FALSE(offset_polyline_segment(ArcSegment{unit, true}, 1.0));  // collapses
  EXPECT_FALSE(offset_polyline_segment(ArcSegment{unit, true}, 1.5));
  EXPECT_FALSE(offset_polyline_segment(ArcSegment{unit, true}, kNaN));
  const auto out = offset_polyline_segment(ArcSegment{unit, true}, -1.0);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::get<ArcSegment>(*out), (ArcSegment{{{0, 0}, 2.0, 0.0, kPi}, true}));
  // Left of a clockwise arc is away from the centre.
  const auto cw = offset_polyline_segment(ArcSegment{unit, false}, 1.0);
  ASSERT_TRUE(cw);
  EXPECT_EQ(std::get<ArcSegment>(*cw).arc.radius, 2.0);
  EXPECT_FALSE(offset_polyline_segment(ArcSegment{unit, false}, -1.0));

  const auto l = offset_polyline_segment(LineSegment{{0, 0}, {2, 0}}, 1.0);
  ASSERT_TRUE(l);
  EXPECT_EQ(std::get<LineSegment>(*l), (LineSegment{{0, 1}, {2, 1}}));

  // An offset piece is the same piece shifted sideways: its points are δ away.
  const auto seg = bulge_arc({0, 0}, {3, 1}, -0.4);
  ASSERT_TRUE(seg);
  const auto moved = offset_polyline_segment(PolylineSegment{*seg}, 0.25);
  ASSERT_TRUE(moved);
  for (const double t : {0.0, 0.3, 1.0}) {
    const Vec2 a = segment_point_at(PolylineSegment{*seg}, t);
    const Vec2 n = segment_start_tangent(LineSegment{a, segment_point_at(PolylineSegment{*seg}, t + 1e-7)}).perp();
    expect_near(segment_point_at(*moved, t), a + n * 0.25, 1e-6);
  }
}

// ---- arcs --------------------------------------------------------------------------------

TEST(Arcs, ContainsAngleWithSlack) {
  const CircularArc a{{0, 0}, 1.0, 1.0, 2.0};
  struct Case {
    double angle;
    bool on;
  };
  const Case cases[] = {
      {1.5, true},         {1.0, true},          {2.0, true},        {1.0 - 1e-13, true},
      {2.0 + 1e-13, true}, {1.0 - 1e-11, false}, {2.0 + 1e-11, false}, {3.0, false},
      {1.5 + kTwoPi, true}, {1.5 - kTwoPi, true},
  };
  for (const Case& c : cases) EXPECT_EQ(arc_contains_angle(a, c.angle), c.on) << c.angle;

  // Across zero.
  const CircularArc wrap{{0, 0}, 1.0, 3 * kPi / 2, kPi / 2};
  EXPECT_TRUE(arc_contains_angle(wrap, 0.0));
  EXPECT_TRUE(arc_contains_angle(wrap, -1e-13));
  EXPECT_FALSE(arc_contains_angle(wrap, kPi));
  // A start of 0 accepts an angle just below 2π.
  EXPECT_TRUE(arc_contains_angle(CircularArc{{0, 0}, 1.0, 0.0, 1.0}, kTwoPi - 1e-13));
  // The full circle holds everything.
  for (const double t : {0.0, 1.0, 4.0, kNaN}) EXPECT_TRUE(arc_contains_angle(CircularArc{{0, 0}, 1.0, 2.0, 2.0}, t));
}

TEST(Arcs, Extents) {
  // Each quadrant crossing adds its axis point.
  const CircularArc a{{1, 2}, 3.0, kPi / 4, 3 * kPi / 4};
  const Box2 box = arc_extents(a);
  expect_near(box.min, {1 - 3 / std::sqrt(2.0), 2 + 3 / std::sqrt(2.0)});
  expect_near(box.max, {1 + 3 / std::sqrt(2.0), 5});
  EXPECT_EQ(arc_extents(CircularArc{{1, 2}, 3.0, 0.0, 0.0}), (Box2{{-2, -1}, {4, 5}}));
  const Box2 wrap = arc_extents(CircularArc{{0, 0}, 1.0, 3 * kPi / 2, kPi / 2});
  expect_near(wrap.min, {0, -1});
  expect_near(wrap.max, {1, 1});
  // Non-finite geometry gives the empty box.
  EXPECT_FALSE(arc_extents(CircularArc{{kNaN, 0}, 1.0, 0.0, 1.0}).is_valid());
}

TEST(Arcs, NearestPoint) {
  const CircularArc a{{0, 0}, 2.0, 0.0, kPi / 2};
  expect_near(nearest_point_on_arc(a, {3, 3}), {std::sqrt(2.0), std::sqrt(2.0)});
  expect_near(nearest_point_on_arc(a, {0.5, 0.5}), {std::sqrt(2.0), std::sqrt(2.0)});
  expect_near(nearest_point_on_arc(a, {0, 0}), {2, 0});     // at the centre: the start
  expect_near(nearest_point_on_arc(a, {5, -1}), {2, 0});    // off the arc: the nearer end
  expect_near(nearest_point_on_arc(a, {-1, 5}), {0, 2});
  expect_near(nearest_point_on_arc(a, {-1, -1}), {2, 0});   // equally far: the start
  EXPECT_EQ(nearest_point_on_arc(a, {kNaN, 1}), nearest_point_on_arc(a, {0, 0}));
}

TEST(Arcs, CircleThroughPoints) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> coord(-1e3, 1e3);
  std::uniform_real_distribution<double> ang(0.0, kTwoPi);
  for (int i = 0; i < 200; ++i) {
    const Vec2 c{coord(rng), coord(rng)};
    const double r = std::fabs(coord(rng)) + 1.0;
    const auto at = [&](double t) { return c + Vec2{std::cos(t), std::sin(t)} * r; };
    const double t0 = ang(rng);
    const auto circle = circle_through_points(at(t0), at(t0 + 0.5 + ang(rng) / 3), at(t0 + 3.0 + ang(rng) / 3));
    ASSERT_TRUE(circle);
    expect_near(circle->center, c, 1e-8 * r);
    EXPECT_NEAR(circle->radius, r, 1e-8 * r);
  }
  EXPECT_FALSE(circle_through_points({0, 0}, {1, 1}, {3, 3}));
  EXPECT_FALSE(circle_through_points({0, 0}, {1, 1e-13}, {2, 0}));  // collinear within 1e-12
  EXPECT_TRUE(circle_through_points({0, 0}, {1, 1e-9}, {2, 0}));
  EXPECT_FALSE(circle_through_points({0, 0}, {0, 0}, {2, 0}));
  EXPECT_FALSE(circle_through_points({0, 0}, {0, 0}, {0, 0}));
  EXPECT_FALSE(circle_through_points({0, kNaN}, {1, 1}, {2, 0}));
  EXPECT_FALSE(circle_through_points({0, 0}, {1, kInf}, {2, 0}));
  EXPECT_FALSE(circle_through_points({-1e300, 0}, {0, 1e300}, {1e300, 0}));  // overflows
}

TEST(Arcs, ArcThroughPointsAndFromStartCentreEnd) {
  const auto a = arc_through_points({1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(a);
  expect_near(a->center, {0, 0});
  EXPECT_NEAR(a->radius, 1.0, 1e-15);
  EXPECT_NEAR(a->start_angle, 0.0, 1e-15);
  EXPECT_NEAR(a->end_angle, kPi, 1e-15);
  // The other way round: the same geometry.
  const auto b = arc_through_points({-1, 0}, {0, 1}, {1, 0});
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->start_angle, 0.0, 1e-15);
  EXPECT_NEAR(b->end_angle, kPi, 1e-15);
  // Through the bottom: the long way from (1, 0) to (0, 1).
  const auto c = arc_through_points({1, 0}, {0, -1}, {0, 1});
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->start_angle, kPi / 2, 1e-15);
  EXPECT_NEAR(c->end_angle, 0.0, 1e-15);
  EXPECT_FALSE(arc_through_points({0, 0}, {1, 0}, {2, 0}));

  const CircularArc d = arc_from_start_center_end({3, 1}, {1, 1}, {1, -5});
  EXPECT_EQ(d.center, (Vec2{1, 1}));
  EXPECT_EQ(d.radius, 2.0);
  EXPECT_EQ(d.start_angle, 0.0);
  EXPECT_NEAR(d.end_angle, 3 * kPi / 2, 1e-15);
}
