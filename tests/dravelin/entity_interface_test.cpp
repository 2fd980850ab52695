// The entity operations that every kind shares: the checks of the checked transforms and the
// guards of the rotations, the forms that are one operation under several names, and the kinds
// without geometry.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>

#include "entity_samples.hpp"
#include "geometry_expect.hpp"

namespace {

using namespace dravelin;
using dravelin_test::geometric_samples;
using dravelin_test::near3;

constexpr double kOpsInf = std::numeric_limits<double>::infinity();
constexpr double kOpsNan = std::numeric_limits<double>::quiet_NaN();

TEST(EntityInterface, CheckedTransformTakesOnlyUsableMatrices) {
  Matrix4 nan = Matrix4::translation({1, 2, 3});
  nan.m[5] = kOpsNan;
  Matrix4 infinite = Matrix4::diagonal(2, 2, 2);
  infinite.m[12] = kOpsInf;
  Matrix4 tiny = Matrix4::identity();
  tiny.m[3] = 1e-300;
  for (const auto& [name, original] : geometric_samples()) {
    for (const Matrix4& refused : {Matrix4::identity(), nan, infinite}) {
      EntityType e = original;
      e.transform(refused);
      EXPECT_EQ(e.record(), original.record()) << name;
      e.transform_with_options(refused, {.text_width = 3.0, .keep_mirrored = true, .mirror_hatch_pattern = true});
      EXPECT_EQ(e.record(), original.record()) << name;
    }
    EntityType e = original;
    e.transform(tiny);
    EXPECT_FALSE(e.common().raw_record) << name << ": a matrix 1e-300 off the identity is applied";
    // Through apply_matrix even the identity is applied: the record is encoded afresh.
    EntityType plain = original;
    plain.apply_matrix(Matrix4::identity());
    EXPECT_FALSE(plain.common().raw_record) << name;
  }
}

TEST(EntityInterface, GuardedRotationsIgnoreUnusableInput) {
  const Vector3 o{};
  const std::function<void(EntityType&)> refused[] = {
      [](EntityType& e) { e.rotate_z_about_point({}, 0.0); },
      [](EntityType& e) { e.rotate_z_about_point({}, -0.0); },
      [](EntityType& e) { e.rotate_z_about_point({}, kOpsNan); },
      [](EntityType& e) { e.rotate_z_about_point({}, kOpsInf); },
      [](EntityType& e) { e.rotate_z_about_point({kOpsNan, 0, 0}, 1.0); },
      [&](EntityType& e) { e.rotate_about_axis(o, {1e-9, 0, 0}, 1.0); },
      [&](EntityType& e) { e.rotate_about_axis(o, {0, 0, 1}, 0.0); },
      [&](EntityType& e) { e.rotate_about_axis(o, {0, kOpsInf, 1}, 1.0); },
      [](EntityType& e) { e.rotate_about_line({1, 2, 3}, {1, 2, 3}, 1.0); },
      [](EntityType& e) { e.rotate_about_line({-1e308, 0, 0}, {1e308, 0, 0}, 1.0); },  // overflowing axis
      [](EntityType& e) { e.rotate_z_from_to({}, {0, 0, 2}, {1, 0, 0}); },              // from on the axis
      [](EntityType& e) { e.rotate_z_from_to({}, {1, 0, 0}, {2, 0, 0}); },              // angle 0
      [](EntityType& e) { e.rotate_from_to({}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}); },
      [](EntityType& e) { e.rotate(XAxisThrough{{0, 0, kOpsNan}}, 1.0); },
      [](EntityType& e) { e.mirror_about_line({1, 1, 0}, {1, 1, 5}); },
      [](EntityType& e) { e.mirror_about_plane(PlaneThreePoints{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}); },
      [](EntityType& e) { e.mirror_about_point_normal({}, {}); },
  };
  for (const auto& [name, original] : geometric_samples()) {
    for (std::size_t i = 0; i < std::size(refused); ++i) {
      EntityType e = original;
      refused[i](e);
      EXPECT_EQ(e.record(), original.record()) << name << ", case " << i;
    }
  }
}

TEST(EntityInterface, RotationsAndMirrorsBuildTheExpectedMatrix) {
  LineEntity line;
  line.start = {1, 0, 0};
  line.end = {2, 3, 4};
  const auto moved = [&](const std::function<void(EntityType&)>& op) {
    EntityType e = line;
    op(e);
    return std::get<LineEntity>(e.record());
  };
  const double q = std::numbers::pi / 2;
  EXPECT_TRUE(near3(moved([](EntityType& e) { e.rotate_z_from_to({}, {1, 0, 0}, {0, 1, 0}); }).start, {0, 1, 0}));
  EXPECT_TRUE(near3(moved([&](EntityType& e) { e.rotate_about_axis({}, {0, 0, 2}, q); }).start, {0, 1, 0}));
  EXPECT_TRUE(near3(moved([&](EntityType& e) { e.rotate_z_about_point({1, 1, 0}, q); }).start, {2, 1, 0}));
  EXPECT_TRUE(near3(moved([&](EntityType& e) { e.rotate_about_origin_axis({0, 0, 0}, q); }).start, {0, 0, 0}));
  EXPECT_TRUE(near3(moved([](EntityType& e) { e.mirror_about_line({0, 0, 5}, {1, 0, 7}); }).end, {2, -3, 4}));
  EXPECT_TRUE(near3(moved([](EntityType& e) { e.mirror_x(); }).end, {-2, 3, 4}));
  EXPECT_TRUE(near3(moved([](EntityType& e) { e.mirror_z(); }).end, {2, 3, -4}));
  EXPECT_TRUE(near3(moved([](EntityType& e) { e.scale_xyz_about_point({2, 3, 4}, {1, 0, 0}); }).end, {3, 9, 16}));
  EXPECT_TRUE(near3(moved([](EntityType& e) { e.scale_uniform(-1); }).end, {-2, -3, -4}));
  // The unchecked forms apply whatever they are given.
  EXPECT_TRUE(std::isnan(moved([](EntityType& e) { e.scale_uniform(kOpsNan); }).end.x));
}

