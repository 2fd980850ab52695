#include "dravelin/src/geometry/matrix4.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dravelin {

namespace {

double max_magnitude(const Vector3& v) noexcept { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// A plane normal from two points, with the difference scaled to its largest component so that
// the cross product neither overflows nor underflows; none when the points coincide.
std::optional<Vector3> scaled_difference(const Vector3& from, const Vector3& to) noexcept {
  Vector3 d = to - from;
  if (!is_finite(d)) {
    const double g = std::max(max_magnitude(from), max_magnitude(to));
    d = to * (1.0 / g) - from * (1.0 / g);
  }
  const double k = max_magnitude(d);
  if (!(k > 0.0)) return std::nullopt;
  return Vector3{d.x / k, d.y / k, d.z / k};
}

}  // namespace

Matrix4 Matrix4::multiply(const Matrix4& a, const Matrix4& b) noexcept {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
      r.m[static_cast<std::size_t>(4 * i + j)] = sum;
    }
  }
  return r;
}

Vector3 Matrix4::transform_point(const Vector3& p) const noexcept {
  const double x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
  const double y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
  const double z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
  double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
  if (std::fabs(w) < 1e-10) w = 1.0;
  return {x / w, y / w, z / w};
}

Vector3 Matrix4::transform_vector(const Vector3& v) const noexcept {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

bool Matrix4::is_identity() const noexcept { return *this == Matrix4::identity(); }

double Matrix4::linear_determinant() const noexcept {
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
         m[2] * (m[4] * m[9] - m[5] * m[8]);
}

double Matrix4::x_scale() const noexcept { return std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]); }

bool check_matrix_finite(const Matrix4& m) noexcept {
  if (m.is_identity()) return false;
  return std::ranges::all_of(m.m, [](double v) { return std::isfinite(v); });
}

Matrix4 rotation_matrix_about_origin(const Vector3& axis, double angle) noexcept {
  const double s = std::sin(angle);
  const double c = std::cos(angle);
  const double t = 1.0 - c;
  const Vector3 a = normalized(axis);
  const double x = a.x;
  const double y = a.y;
  const double z = a.z;
  return {{c + t * x * x, t * x * y - s * z, t * x * z + s * y, 0,  //
           t * x * y + s * z, c + t * y * y, t * y * z - s * x, 0,  //
           t * x * z - s * y, t * y * z + s * x, c + t * z * z, 0,  //
           0, 0, 0, 1}};
}

Matrix4 rotation_matrix_about_axis(const Vector3& axis, double angle, const Vector3& center) noexcept {
  if (!is_finite(axis) || !std::isfinite(angle) || !is_finite(center)) return Matrix4::identity();
  // A vanishing axis would turn into NaN entries when normalised.
  if (length_squared(axis) <= kDirectionEpsilon) return Matrix4::identity();
  const Matrix4 r = rotation_matrix_about_origin(axis, angle);
  return Matrix4::multiply(Matrix4::multiply(Matrix4::translation(center), r), Matrix4::translation(-center));
}

Matrix4 scale_matrix_about_point(const Vector3& factors, const Vector3& center) noexcept {
  const Matrix4 s = Matrix4::diagonal(factors.x, factors.y, factors.z);
  return Matrix4::multiply(Matrix4::multiply(Matrix4::translation(center), s), Matrix4::translation(-center));
}

Matrix4 mirror_matrix_about_plane(const Vector3& point, const Vector3& normal) noexcept {
  if (!is_finite(point) || !is_finite(normal)) return Matrix4::identity();
  const double k = max_magnitude(normal);
  if (k == 0.0) return Matrix4::identity();
  const Vector3 n = normalized(Vector3{normal.x / k, normal.y / k, normal.z / k});
  const double q = max_magnitude(point);
  const double d = q > 0.0 ? dot(Vector3{point.x / q, point.y / q, point.z / q}, n) : 0.0;
  const double distance = d * q;
  const Vector3 t = n * (2.0 * distance);
  if (!is_finite(t)) return Matrix4::identity();
  return {{1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z, t.x,  //
           -2 * n.y * n.x, 1 - 2 * n.y * n.y, -2 * n.y * n.z, t.y,  //
           -2 * n.z * n.x, -2 * n.z * n.y, 1 - 2 * n.z * n.z, t.z,  //
           0, 0, 0, 1}};
}

