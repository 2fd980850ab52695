#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/modify/closed_spline.hpp"
#include "geom/spline.hpp"
#include "geom/spline_nearest.hpp"

namespace modify_closed_spline_test {

using namespace ovik::engine;
namespace doc = ovik::doc;
namespace geom = ovik::geom;

// The unit circle as a closed rational quadratic over the domain [0, 1].
geom::Spline closed_circle() {
  const double w = std::sqrt(0.5);
  geom::Spline s;
  s.degree = 2;
  s.knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  s.control = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  s.weights = {1, w, 1, w, 1, w, 1, w, 1};
  s.closed = true;
  return s;
}

// Whether the curve passes within 1e-9 of the point.
bool passes(const geom::Spline& s, geom::Vec2 p) {
  const auto t = geom::spline_nearest_param(s, p);
  return t && geom::spline_point_at(s, *t).distance(p) < 1e-9;
}

// The one spline piece of an outcome (an empty spline when there is none).
geom::Spline only_piece(const TrimOutcome& out) {
  const auto* pieces = std::get_if<TrimOutcome::Pieces>(&out.value);
  EXPECT_TRUE(pieces);
  if (!pieces) return {};
  EXPECT_EQ(pieces->kinds.size(), 1u);
  const auto* s = pieces->kinds.empty() ? nullptr : doc::kind_if<geom::Spline>(pieces->kinds.front());
  EXPECT_TRUE(s);
  return s ? *s : geom::Spline{};
}

TEST(TrimClosedSpline, KeepsThePartAwayFromThePick) {
  const geom::Spline circle = closed_circle();
  const std::vector<double> cuts = {0.2, 0.6};
  const auto at = [&](double t) { return geom::spline_point_at(circle, t); };

  // Picked at 0.4: from 0.6 across the seam to 0.2.
  const geom::Spline across = only_piece(trim_closed_spline(circle, cuts, 0.4));
  EXPECT_FALSE(across.closed);
  const geom::SplineDomain a = geom::spline_domain(across);
  EXPECT_LT(geom::spline_point_at(across, a.lo).distance(at(0.6)), 1e-12);
  EXPECT_LT(geom::spline_point_at(across, a.hi).distance(at(0.2)), 1e-12);
  EXPECT_TRUE(passes(across, at(0.8)));
  EXPECT_TRUE(passes(across, at(0.0)));
  EXPECT_FALSE(passes(across, at(0.4)));

  // Picked at 0.8, or before the first cut: from 0.2 to 0.6.
  for (const double pick : {0.8, 0.1}) {
    const geom::Spline inside = only_piece(trim_closed_spline(circle, cuts, pick));
    const geom::SplineDomain d = geom::spline_domain(inside);
    EXPECT_DOUBLE_EQ(d.lo, 0.2) << pick;
    EXPECT_DOUBLE_EQ(d.hi, 0.6) << pick;
    EXPECT_TRUE(passes(inside, at(0.4))) << pick;
    EXPECT_FALSE(passes(inside, at(0.8))) << pick;
  }

  // Among more cuts, only the gap around the pick goes: cuts given in any order.
  const std::vector<double> three = {0.7, 0.2, 0.45};
  const geom::Spline rest = only_piece(trim_closed_spline(circle, three, 0.3));
  EXPECT_TRUE(passes(rest, at(0.6)));
  EXPECT_TRUE(passes(rest, at(0.9)));
  EXPECT_FALSE(passes(rest, at(0.3)));
}

TEST(TrimClosedSpline, FailuresCarryTheirReason) {
  const geom::Spline circle = closed_circle();
  struct Case {
    const char* name;
    std::vector<double> cuts;
    double pick;
    TrimFailure want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"one cut", {0.3}, 0.5, TrimFailure::SplineNeedsTwoCuts},
      {"no cut", {}, 0.5, TrimFailure::SplineNeedsTwoCuts},
      {"NaN pick", {0.2, 0.6}, nan, TrimFailure::CannotTrimSpline},
      {"infinite cut", {0.2, std::numeric_limits<double>::infinity()}, 0.4, TrimFailure::CannotTrimSpline},
      {"cuts that are one point", {0.3, 0.3}, 0.8, TrimFailure::CannotTrimSpline},
  };
  for (const Case& c : cases) {
    const TrimOutcome out = trim_closed_spline(circle, c.cuts, c.pick);
    const auto* f = std::get_if<TrimOutcome::Failure>(&out.value);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->reason, c.want) << c.name;
  }
  EXPECT_EQ(message(TrimFailure::SplineNeedsTwoCuts), "Spline must intersect cutting edges at two or more points.");
  EXPECT_EQ(trim_error(TrimFailure::CannotTrimSpline), failed("Cannot trim that spline."));
  geom::Spline broken = circle;
  broken.knots.pop_back();
  const TrimOutcome out = trim_closed_spline(broken, std::vector<double>{0.2, 0.6}, 0.4);
  ASSERT_TRUE(std::get_if<TrimOutcome::Failure>(&out.value));
}

}  // namespace modify_closed_spline_test
