// Nearest points on splines and spline intersections, checked against dense sampling refined
// independently of the searches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/intersect.hpp"
#include "geom/spline.hpp"
#include "geom/spline_edit.hpp"
#include "geom/spline_intersect.hpp"
#include "geom/spline_nearest.hpp"
#include "geom_test_util.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

// A clamped uniform cubic through the given control points.
Spline cubic_on(std::vector<Vec2> control) {
  const std::size_t n = control.size();
  std::vector<double> knots(4, 0.0);
  for (std::size_t j = 1; j + 3 < n; ++j) knots.push_back(static_cast<double>(j));
  knots.insert(knots.end(), 4, static_cast<double>(n - 3));
  return make_spline(3, std::move(knots), std::move(control));
}

// A wavy cubic along x: control point i at (x0 + dx·i, amp·sin(freq·i + phase)).
Spline wave(std::size_t n, double x0, double dx, double amp, double freq, double phase) {
  std::vector<Vec2> c;
  for (std::size_t i = 0; i < n; ++i) {
    const double k = static_cast<double>(i);
    c.push_back({x0 + dx * k, amp * std::sin(freq * k + phase)});
  }
  return cubic_on(std::move(c));
}

std::vector<double> uniform_params(const Spline& s, int count) {
  const SplineDomain d = spline_domain(s);
  std::vector<double> t;
  for (int i = 0; i <= count; ++i) t.push_back(d.lo + (d.hi - d.lo) * i / count);
  return t;
}

// Crossings of the spline with the segment: sign changes of the cross product over dense
// samples, each bisected to the end; those on the segment.
std::vector<Vec2> reference_segment_crossings(const Spline& s, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const auto c = [&](double t) { return (spline_point_at(s, t) - a).cross(d); };
  const std::vector<double> t = uniform_params(s, 40000);
  std::vector<Vec2> out;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    double lo = t[i], hi = t[i + 1];
    const double clo = c(lo), chi = c(hi);
    if ((clo < 0) == (chi < 0)) continue;
    for (int k = 0; k < 200 && hi - lo > 1e-15; ++k) {
      const double m = 0.5 * (lo + hi);
      ((c(m) < 0) == (clo < 0) ? lo : hi) = m;
    }
    const Vec2 p = spline_point_at(s, 0.5 * (lo + hi));
    const double f = (p - a).dot(d) / d.dot(d);
    if (f > 1e-7 && f < 1 - 1e-7) out.push_back(p);
  }
  return out;
}

// Crossings of two splines: crossing chords of dense polylines, refined by Newton's method on
// A(s) − B(t) = 0.
std::vector<Vec2> reference_spline_crossings(const Spline& a, const Spline& b) {
  const std::vector<double> ta = uniform_params(a, 3000), tb = uniform_params(b, 3000);
  std::vector<Vec2> pa, pb;
  for (double t : ta) pa.push_back(spline_point_at(a, t));
  for (double t : tb) pb.push_back(spline_point_at(b, t));
  std::vector<Vec2> out;
  for (std::size_t i = 0; i + 1 < pa.size(); ++i) {
    const Box2 ba = Box2::of(pa[i], pa[i + 1]);
    for (std::size_t j = 0; j + 1 < pb.size(); ++j) {
      const Box2 bb = Box2::of(pb[j], pb[j + 1]);
      if (ba.max.x < bb.min.x || bb.max.x < ba.min.x || ba.max.y < bb.min.y || bb.max.y < ba.min.y) continue;
      const Vec2 da = pa[i + 1] - pa[i], db = pb[j + 1] - pb[j], w = pb[j] - pa[i];
      const double cr = da.cross(db);
      if (cr == 0) continue;
      const double u = w.cross(db) / cr, v = w.cross(da) / cr;
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      double s = ta[i] + u * (ta[i + 1] - ta[i]), t = tb[j] + v * (tb[j + 1] - tb[j]);
      for (int k = 0; k < 30; ++k) {
        const Vec2 f = spline_point_at(a, s) - spline_point_at(b, t);
        const Vec2 ja = spline_derivative_at(a, s), jb = spline_derivative_at(b, t);
        const double det = -ja.x * jb.y + ja.y * jb.x;  // of [ja, −jb]
        if (det == 0) break;
        s -= (-f.x * jb.y + jb.x * f.y) / det;
        t -= (ja.x * f.y - ja.y * f.x) / det;
      }
      const Vec2 p = spline_point_at(a, s);
      if (p.distance(spline_point_at(b, t)) > 1e-12) continue;
      if (std::none_of(out.begin(), out.end(), [&](Vec2 q) { return q.distance(p) < 1e-7; })) out.push_back(p);
    }
  }
  return out;
}

