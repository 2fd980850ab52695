#include <gtest/gtest.h>

#include "geom_test_util.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/spline_fit.hpp"

using namespace ovik::geom;
using namespace geom_test;

namespace {

void expect_knots(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-12) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "knot " << i;
}

// Parameters computed here, independently of the library: cumulative steps, normalised.
std::vector<double> params_of(const std::vector<Vec2>& p, KnotParam kind, bool closed, bool normalise = true) {
  std::vector<double> u{0};
  const std::size_t count = closed ? p.size() + 1 : p.size();
  for (std::size_t i = 1; i < count; ++i) {
    const double d = std::hypot(p[i % p.size()].x - p[i - 1].x, p[i % p.size()].y - p[i - 1].y);
    u.push_back(u.back() + (kind == KnotParam::Chord ? d : kind == KnotParam::SqrtChord ? std::sqrt(d) : 1.0));
  }
  if (normalise) {
    const double t = u.back();
    for (double& v : u) v /= t;
  }
  return u;
}

std::vector<Vec2> random_points(std::mt19937_64& rng, std::size_t n) {
  // A wandering walk, so consecutive points are well apart and not collinear.
  std::uniform_real_distribution<double> ang(-1.2, 1.2), len(0.5, 3.0);
  std::vector<Vec2> p{{0, 0}};
  double heading = 0;
  while (p.size() < n) {
    heading += ang(rng);
    const double l = len(rng);
    p.push_back(p.back() + Vec2{std::cos(heading), std::sin(heading)} * l);
  }
  return p;
}

// Points on a circle, going round once counter-clockwise, with a little noise.
std::vector<Vec2> circle_points(std::mt19937_64& rng, std::size_t n, double r, double noise) {
  std::uniform_real_distribution<double> jitter(-noise, noise);
  std::vector<Vec2> p;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
    p.push_back(Vec2{std::cos(a), std::sin(a)} * r + Vec2{jitter(rng), jitter(rng)});
  }
  return p;
}

FitOptions opts(KnotParam k, double tol = 0.0, std::optional<Vec2> st = {}, std::optional<Vec2> et = {}) {
  FitOptions o;
  o.knots = k;
  o.tolerance = tol;
  o.start_tangent = st;
  o.end_tangent = et;
  return o;
}

double max_distance_at(const Spline& s, const std::vector<Vec2>& pts, const std::vector<double>& u) {
  double e = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) e = std::max(e, spline_point_at(s, u[i]).distance(pts[i]));
  return e;
}

}  // namespace

