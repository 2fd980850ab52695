#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "doc/entity/queries.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/table.hpp"

using namespace ovik::doc;

namespace {

void expect_points_near(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << "point " << i;
  }
}

PdfUnderlay letter_underlay() {
  PdfUnderlay u;
  u.insert = {10, 20, 5};
  u.u = {17, 0, 3};
  u.v = {0, 22, 3};
  u.size = {8.5, 11};
  return u;
}

}  // namespace

TEST(UnderlayOutline, PageRectangleWithoutClip) {
  expect_points_near(underlay_outline(letter_underlay()), {{10, 20}, {27, 20}, {27, 42}, {10, 42}});
}

TEST(UnderlayOutline, ClipShapes) {
  PdfUnderlay u = letter_underlay();
  // Two points span a rectangle, whatever their order: (1, 2)..(4, 5) in page units.
  u.clip = {{4, 5}, {1, 2}};
  expect_points_near(underlay_outline(u), {{12, 24}, {18, 24}, {18, 30}, {12, 30}});

  // A NaN coordinate gives way to the other point's.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  u.clip = {{nan, 5}, {1, 2}};
  expect_points_near(underlay_outline(u), {{12, 24}, {12, 24}, {12, 30}, {12, 30}});

  // Three or more points are taken as they are; one point falls back to the page.
  u.clip = {{0, 0}, {8.5, 0}, {0, 11}};
  expect_points_near(underlay_outline(u), {{10, 20}, {27, 20}, {10, 42}});
  u.clip = {{3, 3}};
  expect_points_near(underlay_outline(u), {{10, 20}, {27, 20}, {27, 42}, {10, 42}});
}

TEST(UnderlayOutline, NonPositivePageSizeCollapsesThatAxis) {
  PdfUnderlay u = letter_underlay();
  u.size = {0, 11};
  u.clip = {{4, 5}, {1, 2}};
  // Every x maps to the insertion point's position along u.
  expect_points_near(underlay_outline(u), {{10, 24}, {10, 24}, {10, 30}, {10, 30}});
  u.size = {8.5, -11};
  expect_points_near(underlay_outline(u), {{12, 20}, {18, 20}, {18, 20}, {12, 20}});
}

TEST(PolyfaceFace, ResolvesAgainstTheVertexList) {
  const std::vector<Vec3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Case {
    PolyfaceFace face;
    std::optional<ResolvedPolyfaceFace> want;
  };
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {{1, 2, 3, 4}, ResolvedPolyfaceFace{{v[0], v[1], v[2], v[3]}, 0}},
      // Triangle: the fourth corner repeats the third and its bit follows the third index.
      {{1, 2, -3, 0}, ResolvedPolyfaceFace{{v[0], v[1], v[2], v[2]}, 0b1100}},
      {{-1, 2, 3, -5}, ResolvedPolyfaceFace{{v[0], v[1], v[2], v[4]}, 0b1001}},
      {{-2, -3, -4, -5}, ResolvedPolyfaceFace{{v[1], v[2], v[3], v[4]}, 0b1111}},
      {{1, 2, 9, 0}, std::nullopt},
      {{0, 2, 3, 4}, std::nullopt},
      {{1, 0, 3, 4}, std::nullopt},
      {{1, 2, 0, 4}, std::nullopt},
      {{1, 2, 3, 6}, std::nullopt},
      {{1, 2, 3, -6}, std::nullopt},
      // Extreme indices are out of range, never undefined.
      {{kMin, 2, 3, 0}, std::nullopt},
      {{1, 2, 3, kMin}, std::nullopt},
      {{kMax, 2, 3, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(polyface_face(v, c.face), c.want)
        << c.face[0] << ' ' << c.face[1] << ' ' << c.face[2] << ' ' << c.face[3];
  }
  EXPECT_EQ(polyface_face({}, PolyfaceFace{1, 1, 1, 0}), std::nullopt);
}

TEST(PolyfaceFace, MeshKeepsFacesThatResolveInOrder) {
  PolyfaceMesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.faces = {{1, 2, 3, 0}, {1, 2, 7, 0}, {std::numeric_limits<std::int32_t>::min(), 1, 1, 1}, {-4, 3, 2, 1}};
  const auto faces = polyface_faces(mesh);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].corners[3], (Vec3{1, 1, 0}));
  EXPECT_EQ(faces[1].corners[0], (Vec3{0, 1, 0}));
  EXPECT_EQ(faces[1].hidden_edges, 0b0001);
}

TEST(MLeaderAccess, RootsAndLines) {
  MLeader m;
  EXPECT_EQ(mleader_leader_count(m), 0u);
  EXPECT_TRUE(mleader_leader_lines(m).empty());
  EXPECT_EQ(mleader_first_landing(m), (Vec3{}));
  EXPECT_EQ(mleader_first_dogleg(m), 0.0);

  // Without roots, setting the landing length adds one empty root.
  set_mleader_dogleg(m, 2.5);
  ASSERT_EQ(m.roots.size(), 1u);
  EXPECT_TRUE(m.roots[0].leaders.empty());
  EXPECT_EQ(m.roots[0].landing, (Vec3{}));
  EXPECT_EQ(mleader_first_dogleg(m), 2.5);

  MLeaderRoot a;
  a.landing = {1, 2, 3};
  a.dogleg = 4;
  a.leaders = {{{0, 0, 0}, {1, 1, 0}}, {{5, 5, 0}}};
  MLeaderRoot b;
  b.landing = {9, 9, 9};
  b.leaders = {{{7, 7, 0}}};
  m.roots = {a, b};
  EXPECT_EQ(mleader_leader_count(m), 3u);
  const auto lines = mleader_leader_lines(m);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], (std::vector<Vec3>{{5, 5, 0}}));
  EXPECT_EQ(lines[2], (std::vector<Vec3>{{7, 7, 0}}));
  EXPECT_EQ(mleader_first_landing(m), (Vec3{1, 2, 3}));
  set_mleader_dogleg(m, 6);
  EXPECT_EQ(m.roots.size(), 2u);
  EXPECT_EQ(m.roots[0].dogleg, 6.0);
  EXPECT_EQ(m.roots[1].dogleg, 0.0);
}

TEST(TableBreaks, InForceOnlyWhenEnabledWithAPositiveHeight) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    bool present;
    bool enabled;
    double height;
    std::vector<double> heights;
    bool want;
  };
  const Case cases[] = {
      {false, false, 0, {}, false},
      {true, false, 10, {5}, false},
      {true, true, 10, {}, true},
      {true, true, 0, {}, false},
      {true, true, 0, {0, -1, nan, inf}, false},
      {true, true, -3, {0, 2}, true},
      {true, true, inf, {}, false},
      {true, true, nan, {1e-300}, true},
  };
  for (const Case& c : cases) {
    Table t;
    if (c.present) {
      t.breaks = TableBreak{};
      t.breaks->enabled = c.enabled;
      t.breaks->height = c.height;
      t.breaks->heights = c.heights;
    }
    EXPECT_EQ(table_breaks_in_force(t), c.want) << c.present << c.enabled << ' ' << c.height;
  }
}
