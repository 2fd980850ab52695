#include "dravelin/src/entities/blocks.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

Insert new_insert(std::string block_name, const Vector3& insertion_point) {
  Insert e;
  e.block_name = std::move(block_name);
  e.insertion_point = insertion_point;
  return e;
}

BlockBegin new_block_entity(std::string name, const Vector3& base_point) {
  BlockBegin e;
  e.name = std::move(name);
  e.base_point = base_point;
  return e;
}

BoundingBox bounding_box(const Insert& e) noexcept { return BoundingBox::at(e.insertion_point); }
BoundingBox bounding_box(const BlockBegin& e) noexcept { return BoundingBox::at(e.base_point); }

void translate(Insert& e, const Vector3& v) noexcept {
  const OcsBasis ocs = ocs_basis_from_normal(e.normal);
  e.insertion_point = ocs.to_ocs(ocs.to_world(e.insertion_point) + v);
  for (Attribute& a : e.attributes) translate(a, v);
}

void translate(BlockBegin& e, const Vector3& v) noexcept { e.base_point += v; }

void apply_matrix(Insert& e, const Matrix4& m) noexcept { transform_insert(e, m); }
void apply_matrix(BlockBegin& e, const Matrix4& m) noexcept { transform_block_begin(e, m); }

void transform_insert_checked(Insert& e, const Matrix4& m, const TransformOptions& options) noexcept {
  if (!check_matrix_finite(m)) return;
  const OcsBasis before = ocs_basis_from_normal(e.normal);
  const double c0 = std::cos(e.rotation);
  const double s0 = std::sin(e.rotation);
  const Vector3 column_step = (before.x_axis * c0 + before.y_axis * s0) * e.column_spacing;
  const Vector3 row_step = (before.y_axis * c0 - before.x_axis * s0) * e.row_spacing;
  std::vector<Attribute> attributes = std::exchange(e.attributes, {});
  transform_insert(e, m);
  if (m.linear_determinant() < 0) {
    // Carry the reflection in the X factor with the rotation turned half a turn: the same
    // geometry as the Y factor's sign, the form block references are usually mirrored in.
    e.rotation = angle_in_turn(e.rotation + std::numbers::pi);
    for (double* f : {&e.scale.x, &e.scale.y}) {
      *f = -*f;
      if (std::fabs(*f) < 1e-12) *f = 1e-12;
    }
  }
  const OcsBasis after = ocs_basis_from_normal(e.normal);
  const double c1 = std::cos(e.rotation);
  const double s1 = std::sin(e.rotation);
  e.column_spacing = dot(m.transform_vector(column_step), after.x_axis * c1 + after.y_axis * s1);
  e.row_spacing = dot(m.transform_vector(row_step), after.y_axis * c1 - after.x_axis * s1);
  for (Attribute& a : attributes) transform_attribute_checked(a, m, options);
  e.attributes = std::move(attributes);
  e.common.raw_record.reset();
}

}  // namespace dravelin