TEST(EntityInterface, FormsUnderSeveralNamesAgree) {
  const Vector3 c{1, -2, 0.5};
  const Vector3 p1{0.5, 1, 2};
  const Vector3 p2{3, -1, 4};
  const RotationAxis axes[] = {AxisThroughPoint{c, {1, 2, 3}}, XAxisThrough{c}, YAxisThrough{c}, ZAxisThrough{c},
                               AxisThroughPoints{p1, p2}};
  const PlaneSpec planes[] = {PlanePointNormal{c, {1, 1, 0}}, PlaneThreePoints{p1, p2, c}, PlaneXy{c}, PlaneYz{c},
                              PlaneZx{c}};
  for (const auto& [name, original] : geometric_samples()) {
    const auto after = [&](const std::function<void(EntityType&)>& op) {
      EntityType e = original;
      op(e);
      return e.record();
    };
    for (const RotationAxis& axis : axes) {
      EXPECT_EQ(after([&](EntityType& e) { e.rotate(axis, 0.7); }),
                after([&](EntityType& e) { e.rotate_about_axis_spec(axis, 0.7); }))
          << name;
    }
    EXPECT_EQ(after([&](EntityType& e) { e.rotate_axis_angle_at({1, 2, 3}, 0.7, c); }),
              after([&](EntityType& e) { e.rotate_about_axis(c, {1, 2, 3}, 0.7); }))
        << name;
    EXPECT_EQ(after([&](EntityType& e) { e.rotate_about_axis_spec(ZAxisThrough{c}, 0.7); }),
              after([&](EntityType& e) { e.rotate_z_about_point(c, 0.7); }))
        << name;
    const auto by_line = after([&](EntityType& e) { e.mirror_about_line(p1, p2); });
    EXPECT_EQ(after([&](EntityType& e) { e.mirror_line(p1, p2); }), by_line) << name;
    EXPECT_EQ(after([&](EntityType& e) { e.mirror_2d(p1, p2); }), by_line) << name;
    for (const PlaneSpec& plane : planes) {
      EXPECT_EQ(after([&](EntityType& e) { e.mirror_plane(plane); }),
                after([&](EntityType& e) { e.mirror_about_plane(plane); }))
          << name;
    }
    EXPECT_EQ(after([&](EntityType& e) { e.mirror_about_point_normal(c, {0, 1, 1}); }),
              after([&](EntityType& e) { e.mirror_about_plane(PlanePointNormal{c, {0, 1, 1}}); }))
        << name;
    EXPECT_EQ(after([&](EntityType& e) { e.mirror_x(); }),
              after([&](EntityType& e) { e.transform_with_options(Matrix4::diagonal(-1, 1, 1), {}); }))
        << name;
  }
}

TEST(EntityInterface, KindsWithoutGeometryNeverChange) {
  UnknownEntity unknown = new_unknown_entity("ACME_WIDGET");
  unknown.raw_data = Bytes{1, 2, 3};
  unknown.raw_bit_count = 20;
  unknown.dxf_groups = std::vector<std::pair<std::int32_t, std::string>>{{1000, "kept"}};
  const EntityType kinds[] = {BlockEnd{}, SequenceEnd{}, unknown};
  const std::function<void(EntityType&)> ops[] = {
      [](EntityType& e) { e.translate({1, 2, 3}); },
      [](EntityType& e) { e.apply_matrix(Matrix4::diagonal(2, 2, 2)); },
      [](EntityType& e) { e.transform(Matrix4::translation({1, 0, 0})); },
      [](EntityType& e) { e.rotate_about_origin_axis({0, 0, 1}, 1.0); },
      [](EntityType& e) { e.rotate_z_about_point({1, 1, 1}, 1.0); },
      [](EntityType& e) { e.scale_xyz({1, 2, 3}); },
      [](EntityType& e) { e.mirror_x(); },
      [](EntityType& e) { e.mirror_about_point_normal({1, 2, 3}, {1, 0, 0}); },
  };
  for (EntityType original : kinds) {
    original.common_mut().raw_record = dravelin_test::some_raw_record();
    for (const auto& op : ops) {
      EntityType e = original;
      op(e);
      EXPECT_EQ(e.record(), original.record()) << original.type_name();
      EXPECT_EQ(e.bounding_box(), BoundingBox{}) << original.type_name();
    }
  }
}

TEST(EntityInterface, TranslateKeepsTheRawRecord) {
  for (auto [name, e] : geometric_samples()) {
    e.translate({1, 2, 3});
    EXPECT_TRUE(e.common().raw_record) << name;
  }
}

}  // namespace
