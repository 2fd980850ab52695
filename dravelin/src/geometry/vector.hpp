#pragma once
// The codec's own points and vectors (the engine's geometry is not used here).

#include <cmath>

namespace dravelin {

struct Vector2 {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const Vector3&, const Vector3&) = default;

  friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) noexcept {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) noexcept {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3 operator-(const Vector3& a) noexcept { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(const Vector3& a, double s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator*(double s, const Vector3& a) noexcept { return a * s; }
  constexpr Vector3& operator+=(const Vector3& b) noexcept { return *this = *this + b; }
  constexpr Vector3& operator-=(const Vector3& b) noexcept { return *this = *this - b; }
};

inline constexpr Vector3 kWorldZ{0.0, 0.0, 1.0};

constexpr double dot(const Vector3& a, const Vector3& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr Vector3 cross(const Vector3& a, const Vector3& b) noexcept {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr double length_squared(const Vector3& a) noexcept { return dot(a, a); }

inline double length(const Vector3& a) noexcept { return std::sqrt(length_squared(a)); }

// Divided by its length when the squared length is above 0; a zero (or NaN) vector stays as it is.
inline Vector3 normalized(const Vector3& a) noexcept {
  const double l2 = length_squared(a);
  if (!(l2 > 0.0)) return a;
  const double l = std::sqrt(l2);
  return {a.x / l, a.y / l, a.z / l};
}

inline bool is_finite(const Vector3& a) noexcept {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

}  // namespace dravelin