TEST(KnotParamWords, Parse) {
  struct Case {
    const char* text;
    std::optional<KnotParam> want;
  };
  const Case cases[] = {
      {"  ChOrD \t", KnotParam::Chord},  {"0", KnotParam::Chord},           {"c", KnotParam::Chord},
      {"SQRT", KnotParam::SqrtChord},    {"Square Root", KnotParam::SqrtChord}, {"squareroot", KnotParam::SqrtChord},
      {"Centripetal", KnotParam::SqrtChord}, {"s", KnotParam::SqrtChord},    {"1", KnotParam::SqrtChord},
      {"uniform", KnotParam::Uniform},   {"U", KnotParam::Uniform},         {"2", KnotParam::Uniform},
      {"\u00a0uniform\u2003", KnotParam::Uniform},  // Unicode white space is trimmed
      {"square  root", std::nullopt},    {"uniformly", std::nullopt},       {"3", std::nullopt},
      {"", std::nullopt},                {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_knot_param(c.text), c.want) << "'" << c.text << "'";
}

TEST(FitOptionCleaning, LightAndNormalised) {
  const FitOptions o = opts(KnotParam::Uniform, -1, Vec2{3, 4}, Vec2{1e-13, 0});
  const FitOptions light = clean_fit_options(o);
  EXPECT_EQ(light.start_tangent, (Vec2{3, 4}));  // length kept
  EXPECT_FALSE(light.end_tangent);
  EXPECT_EQ(light.tolerance, 0.0);
  EXPECT_EQ(light.knots, KnotParam::Uniform);
  EXPECT_FALSE(clean_fit_options(opts(KnotParam::Chord, kNaN, Vec2{kNaN, 1})).start_tangent);
  EXPECT_EQ(clean_fit_options(opts(KnotParam::Chord, kNaN)).tolerance, 0.0);
  EXPECT_EQ(clean_fit_options(opts(KnotParam::Chord, 0.5)).tolerance, 0.5);

  const FitOptions unit = normalize_fit_data(opts(KnotParam::SqrtChord, kNaN, Vec2{3, 4}, Vec2{1e-10, 0}));
  ASSERT_TRUE(unit.start_tangent);
  EXPECT_NEAR(unit.start_tangent->x, 0.6, 1e-15);
  EXPECT_NEAR(unit.start_tangent->y, 0.8, 1e-15);
  EXPECT_FALSE(unit.end_tangent);  // in (1e-12, 1e-9]: dropped
  EXPECT_EQ(unit.tolerance, 0.0);
  EXPECT_EQ(unit.knots, KnotParam::SqrtChord);
}

TEST(ClampedUniform, Knots) {
  const std::vector<Vec2> five = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  Spline s = clamped_uniform_spline(five, 3);
  EXPECT_EQ(s.degree, 3u);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  EXPECT_TRUE(spline_is_valid(s));
  s = clamped_uniform_spline(five, 7);
  EXPECT_EQ(s.degree, 4u);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
  s = clamped_uniform_spline(five, 0);
  EXPECT_EQ(s.degree, 1u);
  expect_knots(s.knots, {0, 0, 0.25, 0.5, 0.75, 1, 1});
  for (std::size_t n : {0u, 1u}) {
    s = clamped_uniform_spline(std::vector<Vec2>(n, Vec2{1, 1}), 3);
    EXPECT_EQ(s.degree, 1u);
    EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_FALSE(spline_is_valid(s));
  }
  EXPECT_FALSE(s.fit_opts.start_tangent);
  EXPECT_TRUE(s.weights.empty() && s.fit.empty() && !s.closed);
}

TEST(FitKnots, ParametersAndKnotVectors) {
  const std::vector<Vec2> p = {{0, 0}, {3, 4}, {3, 5}};
  expect_knots(fit_parameters(p, KnotParam::Chord, false), {0, 5.0 / 6, 1});
  expect_knots(fit_parameters(p, KnotParam::Uniform, false), {0, 0.5, 1});
  expect_knots(fit_parameters(p, KnotParam::Uniform, true), {0, 1.0 / 3, 2.0 / 3, 1});
  expect_knots(fit_parameters(p, KnotParam::SqrtChord, true), params_of(p, KnotParam::SqrtChord, true));
  EXPECT_TRUE(fit_parameters({}, KnotParam::Chord, false).empty());
  expect_knots(fit_parameters({}, KnotParam::Chord, true), {0});

  std::vector<double> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(i / 9.0);
  expect_knots(approximation_knots(ten, 5, 3), {0, 0, 0, 0, 4.0 / 9, 1, 1, 1, 1});

  const std::vector<double> u = {0, 0.2, 0.5, 0.7, 1};
  InterpolationKnots ik = interpolation_knots(u, false, false);
  EXPECT_EQ(ik.degree, 3u);
  expect_knots(ik.knots, {0, 0, 0, 0, (0.2 + 0.5 + 0.7) / 3, 1, 1, 1, 1});
  ik = interpolation_knots(u, true, true);  // extended 0, 0, 0.2, 0.5, 0.7, 1, 1
  expect_knots(ik.knots, {0, 0, 0, 0, 0.7 / 3, 1.4 / 3, 2.2 / 3, 1, 1, 1, 1});
  EXPECT_EQ(interpolation_knots({0, 1}, false, false).degree, 1u);
  EXPECT_EQ(interpolation_knots({0, 1}, true, false).degree, 2u);
  EXPECT_EQ(interpolation_knots({0, 0.5, 1}, false, false).degree, 2u);
}

TEST(FitOpenRun, SmallRuns) {
  const Vec2 a{1, 1}, b{4, 5};
  // Two points, Chord: a straight cubic over the chord length.
  Spline s = fit_open_run({a, b}, opts(KnotParam::Chord));
  EXPECT_EQ(s.degree, 3u);
  expect_knots(s.knots, {0, 0, 0, 0, 5, 5, 5, 5});
  ASSERT_EQ(s.control.size(), 4u);
  expect_near(s.control[1], a + (b - a) / 3, 1e-12);
  expect_near(s.control[2], a + (b - a) * (2.0 / 3), 1e-12);
  EXPECT_EQ(s.fit, (std::vector<Vec2>{a, b}));
  // Two points otherwise: a straight degree-1 segment.
  for (KnotParam k : {KnotParam::SqrtChord, KnotParam::Uniform}) {
    s = fit_open_run({a, b}, opts(k));
    EXPECT_EQ(s.degree, 1u);
    EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(s.control, (std::vector<Vec2>{a, b}));
  }
  // Two points, Uniform, a unit start tangent: a quadratic leaving along it.
  s = fit_open_run({a, b}, opts(KnotParam::Uniform, 0, Vec2{0, 1}));
  EXPECT_EQ(s.degree, 2u);
  expect_knots(s.knots, {0, 0, 0, 1, 1, 1});
  ASSERT_EQ(s.control.size(), 3u);
  expect_near(s.control[1], a + Vec2{0, 1} * 2.5, 1e-12);
  // Three points, Uniform: a quadratic through them.
  const std::vector<Vec2> three = {{0, 0}, {1, 2}, {3, 0}};
  s = fit_open_run(three, opts(KnotParam::Uniform));
  EXPECT_EQ(s.degree, 2u);
  expect_knots(s.knots, {0, 0, 0, 1, 1, 1});
  expect_near(spline_point_at(s, 0.5), three[1], 1e-12);
  // Fewer than two points.
  s = fit_open_run({a}, opts(KnotParam::Chord));
  EXPECT_EQ(s.degree, 1u);
  EXPECT_EQ(s.control, (std::vector<Vec2>{a}));
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
}

TEST(FitOpenRun, InterpolationPassesThroughPointsAndHonoursTangents) {
  std::mt19937_64 rng(1234);
  for (int round = 0; round < 60; ++round) {
    const std::size_t n = 3 + round % 12;
    const std::vector<Vec2> pts = random_points(rng, n);
    const double l = [&] {
      double t = 0;
      for (std::size_t i = 1; i < n; ++i) t += pts[i].distance(pts[i - 1]);
      return t;
    }();
    const std::optional<Vec2> st = round % 3 == 1 ? std::optional<Vec2>(Vec2{0.6, -0.8}) : std::nullopt;
    const std::optional<Vec2> et = round % 4 == 1 ? std::optional<Vec2>(Vec2{0, 1}) : std::nullopt;
    for (KnotParam k : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
      const Spline s = fit_open_run(pts, opts(k, 0, st, et));
      ASSERT_TRUE(spline_is_valid(s)) << round;
      EXPECT_EQ(s.fit, pts);
      EXPECT_FALSE(s.closed);
      EXPECT_EQ(s.fit_opts, FitOptions{});
      const bool chord = k == KnotParam::Chord;
      // Chord fits run over the chord length itself; the others over 0..1.
      const std::vector<double> u = params_of(pts, k, false, !chord);
      EXPECT_LT(max_distance_at(s, pts, u), 1e-9 * l) << round << " " << int(k);
      const SplineDomain d = spline_domain(s);
      EXPECT_NEAR(d.lo, 0.0, 1e-15);
      EXPECT_NEAR(d.hi, chord ? l : 1.0, 1e-9 * l);
      if (chord && n >= 4) {
        EXPECT_EQ(s.degree, 3u);
        EXPECT_EQ(s.control.size(), n + 2);
      }
      // Tangents: with respect to the chord length for Chord, scaled by it otherwise.
      const double scale = chord ? 1.0 : l;
      if (st) expect_near(spline_derivative_at(s, d.lo), *st * scale, 1e-8 * scale, "start");
      if (et) expect_near(spline_derivative_at(s, d.hi), *et * scale, 1e-8 * scale, "end");
    }
  }
}

TEST(FitOpenRun, ApproximationWithinTolerance) {
  // Collinear, evenly spaced: the first candidate is a single straight cubic.
  std::vector<Vec2> line;
  for (int i = 0; i < 5; ++i) line.push_back({i * 1.0, i * 0.5});
  Spline s = fit_open_run(line, opts(KnotParam::Chord, 0.1));
  expect_knots(s.knots, {0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_EQ(s.control.size(), 4u);
  EXPECT_LT(max_distance_at(s, line, params_of(line, KnotParam::Chord, false)), 1e-12);

  // Noisy samples of a smooth curve: within the tolerance at the parameters, with fewer
  // control points than interpolation would use; end points kept exactly.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  std::vector<Vec2> wave;
  for (int i = 0; i < 120; ++i) wave.push_back({i * 0.1, std::sin(i * 0.1) + noise(rng)});
  // Unit tangents of the underlying curve at its ends.
  const Vec2 start_dir = Vec2{1, 1} / std::sqrt(2.0);
  const Vec2 end_dir = Vec2{1, std::cos(11.9)} / std::hypot(1.0, std::cos(11.9));
  for (KnotParam k : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
    for (double tol : {0.05, 0.02}) {
      s = fit_open_run(wave, opts(k, tol, start_dir, end_dir));
      EXPECT_LT(s.control.size(), 40u) << int(k) << " " << tol;
      EXPECT_LE(max_distance_at(s, wave, params_of(wave, k, false)), tol);
      EXPECT_EQ(s.control.front(), wave.front());
      EXPECT_EQ(s.control.back(), wave.back());
      // The tangent legs point along the requested tangents.
      const Vec2 leg0 = s.control[1] - s.control[0];
      const Vec2 leg1 = s.control[s.control.size() - 1] - s.control[s.control.size() - 2];
      EXPECT_NEAR(leg0.cross(start_dir), 0.0, 1e-12);
      EXPECT_GT(leg0.dot(start_dir), 0.0);
      EXPECT_NEAR(leg1.cross(end_dir), 0.0, 1e-12);
      EXPECT_GT(leg1.dot(end_dir), 0.0);
    }
  }
  // 301 points: no approximation, Chord interpolation with n + 2 control points.
  std::vector<Vec2> many;
  for (int i = 0; i < 301; ++i) many.push_back({i * 0.1, std::sin(i * 0.1)});
  s = fit_open_run(many, opts(KnotParam::Chord, 0.5));
  EXPECT_EQ(s.control.size(), 303u);
}

TEST(FitOpenRun, LongRunsUseTheControlPolygon) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 5000; ++i) pts.push_back({i * 1.0, std::cos(i * 0.01)});
  const Spline s = fit_open_run(pts, opts(KnotParam::Chord));
  EXPECT_EQ(s.degree, 3u);
  EXPECT_EQ(s.control, pts);
  EXPECT_EQ(s.knots.size(), 5004u);
  EXPECT_EQ(s.knots[4], 1.0 / 4997);
  EXPECT_EQ(s.fit, pts);
}

TEST(FitChordCubic, Failures) {
  EXPECT_FALSE(fit_chord_cubic({{1, 1}}, {}, {}));
  EXPECT_FALSE(fit_chord_cubic({{1, 1}, {1, 1}, {2, 2}}, {}, {}));
  EXPECT_FALSE(fit_chord_cubic({{1, 1}, {kNaN, 1}, {2, 2}}, {}, {}));
  // Straight, evenly spaced points give a straight curve (zero second derivative at the ends).
  const auto s = fit_chord_cubic({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}, {});
  ASSERT_TRUE(s);
  for (Vec2 c : s->control) EXPECT_NEAR(c.y, 0.0, 1e-12);
}

TEST(FitClosed, SquareUniformIsPeriodic) {
  const std::vector<Vec2> sq = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const Spline s = fit_spline(sq, true, opts(KnotParam::Uniform));
  EXPECT_TRUE(s.closed);
  EXPECT_EQ(s.degree, 3u);
  expect_knots(s.knots, {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75});
  ASSERT_EQ(s.control.size(), 7u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.control[4 + i], s.control[i]);
  for (int i = 0; i < 4; ++i) expect_near(spline_point_at(s, i * 0.25), sq[i], 1e-12);
  expect_near(spline_point_at(s, 1.0), sq[0], 1e-12);
  expect_near(spline_derivative_at(s, 0.0), spline_derivative_at(s, 1.0), 1e-9);
  EXPECT_TRUE(spline_is_periodic(s));
  EXPECT_EQ(s.fit, sq);
  EXPECT_FALSE(s.fit_opts.start_tangent);
  EXPECT_EQ(s.fit_opts.knots, KnotParam::Uniform);
}

TEST(FitClosed, SquareChordClosesWithACommonTangent) {
  const std::vector<Vec2> sq = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const Spline s = fit_spline(sq, true, opts(KnotParam::Chord));
  EXPECT_TRUE(s.closed);
  expect_knots(s.knots, {0, 0, 0, 0, 2, 4, 6, 8, 8, 8, 8});
  EXPECT_EQ(s.control.front(), sq[0]);
  EXPECT_EQ(s.control.back(), sq[0]);
  for (int i = 0; i < 4; ++i) expect_near(spline_point_at(s, 2.0 * i), sq[i], 1e-12);
  ASSERT_TRUE(s.fit_opts.start_tangent);
  EXPECT_EQ(s.fit_opts.start_tangent, s.fit_opts.end_tangent);
  const Vec2 t = *s.fit_opts.start_tangent;
  EXPECT_NEAR(t.length(), 1.0, 1e-12);
  // The tangent of the cubic through P0, P1, P2, P3 over centripetal parameters, here evenly
  // spaced (h = √2): the derivative at t0 is (−11·P0 + 18·P1 − 9·P2 + 2·P3)/(6h) ∝ (18, −14).
  expect_near(t, Vec2{18, -14} / std::hypot(18.0, 14.0), 1e-12);
  expect_near(spline_derivative_at(s, 0.0), t, 1e-9);
  expect_near(spline_derivative_at(s, 8.0), t, 1e-9);
  // A given start tangent is used as it is.
  const Spline g = fit_spline(sq, true, opts(KnotParam::Chord, 0, Vec2{0, -3}));
  EXPECT_EQ(g.fit_opts.start_tangent, (Vec2{0, -3}));
  expect_near(spline_derivative_at(g, 0.0), Vec2{0, -3}, 1e-9);
}

TEST(FitClosed, RandomLoopsInterpolateAndApproximate) {
  std::mt19937_64 rng(99);
  for (int round = 0; round < 20; ++round) {
    const std::size_t n = 3 + round % 9;
    const std::vector<Vec2> pts = circle_points(rng, n, 5.0, 1.0);
    for (KnotParam k : {KnotParam::SqrtChord, KnotParam::Uniform}) {
      const Spline s = fit_spline(pts, true, opts(k));
      ASSERT_TRUE(spline_is_valid(s));
      EXPECT_LT(max_distance_at(s, pts, params_of(pts, k, true)), 1e-9);
      expect_near(spline_derivative_at(s, 0.0), spline_derivative_at(s, 1.0), 1e-8);
      EXPECT_EQ(s.fit, pts);
    }
  }
  // Approximation: noisy circle within the tolerance, periodic, fewer control points.
  const std::vector<Vec2> noisy = circle_points(rng, 200, 10.0, 0.02);
  const Spline a = fit_spline(noisy, true, opts(KnotParam::Chord, 0.1));
  EXPECT_LT(a.control.size(), 40u);
  EXPECT_LE(max_distance_at(a, noisy, params_of(noisy, KnotParam::Chord, true)), 0.1);
  expect_near(spline_point_at(a, 0.0), spline_point_at(a, 1.0), 1e-9);
  expect_near(spline_derivative_at(a, 0.0), spline_derivative_at(a, 1.0), 1e-7);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.control[a.control.size() - 3 + i], a.control[i]);
  EXPECT_EQ(a.fit_opts.tolerance, 0.1);
  EXPECT_FALSE(a.fit_opts.start_tangent);
}