Matrix4 mirror_matrix_about_line(const Vector3& p1, const Vector3& p2) noexcept {
  if (!is_finite(p1) || !is_finite(p2)) return Matrix4::identity();
  double dx = p2.x - p1.x;
  double dy = p2.y - p1.y;
  if (!std::isfinite(dx) || !std::isfinite(dy)) {
    const double g = std::max({std::fabs(p1.x), std::fabs(p1.y), std::fabs(p2.x), std::fabs(p2.y)});
    dx = p2.x / g - p1.x / g;
    dy = p2.y / g - p1.y / g;
  }
  // Only the direction of the line is scaled; the plane still passes through p1.
  return mirror_matrix_about_plane({p1.x, p1.y, 0.0}, {-dy, dx, 0.0});
}

Matrix4 mirror_matrix_for_plane_spec(const PlaneSpec& plane) noexcept {
  struct Build {
    Matrix4 operator()(const PlanePointNormal& p) const noexcept { return mirror_matrix_about_plane(p.point, p.normal); }
    Matrix4 operator()(const PlaneXy& p) const noexcept { return mirror_matrix_about_plane(p.point, {0, 0, 1}); }
    Matrix4 operator()(const PlaneYz& p) const noexcept { return mirror_matrix_about_plane(p.point, {1, 0, 0}); }
    Matrix4 operator()(const PlaneZx& p) const noexcept { return mirror_matrix_about_plane(p.point, {0, 1, 0}); }
    Matrix4 operator()(const PlaneThreePoints& p) const noexcept {
      if (!is_finite(p.p1) || !is_finite(p.p2) || !is_finite(p.p3)) return Matrix4::identity();
      const auto a = scaled_difference(p.p1, p.p2);
      const auto b = scaled_difference(p.p1, p.p3);
      if (!a || !b) return Matrix4::identity();
      return mirror_matrix_about_plane(p.p1, cross(*a, *b));
    }
  };
  return std::visit(Build{}, plane);
}

Vector3 transform_normal(const Matrix4& m, const Vector3& normal) noexcept {
  const double det = m.linear_determinant();
  if (!(std::fabs(det) >= 1e-10)) return normal;
  const auto& a = m.m;
  // Cofactors of L, row by row: the inverse transpose times the determinant.
  const double c00 = a[5] * a[10] - a[6] * a[9];
  const double c01 = a[6] * a[8] - a[4] * a[10];
  const double c02 = a[4] * a[9] - a[5] * a[8];
  const double c10 = a[2] * a[9] - a[1] * a[10];
  const double c11 = a[0] * a[10] - a[2] * a[8];
  const double c12 = a[1] * a[8] - a[0] * a[9];
  const double c20 = a[1] * a[6] - a[2] * a[5];
  const double c21 = a[2] * a[4] - a[0] * a[6];
  const double c22 = a[0] * a[5] - a[1] * a[4];
  const Vector3 n{(c00 * normal.x + c01 * normal.y + c02 * normal.z) / det,
                  (c10 * normal.x + c11 * normal.y + c12 * normal.z) / det,
                  (c20 * normal.x + c21 * normal.y + c22 * normal.z) / det};
  const double l = length(n);
  if (!(l >= 1e-10)) return normal;
  return {n.x / l, n.y / l, n.z / l};
}

void rotate_angle_in_xy(double& angle, const Matrix4& m) noexcept {
  const double dx = std::cos(angle);
  const double dy = std::sin(angle);
  const double x = m.m[0] * dx + m.m[1] * dy;
  const double y = m.m[4] * dx + m.m[5] * dy;
  if (x == 0.0 && y == 0.0) return;
  angle = std::atan2(y, x);
}

double angle_in_turn(double angle) noexcept {
  constexpr double turn = 2 * std::numbers::pi;
  const double r = std::fmod(angle, turn);
  return r < 0 ? r + turn : r;
}

std::optional<double> signed_angle_about_axis(const Vector3& center, const Vector3& axis, const Vector3& from,
                                              const Vector3& to) noexcept {
  if (!is_finite(center) || !is_finite(axis) || !is_finite(from) || !is_finite(to)) return std::nullopt;
  const Vector3 n = normalized(axis);
  if (length_squared(n) <= kDirectionEpsilon) return std::nullopt;
  const Vector3 a = from - center;
  const Vector3 b = to - center;
  const Vector3 u = a - n * dot(a, n);
  if (length_squared(u) <= kDirectionEpsilon) return std::nullopt;
  const Vector3 v = b - n * dot(b, n);
  if (length_squared(v) <= kDirectionEpsilon) return std::nullopt;
  return std::atan2(dot(n, cross(u, v)), dot(u, v));
}

}  // namespace dravelin
