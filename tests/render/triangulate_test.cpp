#include <gtest/gtest.h>

#include <cmath>

#include "render/triangulate.hpp"
#include "test_util.hpp"

namespace {

using ovik::geom::Vec2;
using ovik::render::triangulate_even_odd;
using Rings = std::vector<std::vector<Vec2>>;

double area(const std::vector<Vec2>& t) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3)
    a += std::fabs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
  return a;
}

bool covered(const std::vector<Vec2>& t, Vec2 p) {
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const auto side = [&](Vec2 a, Vec2 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    const double d1 = side(t[i], t[i + 1]), d2 = side(t[i + 1], t[i + 2]), d3 = side(t[i + 2], t[i]);
    if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) return true;
  }
  return false;
}

Rings square(double x0, double y0, double s) { return {{{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}}}; }

TEST(TriangulateEvenOdd, AreasAndHoles) {
  struct Case {
    const char* name;
    Rings rings;
    double area;
    std::vector<Vec2> inside, outside;
  };
  Rings holed = square(0, 0, 10);
  holed.push_back(square(3, 3, 4)[0]);
  Rings overlapping = square(0, 0, 4);
  overlapping.push_back(square(2, 2, 4)[0]);
  const std::vector<Case> cases{
      {"square", square(0, 0, 2), 4, {{0.5, 1.3}, {1.5, 0.2}}, {{3, 1}}},
      {"square with a hole", holed, 100 - 16, {{1, 1}, {8, 8}}, {{5, 5}}},
      {"overlapping squares leave the overlap empty", overlapping, 16 + 16 - 8, {{1, 1}, {5, 5}}, {{3, 3}}},
      {"bow tie fills both lobes", Rings{{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 2, {{0.2, 0.9}, {1.8, 1.1}}, {{1, 0.2}, {1, 1.8}}},
      {"clockwise triangle", Rings{{{0, 0}, {0, 3}, {3, 0}}}, 4.5, {{0.5, 0.5}}, {{2, 2}}},
      {"too few points", Rings{{{0, 0}, {1, 1}}}, 0, {}, {}},
      {"non-finite edges are ignored", Rings{{{0, 0}, {kNaN, 1}, {1, 1}}}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Vec2> t = triangulate_even_odd(c.rings);
    EXPECT_EQ(t.size() % 3, 0u);
    EXPECT_NEAR(area(t), c.area, 1e-9);
    for (Vec2 p : c.inside) EXPECT_TRUE(covered(t, p)) << p.x << "," << p.y;
    for (Vec2 p : c.outside) EXPECT_FALSE(covered(t, p)) << p.x << "," << p.y;
  }
}

TEST(TriangulateEvenOdd, BowTieCentreIsAVertex) {
  const std::vector<Vec2> t = triangulate_even_odd(Rings{{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
  bool found = false;
  for (Vec2 p : t) found = found || (std::fabs(p.x - 1) < 1e-12 && std::fabs(p.y - 1) < 1e-12);
  EXPECT_TRUE(found);
}

}  // namespace