TEST(FitClosed, Fallbacks) {
  const Vec2 p0{1, 1}, p1{4, 5};
  const Spline two = fit_spline({p0, p1}, true, opts(KnotParam::Chord));
  EXPECT_TRUE(two.closed);
  EXPECT_EQ(two.fit, (std::vector<Vec2>{p0, p1}));
  expect_near(spline_point_at(two, spline_domain(two).lo), p0, 1e-12);
  expect_near(spline_point_at(two, spline_domain(two).hi), p0, 1e-12);
  expect_near(spline_point_at(two, 5.0), p1, 1e-12);  // chord parameter of p1

  const Spline one = fit_spline({p0}, true, opts(KnotParam::Uniform));
  EXPECT_EQ(one.degree, 1u);
  EXPECT_EQ(one.knots, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(one.control, (std::vector<Vec2>{p0, p0}));
  EXPECT_TRUE(one.closed);

  std::vector<Vec2> many;
  for (int i = 0; i < 5000; ++i) many.push_back(Vec2{std::cos(i * 0.001), std::sin(i * 0.001)});
  const Spline big = fit_spline(many, true, opts(KnotParam::Chord));
  EXPECT_TRUE(big.closed);
  EXPECT_EQ(big.control.size(), 5001u);
  EXPECT_EQ(big.control.back(), many.front());
  EXPECT_EQ(big.fit, many);
}

TEST(FitSpline, DegenerateInput) {
  const FitOptions o = opts(KnotParam::SqrtChord, 0.5, Vec2{1, 0});
  Spline s = fit_spline({}, false, o);
  EXPECT_EQ(s.degree, 1u);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_TRUE(s.control.empty() && s.fit.empty());
  EXPECT_EQ(s.fit_opts, o);
  s = fit_spline({{2, 3}}, false, o);
  EXPECT_EQ(s.control, (std::vector<Vec2>{{2, 3}}));
  EXPECT_EQ(s.fit, (std::vector<Vec2>{{2, 3}}));
  s = fit_spline({{2, 3}, {2, 3}}, false, o);
  EXPECT_EQ(s.control, (std::vector<Vec2>{{2, 3}}));
  EXPECT_EQ(s.fit.size(), 2u);  // as given
  s = fit_spline({}, true, o);
  EXPECT_TRUE(s.closed);
  EXPECT_TRUE(s.control.empty());
  // NaN points never fail.
  s = fit_spline({{0, 0}, {kNaN, 1}, {2, 2}, {3, 0}}, false, opts(KnotParam::Chord));
  EXPECT_EQ(s.fit.size(), 4u);
  s = fit_spline({{0, 0}, {kNaN, 1}, {2, 2}, {3, 0}, {4, 4}}, true, opts(KnotParam::Uniform, 0.1));
  EXPECT_TRUE(s.closed);
}

TEST(FitSpline, OpenCorner) {
  const Vec2 a{0, 0}, b{3, 4}, c{3, 10};
  const FitOptions o = opts(KnotParam::Chord);
  const Spline s = fit_spline({a, b, b, c}, false, o);
  EXPECT_EQ(s.degree, 3u);
  EXPECT_EQ(s.control.size(), 7u);
  const double t = 5.0 / 11;
  expect_knots(s.knots, {0, 0, 0, 0, t, t, t, 1, 1, 1, 1});
  EXPECT_EQ(s.fit, (std::vector<Vec2>{a, b, b, c}));
  EXPECT_EQ(s.fit_opts, o);
  EXPECT_FALSE(s.closed);
  const double joint = s.knots[4];  // t up to rounding
  expect_near(spline_point_at(s, joint), b, 1e-12);
  // A kink at B: the directions arriving and leaving differ.
  const Vec2 in = spline_tangent_at(s, joint - 1e-9), out = spline_tangent_at(s, joint);
  expect_near(in, Vec2{0.6, 0.8}, 1e-6);
  expect_near(out, Vec2{0, 1}, 1e-6);

  // End tangents go to the first and last run; runs of other kinds are raised to cubics.
  const Spline u = fit_spline({a, b, b, c}, false, opts(KnotParam::Uniform, 0, Vec2{1, 0}));
  EXPECT_EQ(u.degree, 3u);
  EXPECT_TRUE(spline_is_valid(u));
  expect_near(spline_point_at(u, t), b, 1e-12);
  expect_near(spline_tangent_at(u, 0.0), Vec2{1, 0}, 1e-12);
  expect_near(spline_tangent_at(u, 1.0), Vec2{0, 1}, 1e-12);
}

TEST(FitSpline, RepeatsAtTheEndsMakeNoCorner) {
  const Vec2 a{0, 0}, b{3, 4}, c{6, 0};
  const Spline smooth = fit_spline({a, b, c}, false, opts(KnotParam::Chord));
  for (const auto& pts : {std::vector<Vec2>{a, a, b, c}, std::vector<Vec2>{a, b, c, c}}) {
    const Spline s = fit_spline(pts, false, opts(KnotParam::Chord));
    EXPECT_EQ(s.control, smooth.control);
    EXPECT_EQ(s.knots, smooth.knots);
    EXPECT_EQ(s.fit, pts);
  }
}

TEST(FitSpline, ClosedRepeatAndCorner) {
  const Vec2 a{0, 0}, b{4, 0}, c{4, 3}, d{0, 3};
  const Spline s = fit_spline({a, b, c, d, a}, true, opts(KnotParam::Uniform));
  const Spline t = fit_spline({a, b, c, d}, true, opts(KnotParam::Uniform));
  EXPECT_EQ(s, t);
  EXPECT_EQ(s.fit, (std::vector<Vec2>{a, b, c, d}));

  const Spline k = fit_spline({a, b, b, c, d}, true, opts(KnotParam::Chord));
  EXPECT_TRUE(k.closed);
  EXPECT_EQ(k.fit, (std::vector<Vec2>{b, b, c, d, a}));
  EXPECT_TRUE(spline_is_valid(k));
  const SplineDomain dom = spline_domain(k);
  EXPECT_EQ(dom.lo, 0.0);
  EXPECT_NEAR(dom.hi, 1.0, 1e-15);
  expect_near(spline_point_at(k, 0.0), b, 1e-12);
  expect_near(spline_point_at(k, 1.0), b, 1e-12);
  // Leaving B towards C and arriving at B from A: a kink.
  EXPECT_GT(spline_tangent_at(k, 0.0).distance(spline_tangent_at(k, 1.0)), 0.1);
  EXPECT_FALSE(k.fit_opts.start_tangent);
}

TEST(FitSpline, NoCornerSearchForHugeInput) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 20000; ++i) pts.push_back({i * 0.01, std::sin(i * 0.01)});
  pts.insert(pts.begin() + 10000, pts[10000]);  // 20001 points, one doubled
  const Spline s = fit_spline(pts, false, opts(KnotParam::Uniform));
  EXPECT_EQ(s.fit.size(), 20001u);
  // One smooth fit of the distinct points (more than 4096: the control polygon).
  EXPECT_EQ(s.control.size(), 20000u);
}

