#include "dravelin/src/entities/mtext.hpp"

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

MText new_mtext_entity() { return {}; }

MText new_text_entity_from_parts(std::string_view value, const Vector3& insertion_point) {
  MText e;
  e.value = std::string(value);
  e.insertion_point = insertion_point;
  return e;
}

BoundingBox bounding_box(const MText& e) noexcept {
  const double h = e.rect_height.value_or(2 * e.height);
  return {e.insertion_point, e.insertion_point + Vector3{e.rect_width, h, 0.0}};
}

void translate(MText& e, const Vector3& v) noexcept { e.insertion_point += v; }

void apply_matrix(MText& e, const Matrix4& m) noexcept { transform_mtext(e, m); }

void transform_with_options(MText& e, const Matrix4& m, const TransformOptions& options) noexcept {
  transform_mtext_checked(e, m, options);
}

}  // namespace dravelin
