// The matrix builders, the point and normal rules and the text width estimate.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/matrix4.hpp"
#include "geometry_expect.hpp"

namespace {

using namespace dravelin;
using dravelin_test::near3;

constexpr double kMatrixNan = std::numeric_limits<double>::quiet_NaN();

TEST(Matrix, BuildersMapPointsAsTheyShould) {
  const Matrix4 about_z = rotation_matrix_about_axis({0, 0, 1}, std::numbers::pi / 2, {1, 0, 0});
  EXPECT_TRUE(near3(about_z.transform_point({2, 0, 0}), {1, 1, 0}));

  const Matrix4 line = mirror_matrix_about_line({0, 0, 0}, {1, 1, 0});
  EXPECT_TRUE(near3(line.transform_point({1, 0, 5}), {0, 1, 5}));

  const Matrix4 plane = mirror_matrix_about_plane({0, 0, 3}, {0, 0, 2});
  EXPECT_TRUE(near3(plane.transform_point({1, 1, 1}), {1, 1, 5}));

  const Matrix4 scale = scale_matrix_about_point({2, 3, 4}, {1, 1, 1});
  EXPECT_TRUE(near3(scale.transform_point({2, 2, 2}), {3, 4, 5}));

  // The line's z plays no part: the plane is vertical through the line of the XY plane.
  const Matrix4 tilted = mirror_matrix_about_line({0, 0, 5}, {1, 0, 7});
  EXPECT_EQ(tilted, Matrix4::diagonal(1, -1, 1));
}

TEST(Matrix, ZeroAxisOfTheOriginRotationIsUsedAsItIs) {
  const double a = 0.7;
  const Matrix4 m = rotation_matrix_about_origin({0, 0, 0}, a);
  EXPECT_EQ(m, Matrix4::diagonal(std::cos(a), std::cos(a), std::cos(a)));
}

TEST(Matrix, UnusableInputGivesTheIdentity) {
  const Vector3 o{};
  const struct {
    const char* what;
    Matrix4 m;
  } cases[] = {
      {"equal line points", mirror_matrix_about_line({1, 2, 0}, {1, 2, 9})},
      {"line point not finite", mirror_matrix_about_line({kMatrixNan, 0, 0}, {1, 0, 0})},
      {"zero plane normal", mirror_matrix_about_plane(o, o)},
      {"collinear three points", mirror_matrix_for_plane_spec(PlaneThreePoints{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}})},
      {"equal three points", mirror_matrix_for_plane_spec(PlaneThreePoints{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}})},
      {"rotation axis too short", rotation_matrix_about_axis({1e-9, 0, 0}, 1.0, o)},
      {"rotation angle not finite", rotation_matrix_about_axis({0, 0, 1}, kMatrixNan, o)},
      {"translation overflows", mirror_matrix_about_plane({1e308, 0, 0}, {1, 0, 0})},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.m.is_identity()) << c.what;
}

TEST(Matrix, HugeLinePointsStillGiveTheirMirror) {
  // The difference overflows; the direction is taken from the scaled-down points.
  const Matrix4 m = mirror_matrix_about_line({-1e308, 0, 0}, {1e308, 0, 0});
  EXPECT_TRUE(near3(m.transform_point({3, 4, 5}), {3, -4, 5}));
  const Matrix4 p = mirror_matrix_for_plane_spec(PlaneThreePoints{{-1e308, 0, 0}, {1e308, 0, 0}, {0, 1e308, 0}});
  EXPECT_TRUE(near3(p.transform_point({3, 4, 5}), {3, 4, -5}));
}