TEST(FitSpline, Wrappers) {
  const std::vector<Vec2> pts = {{0, 0}, {1, 2}, {3, 1}, {4, 4}};
  const FitOptions o = opts(KnotParam::Chord, -2, Vec2{3, 4}, Vec2{kNaN, 0});
  const Spline w = fit_spline_with_options(pts, false, o);
  EXPECT_EQ(w.fit_opts.start_tangent, (Vec2{3, 4}));
  EXPECT_FALSE(w.fit_opts.end_tangent);
  EXPECT_EQ(w.fit_opts.tolerance, 0.0);
  expect_near(spline_derivative_at(w, 0.0), Vec2{3, 4}, 1e-9);  // chord-length derivative

  Spline existing;
  existing.fit_opts = o;
  EXPECT_EQ(fit_spline_with_tangents(existing, pts, false), w);

  const Spline n = fit_spline_normalized(pts, false, o);
  ASSERT_TRUE(n.fit_opts.start_tangent);
  expect_near(*n.fit_opts.start_tangent, Vec2{0.6, 0.8}, 1e-15);
  const Spline nc = fit_spline_normalized(pts, true, opts(KnotParam::Uniform, 0, Vec2{1, 0}));
  EXPECT_FALSE(nc.fit_opts.start_tangent);
  EXPECT_EQ(fit_spline_points(pts), fit_spline_default(pts, false));
  EXPECT_EQ(fit_spline_points(pts), fit_spline(pts, false, FitOptions{}));
}

