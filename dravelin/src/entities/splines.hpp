#pragma once
// Free-form curves in world coordinates: the NURBS spline, given by control points, knots and
// weights or by fit points, and the helix, which carries its curve as a whole spline record
// followed by its own parameters. Nothing keeps the lists consistent with the degree; whoever
// needs a knot vector for control points without knots takes default_knot_vector.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

struct SplineEntity {
  CadEntityCommon common;
  std::vector<double> knots;             // 40, one group per knot
  std::vector<Vector3> control_points;   // 10
  std::vector<double> weights;           // 41; may be shorter than the control points (a missing one is 1)
  std::vector<Vector3> fit_points;       // 11
  std::optional<std::int32_t> scenario;  // as a DWG file gave it: 1 control points, 2 fit points
  Vector3 normal = kWorldZ;              // 210
  double knot_tolerance = 0.0;           // 42
  double control_point_tolerance = 0.0;  // 43
  double fit_tolerance = 0.0;            // 44
  Vector3 start_tangent;                 // 12; zero = none
  Vector3 end_tangent;                   // 13; zero = none
  std::int32_t degree = 3;               // 71
  std::int32_t knot_parameterization = 0;  // 0 chord, 1 square root, 2 uniform, 15 custom (DWG 2013 on)
  std::uint32_t spline_flags = 0;          // the DWG 2013 flag word as read; bit 0: defined by fit points
  // The flag word of a file, for the bits no other field carries (2048 and up, and 32 to 256
  // where the group 70 rule keeps them).
  std::uint16_t raw_flags = 0;
  bool closed = false;     // 70 bit 1
  bool periodic = false;   // 2
  bool rational = false;   // 4: weights are written
  bool planar = false;     // 8
  bool linear = false;     // 16
  bool flag_512 = false;   // 512; the DWG 2013 flag word's bit 2

  friend bool operator==(const SplineEntity&, const SplineEntity&) = default;
};

struct HelixEntity {
  CadEntityCommon common;
  // The curve. Its own common data keeps its defaults: only the spline fields are read, written
  // and transformed.
  SplineEntity spline;
  Vector3 axis_base_point;         // 10
  Vector3 start_point;             // 11
  Vector3 axis_vector = kWorldZ;   // 12
  double radius = 1.0;             // 40
  double turns = 3.0;              // 41
  double turn_height = 1.0;        // 42
  std::int32_t major_release = 29;      // 90
  std::int32_t maintenance_release = 0;  // 91
  std::uint8_t handedness = 1;     // 290: 0 left, 1 right
  std::uint8_t constraint = 0;     // 280: 0 turn height, 1 turns, 2 height

  friend bool operator==(const HelixEntity&, const HelixEntity&) = default;
};

// Degree 3, no lists, no scenario, normal (0, 0, 1), all else 0 or false.
SplineEntity new_spline();
// The control points taken over, with the degree and knots of default_knot_vector.
SplineEntity new_spline_from_points(std::int32_t degree, std::vector<Vector3> control_points);
// The spline of new_spline and the helix defaults: axis (0, 0, 1), radius 1, 3 turns, turn
// height 1, release 29, right-handed.
HelixEntity new_helix_entity();

// A clamped uniform knot vector for `count` control points. With at most one point the degree
// comes back as given and there are no knots; otherwise the degree is raised to 1 or lowered
// to count − 1, and the knots are degree + 1 zeros, j / (count − degree) for each inner j and
// degree + 1 ones. The DWG writers and the DXF writer share it for control points without knots.
std::pair<std::int32_t, std::vector<double>> default_knot_vector(std::int32_t degree, std::uint64_t count);

// The box of the control points, else of the fit points, else the zero box.
BoundingBox bounding_box(const SplineEntity& e) noexcept;
// That of its spline; the axis and radius do not count.
BoundingBox bounding_box(const HelixEntity& e) noexcept;

// Control and fit points move; a helix's base and start points move too, its axis does not.
void translate(SplineEntity& e, const Vector3& v) noexcept;
void translate(HelixEntity& e, const Vector3& v) noexcept;

void apply_matrix(SplineEntity& e, const Matrix4& m) noexcept;
void apply_matrix(HelixEntity& e, const Matrix4& m) noexcept;

inline void transform_with_options(SplineEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}
inline void transform_with_options(HelixEntity& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}

}  // namespace dravelin
