#pragma once
// The codec's 4 x 4 transform and the builders that turn rotations, scalings and mirrors into
// one. Row-major, entry 4·row + column; the translation is the last column; points are column
// vectors multiplied from the right.

#include <array>
#include <cstddef>
#include <optional>
#include <variant>

#include "dravelin/src/geometry/vector.hpp"

namespace dravelin {

// The squared axis or offset length at and below which a direction counts as none.
inline constexpr double kDirectionEpsilon = 2.220446049250313e-16;

struct Matrix4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  friend bool operator==(const Matrix4&, const Matrix4&) = default;

  constexpr double at(int row, int column) const noexcept { return m[static_cast<std::size_t>(4 * row + column)]; }

  static constexpr Matrix4 identity() noexcept { return {}; }
  static constexpr Matrix4 diagonal(double x, double y, double z) noexcept {
    return {{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}};
  }
  static constexpr Matrix4 translation(const Vector3& t) noexcept {
    return {{1, 0, 0, t.x, 0, 1, 0, t.y, 0, 0, 1, t.z, 0, 0, 0, 1}};
  }

  // a·b: applied to a point, b acts first.
  static Matrix4 multiply(const Matrix4& a, const Matrix4& b) noexcept;

  // Rows 0-2 applied to (p, 1), divided by row 3 applied to it; a divisor of magnitude below
  // 1e-10 counts as 1.
  Vector3 transform_point(const Vector3& p) const noexcept;
  // The upper-left 3 x 3 part (the linear part L) applied to v: no translation, no divide.
  Vector3 transform_vector(const Vector3& v) const noexcept;

  // All sixteen entries equal those of the identity (a −0 counts as 0).
  bool is_identity() const noexcept;
  double linear_determinant() const noexcept;
  // |L·(1, 0, 0)|: the factor by which sizes that follow the X axis scale.
  double x_scale() const noexcept;
};

// False for the exact identity and for a matrix with a NaN or infinite entry: neither is worth
// applying.
bool check_matrix_finite(const Matrix4& m) noexcept;

// The rotation by the right-hand rule about the axis through the origin; the axis is normalised
// when it has a length and used as it is otherwise.
Matrix4 rotation_matrix_about_origin(const Vector3& axis, double angle) noexcept;

// T(centre)·R·T(−centre); the identity when the axis, the angle or the centre is not finite.
Matrix4 rotation_matrix_about_axis(const Vector3& axis, double angle, const Vector3& center) noexcept;

// T(centre)·diag(factors)·T(−centre).
Matrix4 scale_matrix_about_point(const Vector3& factors, const Vector3& center) noexcept;

// The reflection in the plane through the point with the normal; the identity when a value is
// not finite, the normal is zero or the translation overflows.
Matrix4 mirror_matrix_about_plane(const Vector3& point, const Vector3& normal) noexcept;

// The reflection in the vertical plane through the line p1-p2 of the XY plane (the z of the
// points plays no part); the identity when a value is not finite or the points coincide in XY.
Matrix4 mirror_matrix_about_line(const Vector3& p1, const Vector3& p2) noexcept;

// A mirror plane, in this order of variants.
struct PlanePointNormal {
  Vector3 point;
  Vector3 normal;
};
struct PlaneThreePoints {
  Vector3 p1;
  Vector3 p2;
  Vector3 p3;
};
struct PlaneXy {  // through the point, normal (0, 0, 1)
  Vector3 point;
};
struct PlaneYz {  // through the point, normal (1, 0, 0)
  Vector3 point;
};
struct PlaneZx {  // through the point, normal (0, 1, 0)
  Vector3 point;
};
using PlaneSpec = std::variant<PlanePointNormal, PlaneThreePoints, PlaneXy, PlaneYz, PlaneZx>;
using MirrorPlane = PlaneSpec;

Matrix4 mirror_matrix_for_plane_spec(const PlaneSpec& plane) noexcept;

// The normal through the inverse transpose of L, normalised; unchanged when L is singular
// (|det| < 1e-10) or the result is shorter than 1e-10.
Vector3 transform_normal(const Matrix4& m, const Vector3& normal) noexcept;

// The angle of (cos a, sin a) after the XY rows of the matrix; unchanged when both components
// come out exactly 0.
void rotate_angle_in_xy(double& angle, const Matrix4& m) noexcept;

// The angle reduced into [0, 2π): the remainder of the division by 2π, plus 2π when negative.
double angle_in_turn(double angle) noexcept;

// The signed angle, about the axis through the centre, that turns `from` towards `to`, in
// (−π, π]; none when a value is not finite, the axis has no length or a point lies on it.
std::optional<double> signed_angle_about_axis(const Vector3& center, const Vector3& axis, const Vector3& from,
                                              const Vector3& to) noexcept;

}  // namespace dravelin