TEST(InferKnotParam, RecognisesFits) {
  std::mt19937_64 rng(2024);
  for (int round = 0; round < 10; ++round) {
    // At least five points: with four, every kind gives the knots 0 ×4, 1 ×4 and Chord is
    // the first to match.
    const std::vector<Vec2> pts = random_points(rng, 5 + round);
    for (KnotParam k : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
      Spline s = fit_spline(pts, false, opts(k));
      s.fit_opts.knots = KnotParam::Chord;  // only the knots may tell
      EXPECT_EQ(infer_knot_param(s), k) << round << " open";
      const std::vector<Vec2> loop = circle_points(rng, 4 + round, 3.0, 0.5);
      Spline c = fit_spline(loop, true, opts(k));
      c.fit_opts.knots = KnotParam::Chord;
      EXPECT_EQ(infer_knot_param(c), k) << round << " closed";
    }
  }
  Spline two = fit_spline({{0, 0}, {1, 1}}, false, opts(KnotParam::Uniform));
  EXPECT_EQ(infer_knot_param(two), KnotParam::Uniform);  // from the stored options
  Spline odd = two;
  odd.fit = {{0, 0}, {1, 1}, {2, 0}};
  odd.knots = {0, 0, 1, 1};
  odd.control = {{0, 0}, {2, 0}};
  odd.degree = 1;
  odd.knots = {0, 0, 0.1, 1};  // nothing matches
  EXPECT_EQ(infer_knot_param(odd), KnotParam::Chord);
}
