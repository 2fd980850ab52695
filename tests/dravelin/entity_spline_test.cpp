// Splines and helixes of the codec model: the shared knot rule, boxes, moves, the matrix
// transforms and the group 70 rule the DXF writer composes from the fields.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "dravelin/src/entities/entity_type.hpp"
#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/io/dxf/writer/entity_records.hpp"

using namespace dravelin;

namespace entity_spline_test {

TEST(SplineModel, DefaultKnotVector) {
  struct Case {
    std::int32_t degree;
    std::uint64_t count;
    std::int32_t want_degree;
    std::vector<double> want;
  };
  const std::vector<Case> cases = {
      {3, 5, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
      {3, 2, 1, {0, 0, 1, 1}},  // lowered to count − 1
      {0, 4, 1, {0, 0, 1.0 / 3, 2.0 / 3, 1, 1}},  // raised to 1
      {5, 1, 5, {}},
      {5, 0, 5, {}},
      {-4, 3, 1, {0, 0, 0.5, 1, 1}},
  };
  for (const auto& c : cases) {
    const auto [degree, knots] = default_knot_vector(c.degree, c.count);
    EXPECT_EQ(degree, c.want_degree) << c.degree << " " << c.count;
    EXPECT_EQ(knots, c.want) << c.degree << " " << c.count;
  }
  const SplineEntity s = new_spline_from_points(3, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}});
  EXPECT_EQ(s.degree, 3);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_TRUE(s.weights.empty());
  EXPECT_TRUE(s.fit_points.empty());
  EXPECT_FALSE(s.scenario);
  EXPECT_EQ(s.normal, kWorldZ);
}

TEST(SplineModel, Boxes) {
  SplineEntity fit_only = new_spline();
  fit_only.fit_points = {{0, 0, 0}, {2, 3, 4}};
  SplineEntity both = fit_only;
  both.control_points = {{-1, 5, 0}, {1, 6, 0}};
  SplineEntity nan_point = new_spline();
  nan_point.control_points = {{std::nan(""), 1, 1}, {2, 2, 2}};
  EXPECT_EQ(EntityType(fit_only).bounding_box(), (BoundingBox{{0, 0, 0}, {2, 3, 4}}));
  EXPECT_EQ(EntityType(new_spline()).bounding_box(), BoundingBox{});
  EXPECT_EQ(EntityType(both).bounding_box(), (BoundingBox{{-1, 5, 0}, {1, 6, 0}}));
  EXPECT_EQ(EntityType(nan_point).bounding_box(), (BoundingBox{{2, 1, 1}, {2, 2, 2}}));
  HelixEntity helix = new_helix_entity();
  helix.spline = both;
  helix.axis_base_point = {100, 100, 100};
  EXPECT_EQ(EntityType(Boxed<HelixEntity>(helix)).bounding_box(), (BoundingBox{{-1, 5, 0}, {1, 6, 0}}));
}