// Every reference point has a found point within tol, and every found point a reference one.
void expect_same_points(const std::vector<Vec2>& found, const std::vector<Vec2>& want, double tol, const char* what) {
  EXPECT_EQ(found.size(), want.size()) << what;
  for (const Vec2 w : want) {
    double best = kInf;
    for (const Vec2 f : found) best = std::min(best, f.distance(w));
    EXPECT_LE(best, tol) << what << " missed (" << w.x << ", " << w.y << ")";
  }
  for (const Vec2 f : found) {
    double best = kInf;
    for (const Vec2 w : want) best = std::min(best, f.distance(w));
    EXPECT_LE(best, tol) << what << " found a stray (" << f.x << ", " << f.y << ")";
  }
}

std::vector<Vec2> points_of(const std::vector<LineHit>& hits) {
  std::vector<Vec2> out;
  for (const LineHit& h : hits) out.push_back(h.point);
  return out;
}

}  // namespace

TEST(SplineNearest, SeedCounts) {
  EXPECT_EQ(spline_seed_params(make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 1}, {2, 1}, {3, 0}})).size(), 17u);
  EXPECT_EQ(spline_seed_params(wave(303, 0, 1, 1, 0.3, 0)).size(), 300u * 13 + 1);
  EXPECT_EQ(spline_seed_params(wave(5003, 0, 1, 1, 0.3, 0)).size(), 5001u);
  // Spans of zero length are left out.
  const Spline repeated = make_spline(2, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
  EXPECT_EQ(spline_knot_spans(repeated).size(), 2u);
}

TEST(SplineNearest, AgreesWithDenseSampling) {
  std::mt19937_64 rng(1140);
  std::uniform_real_distribution<double> coord(-150, 150);
  for (int round = 0; round < 60; ++round) {
    const Spline s = random_spline(rng, 5, round % 2 == 0, round % 3 == 0);
    const std::vector<double> dense = uniform_params(s, 20000);
    for (int q = 0; q < 5; ++q) {
      const Vec2 p{coord(rng), coord(rng)};
      const auto t = spline_nearest_param(s, p);
      ASSERT_TRUE(t) << round;
      double best = kInf;
      for (double u : dense) best = std::min(best, spline_point_at(s, u).distance(p));
      // Never farther than the best dense sample (up to rounding), and a point of the curve.
      EXPECT_LE(spline_point_at(s, *t).distance(p), best + 1e-9) << round;
    }
  }
}

TEST(SplineNearest, ProjectorSkipsOnlySpansThatCannotWin) {
  // The projector leaves out far spans; its answers equal the full search's, bit for bit.
  std::mt19937_64 rng(4096);
  std::uniform_real_distribution<double> coord(-150, 150);
  for (int round = 0; round < 40; ++round) {
    const Spline s = round < 4 ? wave(200 + round * 100, 0, 1, 5, 0.4, round)
                               : random_spline(rng, 5, round % 2 == 0, round % 3 == 0);
    const SplineProjector projector(s);
    const std::vector<double> seeds = spline_seed_params(s);
    ASSERT_EQ(std::vector<double>(projector.seeds().begin(), projector.seeds().end()), seeds);
    for (int q = 0; q < 20; ++q) {
      // Points near the curve as well as far from it.
      const SplineDomain d = spline_domain(s);
      const Vec2 near = spline_point_at(s, d.lo + (d.hi - d.lo) * (q + 0.37) / 20) + Vec2{0.01 * q, -0.02 * q};
      for (const Vec2 p : {near, Vec2{coord(rng), coord(rng)}}) {
        EXPECT_EQ(projector.nearest_param(p), spline_nearest_param_seeded(s, p, seeds)) << round;
      }
    }
  }
}

