// Segment paths of curves and the candidate filters of snapping and extension.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/draw/candidate_filters.hpp"
#include "engine/cmd/draw/segment_path.hpp"
#include "geom/spline.hpp"

namespace {

using namespace ovik::engine;
namespace doc = ovik::doc;
namespace geom = ovik::geom;
using geom::kPi;
using geom::Vec2;

void expect_near(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST(SegmentPath, CircleIsTwoHalvesFromAngleZero) {
  const auto path = entity_to_segments(doc::make_kind(doc::Circle{{0, 0, 5}, -2.0}));
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->closed);
  ASSERT_EQ(path->segments.size(), 2u);
  const auto cum = path_cumulative_lengths(*path);
  EXPECT_NEAR(cum.back(), 4 * kPi, 1e-12);
  EXPECT_NEAR(path_length(*path), 4 * kPi, 1e-12);

  const auto at0 = path_point_at_distance(*path, cum, 0.0);
  ASSERT_TRUE(at0);
  expect_near(at0->point, {2, 0}, "start");
  expect_near(at0->tangent, {0, 1}, "start tangent");
  const auto at_pi = path_point_at_distance(*path, cum, kPi);
  ASSERT_TRUE(at_pi);
  expect_near(at_pi->point, {0, 2}, "quarter");
  // The joint between the halves belongs to the first, at its end.
  const auto joint = path_point_at_distance(*path, cum, 2 * kPi);
  expect_near(joint->point, {-2, 0}, "joint");
  // Past the end: the end point with the last piece's end tangent.
  const auto past = path_point_at_distance(*path, cum, 100.0);
  expect_near(past->point, {2, 0}, "past the end");
  expect_near(past->tangent, {0, 1}, "end tangent");
  EXPECT_FALSE(path_point_at_distance(SegmentPath{}, {}, 1.0));
}

TEST(SegmentPath, KindsAndTheirPieces) {
  // An arc from 350° to 10° sweeps 20°, not 340°.
  const auto arc = entity_to_segments(doc::make_kind(doc::Arc{{0, 0, 0}, 1, 350 * kPi / 180, 10 * kPi / 180}));
  ASSERT_TRUE(arc);
  EXPECT_NEAR(path_length(*arc), 20 * kPi / 180, 1e-12);
  EXPECT_FALSE(arc->closed);
  // Coinciding angles are the whole circle.
  EXPECT_NEAR(path_length(*entity_to_segments(doc::make_kind(doc::Arc{{0, 0, 0}, 1, 1, 1}))), 2 * kPi, 1e-12);

  doc::Polyline3d p3;
  p3.points = {{0, 0, 0}, {1, 0, 5}, {1, 0, 7}, {1, 1, 0}, {0, 1, 0}};
  p3.closed = true;
  const auto poly3 = entity_to_segments(doc::make_kind(p3));
  ASSERT_TRUE(poly3);
  EXPECT_EQ(poly3->segments.size(), 4u);  // the repeated vertex gives none; the last closes
  EXPECT_NEAR(path_length(*poly3), 4.0, 1e-12);

  doc::LwPolyline lw;
  lw.vertices = {{{0, 0}, 1.0}, {{2, 0}}};
  const auto bulged = entity_to_segments(doc::make_kind(lw));
  ASSERT_TRUE(bulged);
  EXPECT_NEAR(path_length(*bulged), kPi, 1e-12);

  doc::Ellipse e{{0, 0, 0}, {2, 0, 0}, 0.5, 0.0, 2 * kPi};
  const auto ellipse = entity_to_segments(doc::make_kind(std::move(e)));
  ASSERT_TRUE(ellipse);
  EXPECT_TRUE(ellipse->closed);
  EXPECT_NEAR(path_length(*ellipse), 9.688448220547675, 1e-3);  // the ellipse's perimeter

  EXPECT_FALSE(entity_to_segments(doc::make_kind(doc::Point{{1, 1, 0}})));
}

TEST(SegmentPath, ReverseNearestAndEnds) {
  doc::LwPolyline lw;
  lw.vertices = {{{0, 0}}, {{4, 0}, -1.0}, {{4, 4}}};
  const auto path = entity_to_segments(doc::make_kind(lw));
  ASSERT_TRUE(path);
  EXPECT_EQ(reverse_path(reverse_path(*path)), *path);
  const SegmentPath back = reverse_path(*path);
  expect_near(*path_start_point(back), *path_end_point(*path), "reversed start");
  expect_near(*path_end_point(back), *path_start_point(*path), "reversed end");

  EXPECT_NEAR(path_nearest_param(*path, {1, -3}), 0.25, 1e-12);
  // The clockwise half circle from (4, 0) to (4, 4) about (4, 2) passes (2, 2) half way.
  EXPECT_NEAR(path_nearest_param(*path, {1, 2}), 1.5, 1e-9);
  EXPECT_NEAR(path_nearest_param(back, {1, 2}), 0.5, 1e-9);
  EXPECT_EQ(path_nearest_param(SegmentPath{}, {1, 1}), 0.0);

  const PolylineEdge edges[] = {{{0, 0}, {0, 0}, 0}, {{0, 0}, {4, 0}, 0}};
  EXPECT_NEAR(edges_nearest_param(edges, {3, 1}), 1.75, 1e-12);  // the empty edge keeps its index
}

TEST(SegmentPath, Splines) {
  geom::Spline line;
  line.degree = 1;
  line.knots = {0, 0, 1, 1};
  line.control = {{0, 0}, {3, 4}};
  const auto path = entity_to_segments(doc::make_kind(doc::Spline(line)));
  ASSERT_TRUE(path);
  EXPECT_NEAR(path_length(*path), 5.0, 1e-9);
  EXPECT_NEAR(spline_param_near(line, {3, 4}), 1.0, 1e-9);
  // Without points to search, the middle of the parameter range (missing knots 0 and 1).
  EXPECT_EQ(spline_param_near(geom::Spline{}, {3, 4}), 0.5);
}

TEST(CandidateFilters, CircleNormalsAndEllipseRanges) {
  std::vector<std::pair<Vec2, Vec2>> segments;
  const Vec2 points[] = {{3, 0}, {0, 0}};
  circle_normal_segments(points, {0, 0}, 1, segments);
  ASSERT_EQ(segments.size(), 4u);
  expect_near(segments[0].second, {1, 0}, "near side");
  expect_near(segments[1].second, {-1, 0}, "far side");
  expect_near(segments[2].second, {0, 0}, "at the centre");
  expect_near(segments[3].second, {0, 0}, "at the centre");

  const geom::EllipticArc upper{{0, 0}, {2, 0}, 0.5, 0.0, kPi};
  const Vec2 dirs[] = {{1, 1}, {0, -1}, {-1, 0}};
  const auto in = ellipse_points_in_range(dirs, upper);
  ASSERT_EQ(in.size(), 2u);
  expect_near(in[1], {-2, 0}, "end of the range");
  const geom::EllipticArc full{{0, 0}, {2, 0}, 0.5, 1.0, 1.0};
  EXPECT_EQ(ellipse_points_in_range(dirs, full).size(), 3u);

  EXPECT_FALSE(any_point_outside_ellipse_range({}, upper, 0.0, kPi));
  const Vec2 above[] = {{0, 1}, {2, 0}};
  EXPECT_FALSE(any_point_outside_ellipse_range(above, upper, 0.0, kPi));
  const Vec2 below[] = {{0, 1}, {0, -1}};
  EXPECT_TRUE(any_point_outside_ellipse_range(below, upper, 0.0, kPi));
}

}  // namespace