TEST(Matrix, CheckRefusesTheIdentityAndNonFiniteEntries) {
  EXPECT_FALSE(check_matrix_finite(Matrix4::identity()));
  Matrix4 negative_zero = Matrix4::identity();
  negative_zero.m[1] = -0.0;
  EXPECT_FALSE(check_matrix_finite(negative_zero));
  Matrix4 nan = Matrix4::identity();
  nan.m[6] = kMatrixNan;
  EXPECT_FALSE(check_matrix_finite(nan));
  Matrix4 inf = Matrix4::translation({1, 0, 0});
  inf.m[15] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(check_matrix_finite(inf));
  EXPECT_TRUE(check_matrix_finite(Matrix4::translation({1, 0, 0})));
  Matrix4 tiny = Matrix4::identity();
  tiny.m[3] = 1e-300;
  EXPECT_TRUE(check_matrix_finite(tiny));
}

TEST(Matrix, PointDividesByWUnlessItVanishes) {
  Matrix4 m = Matrix4::identity();
  m.m[15] = 2;
  EXPECT_TRUE(near3(m.transform_point({1, 2, 3}), {0.5, 1, 1.5}));
  m.m[15] = 5e-11;
  EXPECT_TRUE(near3(m.transform_point({1, 2, 3}), {1, 2, 3}));
  // The vector rule ignores translation and w alike.
  Matrix4 t = Matrix4::translation({5, 5, 5});
  t.m[15] = 2;
  EXPECT_EQ(t.transform_vector({1, 2, 3}), (Vector3{1, 2, 3}));
}

TEST(Matrix, NormalsGoThroughTheInverseTranspose) {
  EXPECT_EQ(transform_normal(Matrix4::diagonal(2, 2, 0), {0, 0, 1}), (Vector3{0, 0, 1}));  // singular
  // A shear keeps the XY plane's normal only through the inverse transpose.
  Matrix4 shear = Matrix4::identity();
  shear.m[8] = 1;  // z += x: the plane z = 0 becomes z = x
  EXPECT_TRUE(near3(transform_normal(shear, {0, 0, 1}), Vector3{-1, 0, 1} * (1 / std::sqrt(2.0))));
  EXPECT_TRUE(near3(transform_normal(Matrix4::diagonal(-3, 1, 1), {1, 0, 0}), {-1, 0, 0}));
}

TEST(Matrix, AngleThroughTheXyRows) {
  double a = 0.0;
  rotate_angle_in_xy(a, rotation_matrix_about_origin({0, 0, 1}, 0.5));
  EXPECT_NEAR(a, 0.5, 1e-12);
  double kept = 1.0;
  rotate_angle_in_xy(kept, Matrix4::diagonal(0, 0, 1));
  EXPECT_EQ(kept, 1.0);
}

TEST(Matrix, SignedAngleAboutAnAxis) {
  EXPECT_NEAR(*signed_angle_about_axis({}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}), std::numbers::pi / 2, 1e-15);
  EXPECT_NEAR(*signed_angle_about_axis({}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}), -std::numbers::pi / 2, 1e-15);
  EXPECT_FALSE(signed_angle_about_axis({}, {0, 0, 1}, {0, 0, 4}, {0, 1, 0}));  // on the axis
  EXPECT_FALSE(signed_angle_about_axis({}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  EXPECT_FALSE(signed_angle_about_axis({kMatrixNan, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}));
}

TEST(Matrix, TextWidthEstimate) {
  const struct {
    const char* text;
    double width;
  } cases[] = {
      {"", 0.0},
      {"AB", 1.2},
      {"\xE4\xB8\x80\xE4\xBA\x8C", 2.0},  // two ideographs
      {"\xE3\x81\x82", 1.0},              // U+3042
      {"\xEF\xBC\xA1", 1.0},              // U+FF21, a full-width form
      {"\xEF\xBD\xA1", 0.6},              // U+FF61, half-width: past the wide range
      {"\xFF", 0.6},                      // not UTF-8: one character
  };
  for (const auto& c : cases) EXPECT_NEAR(estimate_text_width(c.text), c.width, 1e-12) << c.text;
  EXPECT_TRUE(std::signbit(estimate_text_width("")));
}

}  // namespace
