#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/chain.hpp"
#include "geom/polyline.hpp"

namespace {

using namespace ovik::engine;
using ovik::geom::BulgeVertex;
using ovik::geom::kPi;
using ovik::geom::Vec2;

TEST(ChainInput, EndTangent) {
  const std::vector<Vec2> chord = {{0, 0}, {10, 0}};
  struct Case {
    std::vector<Vec2> points;
    std::vector<double> bulges;
    Vec2 expected;
  };
  const Case cases[] = {
      {chord, {0.0}, {1, 0}},
      {chord, {}, {1, 0}},
      {chord, {1.0}, {0, 1}},    // half circle about (5, 0), counter-clockwise
      {chord, {-1.0}, {0, -1}},  // clockwise
      {{{3, 3}, {0, 0}}, {}, {-std::sqrt(0.5), -std::sqrt(0.5)}},
      {{{0, 0}, {2, 2}, {2, 2}}, {0, 0.5}, {1, 0}},  // last two points coincide
      {{{4, 4}}, {}, {1, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 t = polyline_end_tangent(c.points, c.bulges);
    EXPECT_NEAR(t.x, c.expected.x, 1e-12);
    EXPECT_NEAR(t.y, c.expected.y, 1e-12);
  }
}

TEST(ChainInput, TangentArcBulgeLeavesAlongTheChain) {
  const std::vector<BulgeVertex> along_x = {{{-5, 0}}, {{0, 0}}};
  EXPECT_NEAR(tangent_arc_bulge(along_x, {1, 1}), std::tan(kPi / 8), 1e-12);
  EXPECT_NEAR(tangent_arc_bulge(along_x, {4, 0}), 0.0, 1e-12);
  EXPECT_GT(std::fabs(tangent_arc_bulge(along_x, {-1, 0})), 1e15);
  EXPECT_LT(tangent_arc_bulge(along_x, {1, -1}), 0.0);  // to the right: clockwise

  // Whatever the chain and the point, the arc of the answered bulge starts in the direction the
  // chain ends in.
  const std::vector<BulgeVertex> bent = {{{0, 0}, 0.4}, {{3, 1}}};
  const Vec2 end_dir = polyline_end_tangent(std::vector<Vec2>{{0, 0}, {3, 1}}, std::vector<double>{0.4});
  for (const Vec2 target : {Vec2{5, 7}, Vec2{-2, 4}, Vec2{6, -3}}) {
    const double bulge = tangent_arc_bulge(bent, target);
    const auto arc = ovik::geom::bulge_arc({3, 1}, target, bulge);
    ASSERT_TRUE(arc);
    const Vec2 start = ovik::geom::segment_start_tangent(ovik::geom::PolylineSegment{*arc});
    EXPECT_NEAR(start.x, end_dir.x, 1e-9);
    EXPECT_NEAR(start.y, end_dir.y, 1e-9);
  }
  // A single vertex goes on along +X.
  EXPECT_NEAR(tangent_arc_bulge(std::vector<BulgeVertex>{{{2, 2}}}, {3, 3}), std::tan(kPi / 8), 1e-12);
}

TEST(ChainInput, PromptAndPreview) {
  const std::vector<Vec2> points = {{0, 0}, {10, 0}};
  const std::vector<double> bulges = {0.0};
  EXPECT_FALSE(arc_chain_prompt(ChainInputState{false}, points, ""));
  EXPECT_FALSE(arc_chain_prompt(ChainInputState{true}, {}, ""));
  const auto prompt = arc_chain_prompt(ChainInputState{true}, points, "Arc: ");
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->message, "Arc: Specify endpoint of arc");
  EXPECT_EQ(prompt->keywords, (std::vector<std::string>{"Angle", "CEnter", "CLose", "Direction", "Line", "Radius",
                                                        "Second pt", "Undo"}));
  EXPECT_EQ(prompt->base_point, (Vec2{10, 0}));

  auto vertices_of = [](const std::vector<TransientItem>& items) {
    EXPECT_EQ(items.size(), 1u);
    return ovik::doc::kind_if<ovik::doc::LwPolyline>(items.at(0))->vertices;
  };
  EXPECT_TRUE(polyline_rubber_preview(ChainInputState{true}, {}, {}, {1, 1}, false).empty());
  // Straight behind the last point: the chain alone.
  EXPECT_EQ(vertices_of(polyline_rubber_preview(ChainInputState{true}, points, bulges, {5, 0}, false)).size(), 2u);
  const auto arc = vertices_of(polyline_rubber_preview(ChainInputState{true}, points, bulges, {10, 4}, true));
  ASSERT_EQ(arc.size(), 3u);
  EXPECT_NEAR(arc[1].bulge, 1.0, 1e-12);  // a half circle up to (10, 4)
  const auto line = vertices_of(polyline_rubber_preview(ChainInputState{false}, points, bulges, {10, 4}, false));
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[1].bulge, 0.0);
  EXPECT_EQ(line[2].p, (Vec2{10, 4}));

  // A pending option makes the last piece, in line mode as in arc mode.
  const ChainInputState length{false, PlineArcStep{16, {}}};
  const auto along = vertices_of(polyline_rubber_preview(length, points, bulges, {10, 4}, false));
  ASSERT_EQ(along.size(), 3u);
  EXPECT_EQ(along[1].bulge, 0.0);
  EXPECT_EQ(along[2].p, (Vec2{14, 0}));  // the cursor's distance along the end direction
  const ChainInputState second_point{true, PlineArcStep{15, {12, 2}}};
  const auto through = vertices_of(polyline_rubber_preview(second_point, points, bulges, {14, 0}, true));
  ASSERT_EQ(through.size(), 3u);
  EXPECT_NEAR(through[1].bulge, -1.0, 1e-12);  // the half circle through (12, 2), clockwise
  EXPECT_EQ(through[2].p, (Vec2{14, 0}));
  // A sub-step that a point does not finish: the chain alone.
  const ChainInputState angle{true, PlineArcStep{0, {}}};
  EXPECT_EQ(vertices_of(polyline_rubber_preview(angle, points, bulges, {14, 0}, false)).size(), 2u);
}

}  // namespace
