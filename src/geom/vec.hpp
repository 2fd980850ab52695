#pragma once
// Points, vectors, boxes and 2D affine transforms: the value types every geometry and entity
// operation is built on. All operations are pure, never fail and never allocate; degenerate
// input has a defined fallback (the zero vector, the identity, the unchanged point).

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "base/numeric.hpp"

namespace ovik::geom {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;
// A vector or segment no longer than this has no direction.
inline constexpr double kDirEps = 1e-9;

struct Vec2 {
  double x = 0.0;
  double y = 0.0;

  constexpr Vec2 operator+(Vec2 o) const noexcept { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const noexcept { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const noexcept { return {-x, -y}; }
  constexpr Vec2 operator*(double s) const noexcept { return {x * s, y * s}; }
  constexpr Vec2 operator/(double s) const noexcept { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) noexcept { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) noexcept { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(double s) noexcept { x *= s; y *= s; return *this; }

  constexpr double dot(Vec2 o) const noexcept { return x * o.x + y * o.y; }
  // The z of the 3D cross product.
  constexpr double cross(Vec2 o) const noexcept { return x * o.y - y * o.x; }
  double length() const noexcept { return std::hypot(x, y); }
  double distance(Vec2 o) const noexcept { return (*this - o).length(); }
  // The left perpendicular (a quarter turn counter-clockwise).
  constexpr Vec2 perp() const noexcept { return {-y, x}; }
  // atan2(y, x), not reduced.
  double angle() const noexcept { return std::atan2(y, x); }
  bool is_finite() const noexcept { return std::isfinite(x) && std::isfinite(y); }

  friend constexpr bool operator==(Vec2, Vec2) = default;
};

constexpr Vec2 operator*(double s, Vec2 v) noexcept { return v * s; }

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vec3 operator+(Vec3 o) const noexcept { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const noexcept { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const noexcept { return {-x, -y, -z}; }
  constexpr Vec3 operator*(double s) const noexcept { return {x * s, y * s, z * s}; }
  constexpr double dot(Vec3 o) const noexcept { return x * o.x + y * o.y + z * o.z; }
  constexpr Vec3 cross(Vec3 o) const noexcept { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double length() const noexcept { return std::hypot(std::hypot(x, y), z); }
  constexpr Vec2 xy() const noexcept { return {x, y}; }
  bool is_finite() const noexcept { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  friend constexpr bool operator==(Vec3, Vec3) = default;
};

// Maps (x, y) to (a·x + c·y + e, b·x + d·y + f): (a, b) is the image of the X unit vector,
// (c, d) that of the Y unit vector, (e, f) the translation.
struct Affine2 {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  static constexpr Affine2 identity() noexcept { return {}; }
  static constexpr Affine2 translation(Vec2 t) noexcept { return {1.0, 0.0, 0.0, 1.0, t.x, t.y}; }

  constexpr Vec2 apply(Vec2 p) const noexcept { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // Directions and displacements: the linear part only.
  constexpr Vec2 apply_vector(Vec2 v) const noexcept { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr double determinant() const noexcept { return a * d - b * c; }

  friend constexpr bool operator==(const Affine2&, const Affine2&) = default;
};

// Axis-aligned box. The empty box has min (+inf, +inf) and max (-inf, -inf); only points with
// both coordinates finite are ever added.
struct Box2 {
  Vec2 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Vec2 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

  static constexpr Box2 empty() noexcept { return {}; }
  static Box2 of(Vec2 p, Vec2 q) noexcept {
    Box2 b;
    b.add(p);
    b.add(q);
    return b;
  }

  constexpr bool is_valid() const noexcept { return max.x >= min.x && max.y >= min.y; }

  void add(Vec2 p) noexcept {
    if (!p.is_finite()) return;
    min.x = std::fmin(min.x, p.x);
    min.y = std::fmin(min.y, p.y);
    max.x = std::fmax(max.x, p.x);
    max.y = std::fmax(max.y, p.y);
  }

  // Two valid boxes unite per axis; uniting with an invalid box keeps the other.
  void unite(const Box2& o) noexcept {
    if (!o.is_valid()) return;
    if (!is_valid()) { *this = o; return; }
    min.x = std::fmin(min.x, o.min.x);
    min.y = std::fmin(min.y, o.min.y);
    max.x = std::fmax(max.x, o.max.x);
    max.y = std::fmax(max.y, o.max.y);
  }

  constexpr bool contains(Vec2 p) const noexcept {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }

  friend constexpr bool operator==(const Box2&, const Box2&) = default;
};

// The centre of a box, (0, 0) for an empty one (a minimum above its maximum). The midpoints are
// taken without overflow, so boxes near the largest finite values have a finite centre.
Vec2 box_center(const Box2& box) noexcept;

// 4x4 matrix stored row by row, applied to column vectors.
using Mat4 = std::array<double, 16>;

// ---- named operations ----------------------------------------------------------------

// Reduces an angle to [0, 2π); a non-finite angle gives 0.
double normalize_angle(double angle) noexcept;

inline double vec2_length(Vec2 v) noexcept { return v.length(); }
inline double vec2_distance(Vec2 p, Vec2 q) noexcept { return (p - q).length(); }
inline double line_length(Vec2 p0, Vec2 p1) noexcept { return (p0 - p1).length(); }
// Unit vector, or (0, 0) when the length is at most 1e-9.
Vec2 vec2_normalize(Vec2 v) noexcept;
inline double vec2_angle(Vec2 v) noexcept { return normalize_angle(std::atan2(v.y, v.x)); }
inline double segment_angle(Vec2 p0, Vec2 p1) noexcept { return vec2_angle(p1 - p0); }
// False for a negative (other than -0), infinite or NaN tolerance; else |p - q| <= tolerance.
bool within_distance(Vec2 p, Vec2 q, double tolerance) noexcept;
inline double vec3_length(Vec3 v) noexcept { return v.length(); }

Vec2 segment_direction(Vec2 p0, Vec2 p1) noexcept;
Vec2 closest_point_on_segment(Vec2 p0, Vec2 p1, Vec2 q) noexcept;
double distance_to_segment(Vec2 p0, Vec2 p1, Vec2 q) noexcept;
// A positive distance moves the segment to the left of its direction.
std::pair<Vec2, Vec2> offset_segment(Vec2 p0, Vec2 p1, double distance) noexcept;
Vec2 mirror_point(Vec2 q, Vec2 p0, Vec2 p1) noexcept;

Affine2 rotation_about(Vec2 centre, double angle) noexcept;
Affine2 scale_about(Vec2 centre, double factor) noexcept;
Affine2 mirror_about_line(Vec2 p0, Vec2 p1) noexcept;
// The transform that applies `first`, then `second`.
Affine2 affine_mul(const Affine2& first, const Affine2& second) noexcept;

struct ConformalScale {
  bool similarity = false;
  double scale = 0.0;
};
// Whether the linear part is a similarity (mirrors included), and the length of its first column.
ConformalScale conformal_scale(const Affine2& m) noexcept;

Vec3 normalize3(Vec3 v) noexcept;
// The object-to-world matrix of the arbitrary-axis rule for an extrusion normal.
Mat4 ocs_axes(Vec3 normal) noexcept;

}  // namespace ovik::geom