TEST(SplineModel, GroupSeventy) {
  struct Case {
    const char* what;
    std::uint16_t raw;
    std::int32_t parameterization;
    bool closed, fit;
    std::uint16_t want;
  };
  const std::vector<Case> cases = {
      {"closed, chord, no fit data", 2048, 0, true, false, 2049},
      {"uniform", 2048, 2, true, false, 2049 + 128},
      {"a read bit of 32 to 256 kept as 32", 2048 + 64, 0, true, false, 2049 + 32},
      {"fit points only", 0, 0, false, true, 1024 + 32},
      {"custom with fit points", 0, 15, false, true, 1024 + 256},
  };
  for (const auto& c : cases) {
    SplineEntity s = new_spline();
    s.raw_flags = c.raw;
    s.knot_parameterization = c.parameterization;
    s.closed = c.closed;
    if (c.fit) s.fit_points = {{0, 0, 0}, {1, 1, 0}};
    else s.control_points = {{0, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(spline_dxf_flags(s), c.want) << c.what;
  }
  // The DWG 2013 flag word's bit 0 marks a fit spline whatever its lists hold.
  SplineEntity marked = new_spline();
  marked.spline_flags = 1;
  marked.control_points = {{0, 0, 0}};
  EXPECT_EQ(spline_dxf_flags(marked), 1024 + 32);
  marked.planar = marked.flag_512 = marked.rational = true;
  EXPECT_EQ(spline_dxf_flags(marked), 1024 + 32 + 512 + 8 + 4);
}

HelixEntity sample_helix() {
  HelixEntity h = new_helix_entity();
  h.axis_base_point = {1, 2, 3};
  h.start_point = {6, 2, 3};
  h.axis_vector = {0, 0, 2};
  h.radius = 5;
  h.turn_height = 4;
  h.spline.control_points = {{6, 2, 3}, {1, 7, 4}};
  h.spline.fit_points = {{6, 2, 3}};
  h.spline.start_tangent = {0, 1, 0};
  return h;
}

void near(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-12) << what;
  EXPECT_NEAR(a.y, b.y, 1e-12) << what;
  EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

TEST(HelixModel, MovesTransformsAndHandedness) {
  EntityType moved{Boxed<HelixEntity>(sample_helix())};
  moved.translate({1, 2, 3});
  const HelixEntity& m = *std::get<Boxed<HelixEntity>>(moved.record());
  EXPECT_EQ(m.axis_base_point, (Vector3{2, 4, 6}));
  EXPECT_EQ(m.start_point, (Vector3{7, 4, 6}));
  EXPECT_EQ(m.axis_vector, (Vector3{0, 0, 2}));  // a direction: it stays
  EXPECT_EQ(m.spline.control_points[1], (Vector3{2, 9, 7}));
  EXPECT_EQ(m.spline.fit_points[0], (Vector3{7, 4, 6}));
  EXPECT_EQ(m.spline.start_tangent, (Vector3{0, 1, 0}));

  EntityType scaled{Boxed<HelixEntity>(sample_helix())};
  scaled.scale_xyz({2, 3, 4});
  const HelixEntity& s = *std::get<Boxed<HelixEntity>>(scaled.record());
  EXPECT_EQ(s.radius, 10);
  EXPECT_EQ(s.turn_height, 16);
  EXPECT_EQ(s.axis_vector, (Vector3{0, 0, 1}));
  EXPECT_EQ(s.turns, 3);
  EXPECT_EQ(s.spline.start_tangent, (Vector3{0, 3, 0}));

  EntityType mirrored{Boxed<HelixEntity>(sample_helix())};
  mirrored.mirror_x();
  EXPECT_EQ(std::get<Boxed<HelixEntity>>(mirrored.record())->handedness, 0);
  mirrored.mirror_about_plane(PlaneYz{{5, 0, 0}});
  EXPECT_EQ(std::get<Boxed<HelixEntity>>(mirrored.record())->handedness, 1);

  EntityType turned{Boxed<HelixEntity>(sample_helix())};
  turned.rotate_z_about_point({1, 2, 3}, std::numbers::pi / 2);
  const HelixEntity& t = *std::get<Boxed<HelixEntity>>(turned.record());
  EXPECT_EQ(t.handedness, 1);
  near(t.start_point, {1, 7, 3}, "start");
  EXPECT_NEAR(t.radius, 5, 1e-12);
}

TEST(SplineModel, TransformScalesTolerancesAndKeepsKnots) {
  SplineEntity s = new_spline_from_points(3, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}});
  s.knot_tolerance = 1e-9;
  s.control_point_tolerance = 1e-10;
  s.fit_tolerance = 1e-3;
  s.end_tangent = {1, 1, 0};
  s.weights = {1, 2, 1, 1};
  s.common.raw_record = std::make_shared<RawRecordCache>();
  SplineEntity doubled = s;
  transform_spline(doubled, Matrix4::diagonal(2, 2, 2));
  EXPECT_EQ(doubled.control_point_tolerance, 2e-10);
  EXPECT_EQ(doubled.fit_tolerance, 2e-3);
  EXPECT_EQ(doubled.knot_tolerance, 1e-9);
  EXPECT_EQ(doubled.end_tangent, (Vector3{2, 2, 0}));
  EXPECT_EQ(doubled.knots, s.knots);
  EXPECT_EQ(doubled.weights, s.weights);
  EXPECT_EQ(doubled.control_points[2], (Vector3{4, 2, 0}));
  EXPECT_FALSE(doubled.common.raw_record);
  // A shear: the columns are not perpendicular, the factor is the root of the squares' sum.
  SplineEntity sheared = s;
  Matrix4 shear;
  shear.m[1] = 1;
  transform_spline(sheared, shear);
  EXPECT_NEAR(sheared.fit_tolerance, 2e-3, 1e-15);
  // A mirror in Z turns the normal.
  SplineEntity flipped = s;
  EntityType e(flipped);
  e.mirror_z();
  EXPECT_EQ(std::get<SplineEntity>(e.record()).normal, (Vector3{0, 0, -1}));
}

}  // namespace entity_spline_test
