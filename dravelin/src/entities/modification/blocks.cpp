// The bodies of the block reference, the block begin entity and the paper-space viewport.

#include <cmath>

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

namespace {

// No scale factor is ever stored as 0 (or nearer to it than this).
constexpr double kSmallestScale = 1e-12;

double nonzero_scale(double f) noexcept { return std::fabs(f) < kSmallestScale ? kSmallestScale : f; }

}  // namespace

void transform_insert(Insert& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const Vector3 new_normal = transform_normal(m, e.normal);
  const OcsBasis from = ocs_basis_from_normal(e.normal);
  const double c0 = std::cos(e.rotation);
  const double s0 = std::sin(e.rotation);
  const Vector3 xb = from.x_axis * c0 + from.y_axis * s0;
  const Vector3 yb = from.y_axis * c0 - from.x_axis * s0;
  const OcsBasis to = ocs_basis_from_normal(new_normal);
  e.insertion_point = map_ocs_point(from, to, m, e.insertion_point);
  const Vector3 d = m.transform_vector(xb);
  const double r = std::atan2(dot(to.y_axis, d), dot(to.x_axis, d));
  const Vector3 xb2 = to.x_axis * std::cos(r) + to.y_axis * std::sin(r);
  const Vector3 yb2 = to.y_axis * std::cos(r) - to.x_axis * std::sin(r);
  // The spacings are measured along the new block axes with their signs: an array whose
  // columns or rows run the negative way keeps running that way instead of folding over.
  if (e.column_spacing != 0.0) e.column_spacing = dot(m.transform_vector(xb * e.column_spacing), xb2);
  if (e.row_spacing != 0.0) e.row_spacing = dot(m.transform_vector(yb * e.row_spacing), yb2);
  const Vector3 s = m.transform_vector(xb * e.scale.x + yb * e.scale.y + from.normal * e.scale.z);
  e.scale = {nonzero_scale(dot(xb2, s)), nonzero_scale(dot(yb2, s)), nonzero_scale(dot(to.normal, s))};
  e.normal = new_normal;
  e.rotation = r;
  for (Attribute& a : e.attributes) transform_attribute(a, m);
}

void transform_block_begin(BlockBegin& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  e.base_point = m.transform_point(e.base_point);
}

// The window scales with the X axis; its centre, the view target and the UCS origin are points,
// the view direction and the UCS axes directions kept of unit length.
void transform_viewport(Viewport& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const double s = m.x_scale();
  e.width *= s;
  e.height *= s;
  e.view_direction = map_direction(m, e.view_direction);
  e.ucs_x_axis = map_direction(m, e.ucs_x_axis);
  e.ucs_y_axis = map_direction(m, e.ucs_y_axis);
  e.center = m.transform_point(e.center);
  e.ucs_origin = m.transform_point(e.ucs_origin);
  e.view_target = m.transform_point(e.view_target);
}

}  // namespace dravelin
