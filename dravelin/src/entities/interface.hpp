#pragma once
// The argument types of the entity operations, and the conventions each kind's record follows.
//
// Every kind's record provides, as free functions found by argument-dependent lookup:
//   bounding_box(const K&)                      the kind's box, world coordinates
//   translate(K&, const Vector3&)               a move by a world offset, no checks
//   apply_matrix(K&, const Matrix4&)            the kind's transform, no checks
//   transform_with_options(K&, const Matrix4&, const TransformOptions&)
//                                               the checked transform: nothing for a matrix that
//                                               check_matrix_finite refuses, else the kind's
//                                               transform with its mirror handling
// EntityType (entity_type.hpp) forwards every operation of the interface to them.

#include <optional>
#include <variant>

#include "dravelin/src/entities/common.hpp"
#include "dravelin/src/geometry/bounding_box.hpp"
#include "dravelin/src/geometry/matrix4.hpp"

namespace dravelin {

struct TransformOptions {
  // The width to assume for a single-line text instead of the estimate from its characters.
  std::optional<double> text_width;
  // Mirrored text stays mirrored (seen from behind) instead of being turned to read forwards.
  bool keep_mirrored = false;
  bool mirror_hatch_pattern = false;
};

// An axis of rotation, in this order of variants.
struct AxisThroughPoint {
  Vector3 point;
  Vector3 direction;
};
struct XAxisThrough {
  Vector3 point;
};
struct YAxisThrough {
  Vector3 point;
};
struct ZAxisThrough {
  Vector3 point;
};
struct AxisThroughPoints {
  Vector3 p1;
  Vector3 p2;
};
using RotationAxis = std::variant<AxisThroughPoint, XAxisThrough, YAxisThrough, ZAxisThrough, AxisThroughPoints>;

// The box of the vertices' locations; no vertices give the zero box.
template <class Vertices>
BoundingBox location_box(const Vertices& vertices) noexcept {
  if (vertices.empty()) return {};
  BoundingBox box = BoundingBox::at(vertices.front().location);
  for (const auto& v : vertices) include(box, v.location);
  return box;
}

template <class Vertices>
void move_locations(Vertices& vertices, const Vector3& offset) noexcept {
  for (auto& v : vertices) v.location += offset;
}

// Every location through the point transform.
template <class Vertices>
void map_locations(Vertices& vertices, const Matrix4& m) noexcept {
  for (auto& v : vertices) v.location = m.transform_point(v.location);
}

// The checked path of the kinds that need nothing more: the transform when the matrix is worth
// applying, nothing otherwise.
template <class K>
void apply_matrix_checked(K& record, const Matrix4& m) {
  if (!check_matrix_finite(m)) return;
  apply_matrix(record, m);
  record.common.raw_record.reset();
}

}  // namespace dravelin