TEST(SplineNearest, EndsAndRefusals) {
  const Spline s = line_to_spline({0, 0}, {3, 0}, 3);
  // On the continuation beyond the end: the domain end.
  EXPECT_DOUBLE_EQ(*spline_nearest_param(s, {5, 0}), spline_domain(s).hi);
  expect_near(*spline_nearest_point(s, {1.5, 2}), {1.5, 0}, 1e-12);

  struct Case {
    const char* name;
    void (*change)(Spline&);
  };
  const Case refused[] = {
      {"NaN control point", [](Spline& t) { t.control[1].x = std::nan(""); }},
      {"zero weight",
       [](Spline& t) {
         t.weights = {1, 0, 1, 1};
       }},
      {"negative weight",
       [](Spline& t) {
         t.weights = {1, -1, 1, 1};
       }},
      {"decreasing knots", [](Spline& t) { t.knots[4] = -1; }},
      {"knot count", [](Spline& t) { t.knots.pop_back(); }},
      {"zero-length domain", [](Spline& t) { t.knots = {0, 0, 0, 0, 0, 0, 0, 0}; }},
  };
  for (const Case& c : refused) {
    Spline t = s;
    c.change(t);
    EXPECT_FALSE(spline_nearest_param(t, {1, 1})) << c.name;
    EXPECT_TRUE(spline_segment_intersections(t, {1, -1}, {1, 1}).empty()) << c.name;
  }
  Spline short_weights = s;
  short_weights.weights = {1, 1};
  EXPECT_TRUE(spline_nearest_param(short_weights, {1, 1})) << "fewer weights than points";
  EXPECT_FALSE(spline_nearest_param(s, {kInf, 0}));
  EXPECT_FALSE(spline_nearest_param(s, {std::nan(""), 0}));
}

TEST(SplineIntersections, SegmentsAgainstDenseSampling) {
  std::mt19937_64 rng(1141);
  std::uniform_real_distribution<double> coord(-120, 120);
  int crossings = 0;
  const Spline waves = wave(40, 0, 1, 5, 0.8, 0.3);
  for (int round = 0; round < 40; ++round) {
    const Spline s = round < 10 ? waves : random_spline(rng, 5, round % 2 == 0, round % 3 == 0);
    Vec2 a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
    if (round < 10) a = {-1, -4 + round * 0.7}, b = {40, 3 - round * 0.5};
    SCOPED_TRACE(round);
    const std::vector<LineHit> hits = spline_segment_intersections(s, a, b);
    const std::vector<Vec2> want = reference_segment_crossings(s, a, b);
    expect_same_points(points_of(hits), want, 1e-9, "line-spline");
    for (const LineHit& h : hits) {
      const double f = (h.point - a).dot(b - a) / (b - a).dot(b - a);
      EXPECT_NEAR(h.t, f, 1e-12);
    }
    crossings += static_cast<int>(want.size());
  }
  EXPECT_GT(crossings, 100) << "the cases cross often enough to mean something";
}

