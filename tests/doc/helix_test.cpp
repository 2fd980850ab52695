#include <gtest/gtest.h>

#include "test_util.hpp"

#include <cmath>
#include <limits>

#include "doc/entity/curves.hpp"
#include "doc/entity/helix.hpp"

namespace ovik::doc {
namespace {

using geom::kPi;


Helix make_helix(double turns, bool ccw = true) {
  Helix h;
  h.center = {1, 2, 3};
  h.baseRadius = 4;
  h.topRadius = 2;
  h.height = 10;
  h.turns = turns;
  h.startAngle = 0.3;
  h.ccw = ccw;
  return h;
}

TEST(Helix, EndPoints) {
  Helix h = make_helix(1.25);
  const Vec3 s = helix_start_point(h);
  EXPECT_NEAR(s.x, 1 + 4 * std::cos(0.3), 1e-12);
  EXPECT_NEAR(s.y, 2 + 4 * std::sin(0.3), 1e-12);
  EXPECT_EQ(s.z, 3);
  const Vec3 e = helix_end_point(h);
  EXPECT_NEAR(e.x, 1 + 2 * std::cos(0.3 + 2.5 * kPi), 1e-12);
  EXPECT_NEAR(e.y, 2 + 2 * std::sin(0.3 + 2.5 * kPi), 1e-12);
  EXPECT_EQ(e.z, 13);
  // Clockwise winds the other way.
  const Vec3 cw = helix_end_point(make_helix(1.25, false));
  EXPECT_NEAR(cw.x, 1 + 2 * std::cos(0.3 - 2.5 * kPi), 1e-12);
  EXPECT_NEAR(cw.y, 2 + 2 * std::sin(0.3 - 2.5 * kPi), 1e-12);
}

TEST(Helix, SplineEndsOnTheHelix) {
  for (double turns : {0.25, 1.0, 2.5, 7.0}) {
    for (bool ccw : {true, false}) {
      Helix h = make_helix(turns, ccw);
      HelixSpline hs = helix_spline(h);
      ASSERT_GE(hs.spline.control.size(), 2u);
      ASSERT_EQ(hs.elevations.size(), hs.spline.control.size());
      const Vec3 s = helix_start_point(h), e = helix_end_point(h);
      // A clamped interpolating spline starts and ends on its first and last control points.
      EXPECT_NEAR(hs.spline.control.front().distance(s.xy()), 0, 1e-9) << turns;
      EXPECT_NEAR(hs.spline.control.back().distance(e.xy()), 0, 1e-9) << turns;
      EXPECT_DOUBLE_EQ(hs.elevations.front(), s.z);
      EXPECT_DOUBLE_EQ(hs.elevations.back(), e.z);
      for (std::size_t j = 1; j < hs.elevations.size(); ++j) EXPECT_GE(hs.elevations[j], hs.elevations[j - 1]);
      // The fit points lie on the helix's plan: radius falls linearly from base to top.
      const auto& fit = hs.spline.fit;
      for (std::size_t i = 0; i < fit.size(); ++i) {
        const double s_ = double(i) / double(fit.size() - 1);
        EXPECT_NEAR(fit[i].distance(h.center.xy()), 4 + s_ * (2 - 4), 1e-9);
      }
      EXPECT_EQ(helix_to_spline(h), hs.spline);
    }
  }
}

TEST(Helix, SampleCount) {
  struct Case {
    double turns;
    std::size_t intervals;
  } cases[] = {{0.25, 4}, {0.6, 5}, {2, 16}, {1000, 4000}, {kNaN, 8}, {-3, 4}};
  for (const auto& c : cases) {
    Helix h = make_helix(c.turns);
    EXPECT_EQ(helix_to_spline(h).fit.size(), c.intervals + 1) << c.turns;
  }
}

TEST(Helix, EntityCurvesGiveTheSpline) {
  Helix h = make_helix(2);
  auto cs = entity_curves(entity_from_kind(make_kind(h)));
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(std::get<prim::Spline>(cs[0]).spline, helix_to_spline(h));
}

TEST(Helix, ControlParameters) {
  const std::vector<double> knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  auto u = helix_control_parameters(knots, 3, 0, 2, 0, 1, 0, 5, 2);
  ASSERT_EQ(u.size(), 5u);
  const double want[] = {0, 1.0 / 6, 0.5, 5.0 / 6, 1};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(u[i], want[i], 1e-15);
  // Placed on an interval, clamped, a knot past the end reads as the fallback.
  auto z = helix_control_parameters(knots, 3, 0, 2, 10, 4, 3, 7, 100);
  ASSERT_EQ(z.size(), 4u);
  EXPECT_NEAR(z[0], 10 + 4 * 5.0 / 6, 1e-12);
  EXPECT_EQ(z[2], 14);  // (2 + 2 + 100)/3 clamps to 1
  std::vector<double> nan_knots = {0, kNaN, 1};
  EXPECT_TRUE(std::isnan(helix_control_parameters(nan_knots, 1, 0, 1, 0, 1, 0, 1, 1)[0]));
  EXPECT_TRUE(helix_control_parameters(knots, 3, 0, 2, 0, 1, 4, 4, 2).empty());
}

TEST(Helix, Sanitize) {
  Helix h;
  h.center = {kNaN, 1, kInf};
  h.startAngle = -kInf;
  h.baseRadius = -3;
  h.topRadius = kNaN;
  h.height = kInf;
  h.turns = kNaN;
  h.ccw = true;
  h.constrain = HelixConstrain::Height;
  Helix s = sanitize_helix(h);
  EXPECT_EQ(s.center, (Vec3{0, 1, 0}));
  EXPECT_EQ(s.startAngle, 0);
  EXPECT_EQ(s.baseRadius, 3);
  EXPECT_EQ(s.topRadius, 3);
  EXPECT_EQ(s.height, 0);
  EXPECT_EQ(s.turns, 3);
  EXPECT_TRUE(s.ccw);
  EXPECT_EQ(s.constrain, HelixConstrain::Height);

  h = make_helix(1e9);
  h.baseRadius = kNaN;
  h.topRadius = -5e12;
  h.height = -5e12;
  s = sanitize_helix(h);
  EXPECT_EQ(s.baseRadius, 1);
  EXPECT_EQ(s.topRadius, 1e12);
  EXPECT_EQ(s.height, -1e12);
  EXPECT_EQ(s.turns, 500);
  h.turns = 0;
  EXPECT_EQ(sanitize_helix(h).turns, 0.001);
}

TEST(Helix, DegenerateValuesDoNotFail) {
  Helix h;  // all zero: every sample at the centre
  HelixSpline hs = helix_spline(h);
  EXPECT_EQ(hs.elevations.size(), hs.spline.control.size());
  h.turns = kInf;
  h.baseRadius = 1;
  hs = helix_spline(h);
  EXPECT_EQ(hs.elevations.size(), hs.spline.control.size());
}

}  // namespace
}  // namespace ovik::doc
