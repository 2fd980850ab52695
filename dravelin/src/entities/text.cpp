#include "dravelin/src/entities/text.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

namespace {

BoundingBox estimated_text_box(std::string_view value, double height, double width_factor,
                               const Vector3& insertion_point, const Vector3& normal) noexcept {
  const double w = estimate_text_width(value) * height * width_factor;
  return ocs_box_to_wcs({insertion_point, insertion_point + Vector3{w, height, 0.0}}, normal);
}

template <class T>
void translate_text_points(T& e, const Vector3& v) noexcept {
  const Vector3 d = ocs_basis_from_normal(e.normal).to_ocs(v);
  e.insertion_point += d;
  if constexpr (std::is_same_v<decltype(e.alignment_point), std::optional<Vector3>>) {
    if (e.alignment_point) *e.alignment_point += d;
  } else {
    e.alignment_point += d;
  }
}

template <class A>
void transform_attribute_like(A& e, const Matrix4& m, const TransformOptions& options) noexcept {
  if (!check_matrix_finite(m)) return;
  TextEntity text = text_from_attribute_parts(e.value, e.insertion_point, e.alignment_point, e.height, e.rotation,
                                              e.width_factor, e.oblique_angle, e.normal,
                                              static_cast<std::int16_t>(e.generation_flags), e.horizontal_alignment,
                                              e.vertical_alignment);
  if (e.horizontal_alignment == 0 && e.vertical_alignment == 0) text.alignment_point.reset();
  transform_text_checked(text, m, options);
  e.insertion_point = text.insertion_point;
  if (text.alignment_point) e.alignment_point = *text.alignment_point;
  e.height = text.height;
  e.rotation = text.rotation;
  e.normal = text.normal;
  e.generation_flags = static_cast<std::uint16_t>(text.generation_flags);
  if (e.embedded_mtext) transform_mtext_checked(**e.embedded_mtext, m, options);
  e.common.raw_record.reset();
}

}  // namespace

TextEntity new_text_entity() { return {}; }

AttributeDefinition new_attribute_definition(std::string tag, std::string prompt, std::string value) {
  AttributeDefinition e;
  e.tag = std::move(tag);
  e.prompt = std::move(prompt);
  e.value = std::move(value);
  return e;
}

Attribute new_attribute_entity(std::string tag, std::string value) {
  Attribute e;
  e.tag = std::move(tag);
  e.value = std::move(value);
  return e;
}

TextEntity text_from_attribute_parts(const std::string& value, const Vector3& insertion_point,
                                     const Vector3& alignment_point, double height, double rotation,
                                     double width_factor, double oblique_angle, const Vector3& normal,
                                     std::int16_t generation_flags, std::uint8_t horizontal_alignment,
                                     std::uint8_t vertical_alignment) {
  TextEntity t = new_text_entity();
  t.value = value;
  t.insertion_point = insertion_point;
  t.alignment_point = alignment_point;
  t.height = height;
  t.rotation = rotation;
  t.width_factor = width_factor;
  t.oblique_angle = oblique_angle;
  t.normal = normal;
  t.generation_flags = generation_flags;
  t.horizontal_alignment = horizontal_alignment;
  t.vertical_alignment = vertical_alignment;
  return t;
}

BoundingBox bounding_box(const TextEntity& e) noexcept {
  return estimated_text_box(e.value, e.height, e.width_factor, e.insertion_point, e.normal);
}
BoundingBox bounding_box(const AttributeDefinition& e) noexcept {
  return estimated_text_box(e.value, e.height, e.width_factor, e.insertion_point, e.normal);
}
BoundingBox bounding_box(const Attribute& e) noexcept {
  return estimated_text_box(e.value, e.height, e.width_factor, e.insertion_point, e.normal);
}

void translate(TextEntity& e, const Vector3& v) noexcept { translate_text_points(e, v); }
void translate(AttributeDefinition& e, const Vector3& v) noexcept { translate_text_points(e, v); }
void translate(Attribute& e, const Vector3& v) noexcept { translate_text_points(e, v); }

void apply_matrix(TextEntity& e, const Matrix4& m) noexcept { transform_text(e, m); }
void apply_matrix(AttributeDefinition& e, const Matrix4& m) noexcept { transform_attribute_definition(e, m); }
void apply_matrix(Attribute& e, const Matrix4& m) noexcept { transform_attribute(e, m); }

void transform_text_checked(TextEntity& e, const Matrix4& m, const TransformOptions& options) noexcept {
  if (!check_matrix_finite(m)) return;
  const bool width_given = options.text_width && std::isfinite(*options.text_width) && *options.text_width >= 0.0;
  double w = width_given ? *options.text_width
                         : estimate_text_width(e.value) * e.height * std::fabs(e.width_factor);
  // An alignment point that no alignment code uses is kept as it stands.
  const bool aligned = e.horizontal_alignment != 0 || e.vertical_alignment != 0;
  std::optional<Vector3> set_aside;
  if (!aligned) set_aside = std::exchange(e.alignment_point, std::nullopt);
  const double r0 = e.rotation;
  transform_text(e, m);
  if (m.linear_determinant() < 0) {
    if (options.keep_mirrored) {
      e.rotation = angle_in_turn(e.rotation + std::numbers::pi);
      e.generation_flags = static_cast<std::int16_t>(e.generation_flags ^ kTextBackward);
    } else {
      // Readable again: a reversed baseline is turned half a turn and the text shifted back
      // over its width; a text turned upside down is shifted over its height.
      double r1 = e.rotation;
      const double p = std::cos(r0) * std::cos(r1);
      if (p < 0) r1 += std::numbers::pi;
      r1 = angle_in_turn(r1);
      e.rotation = r1;
      const double c = std::cos(r1);
      const double s = std::sin(r1);
      if ((e.generation_flags & kTextBackward) != 0) w = -w;
      if (p < 0) {
        if (e.horizontal_alignment == 3 || e.horizontal_alignment == 5) {
          if (e.alignment_point) std::swap(e.insertion_point, *e.alignment_point);
        } else {
          const Vector3 shift{c * w, s * w, 0.0};
          e.insertion_point -= shift;
          if (e.horizontal_alignment == 2 && e.alignment_point) *e.alignment_point += shift;
        }
      } else {
        double k = 1.0;
        if (e.vertical_alignment == 2) {
          k = 0.0;
        } else if (e.vertical_alignment == 3) {
          k = -1.0;
        } else if (e.horizontal_alignment == 4) {
          k = 0.0;
        }
        const double h = (e.generation_flags & kTextUpsideDown) != 0 ? e.height : -e.height;
        const Vector3 shift{-s * k * h, c * k * h, 0.0};
        e.insertion_point += shift;
        if (e.alignment_point) *e.alignment_point += shift;
      }
    }
  }
  if (!aligned) e.alignment_point = set_aside;
  e.common.raw_record.reset();
}

void transform_attribute_checked(Attribute& e, const Matrix4& m, const TransformOptions& options) noexcept {
  transform_attribute_like(e, m, options);
}

void transform_attribute_definition_checked(AttributeDefinition& e, const Matrix4& m,
                                            const TransformOptions& options) noexcept {
  transform_attribute_like(e, m, options);
}

}  // namespace dravelin