TEST(SplineIntersections, SegmentEdgeCases) {
  const Spline arch = cubic_on({{0, 0}, {1, 2}, {3, 2}, {4, 0}});  // top at (2, 1.5)
  // Crossing once: a fraction strictly inside.
  auto hits = spline_segment_intersections(arch, {2, -1}, {2, 3});
  ASSERT_EQ(hits.size(), 1u);
  expect_near(hits[0].point, {2, 1.5}, 1e-12);
  EXPECT_NEAR(hits[0].t, 0.625, 1e-12);
  // Shortened so that the crossing lies 1e-6 of its length beyond its end: nothing.
  EXPECT_TRUE(spline_segment_intersections(arch, {2, -1}, {2, 1.5 - 2.5e-6}).empty());
  // Ending on the curve: fraction 1.
  hits = spline_segment_intersections(arch, {2, -1}, {2, 1.5});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].t, 1.0, 1e-12);
  // Tangent at the top: one touching point; 1e-6 above it: none.
  hits = spline_segment_intersections(arch, {-1, 1.5}, {5, 1.5});
  ASSERT_EQ(hits.size(), 1u);
  expect_near(hits[0].point, {2, 1.5}, 1e-6);
  EXPECT_TRUE(spline_segment_intersections(arch, {-1, 1.5 + 4e-6}, {5, 1.5 + 4e-6}).empty());
  // Degenerate and non-finite segments.
  EXPECT_TRUE(spline_segment_intersections(arch, {2, 0}, {2, 5e-10}).empty());
  EXPECT_TRUE(spline_segment_intersections(arch, {2, -1}, {2, kInf}).empty());
  EXPECT_TRUE(spline_segment_intersections(arch, {std::nan(""), -1}, {2, 3}).empty());
  // A spline too large to sample finitely gives nothing rather than a guess.
  const Spline huge = cubic_on({{0, 0}, {1e300, 1}, {-1e300, 1}, {4, 0}});
  EXPECT_TRUE(spline_segment_intersections(huge, {2, -1e300}, {2, 1e300}).empty());
}

TEST(SplineIntersections, SplinesAgainstDenseSampling) {
  struct Case {
    const char* name;
    Spline a, b;
    std::size_t at_least;
  };
  std::mt19937_64 rng(17);
  const Case cases[] = {
      {"two waves", wave(14, 0, 1, 3, 0.9, 0), wave(12, -0.5, 1.2, 2.5, 0.7, 1.1), 4},
      {"circle and wave", rational_circle(4), wave(14, -6, 1, 3, 0.9, 0.4), 2},
      {"wave and clockwise circle", wave(14, -6, 1, 3, 0.9, 0.4), rational_circle(4, true), 2},
      {"random", random_spline(rng, 5, true, true), random_spline(rng, 5, true, false), 0},
      {"random unclamped", random_spline(rng, 4, false, true), random_spline(rng, 3, false, true), 0},
  };
  for (const Case& c : cases) {
    const std::vector<Vec2> want = reference_spline_crossings(c.a, c.b);
    EXPECT_GE(want.size(), c.at_least) << c.name;
    expect_same_points(spline_spline_intersections(c.a, c.b), want, 1e-9, c.name);
  }
  // Random pairs of every kind: a curve with much more detail than the other one crosses it
  // several times between two samples of the simpler one.
  std::size_t crossings = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const Spline a = random_spline(rng, 5, round % 2 == 0, round % 3 == 0);
    const Spline b = random_spline(rng, 5, round % 4 < 2, round % 3 == 1);
    const std::vector<Vec2> want = reference_spline_crossings(a, b);
    crossings += want.size();
    expect_same_points(spline_spline_intersections(a, b), want, 1e-9, "random pair");
  }
  EXPECT_GT(crossings, 20u);
}

TEST(SplineIntersections, SplineTouchingAndIdentical) {
  // A straight cubic tangent to the unit circle at its top: one point from the touch search.
  const auto touch = spline_spline_intersections(line_to_spline({-2, 1}, {2, 1}, 3), rational_circle(1));
  ASSERT_EQ(touch.size(), 1u);
  expect_near(touch[0], {0, 1}, 1e-6);
  const Spline w = wave(14, 0, 1, 3, 0.9, 0);
  EXPECT_TRUE(spline_spline_intersections(w, w).empty());
  // A copy shifted by 1e-12 is searched like any other spline (and ends).
  Spline shifted = w;
  for (Vec2& c : shifted.control) c.y += 1e-12;
  (void)spline_spline_intersections(w, shifted);
  Spline bad = w;
  bad.control[3].y = kInf;
  EXPECT_TRUE(spline_spline_intersections(w, bad).empty());
}
