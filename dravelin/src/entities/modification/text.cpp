// The bodies of the text kinds, and the readable-text rule of the multiline text.

#include <cmath>
#include <numbers>

#include "base/strings.hpp"
#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

namespace {

bool is_wide_character(char32_t c) noexcept {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// The point, alignment point, height, rotation and normal of a text or an attribute.
template <class T>
void transform_text_fields(T& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const Vector3 old_normal = e.normal;
  const OcsBasis from = ocs_basis_from_normal(old_normal);
  const OcsBasis to = ocs_basis_from_normal(map_direction(m, old_normal));
  e.insertion_point = map_ocs_point(from, to, m, e.insertion_point);
  if constexpr (std::is_same_v<decltype(e.alignment_point), std::optional<Vector3>>) {
    if (e.alignment_point) e.alignment_point = map_ocs_point(from, to, m, *e.alignment_point);
  } else {
    e.alignment_point = map_ocs_point(from, to, m, e.alignment_point);
  }
  e.height *= m.x_scale();
  e.normal = map_direction(m, old_normal);
  transform_rotation_angle(e.rotation, old_normal, m);
}

}  // namespace

double estimate_text_width(std::string_view text) noexcept {
  double sum = -0.0;
  for (std::size_t pos = 0; pos < text.size();) sum += is_wide_character(ovik::base::decode_utf8(text, pos)) ? 1.0 : 0.6;
  return sum;
}

void transform_text(TextEntity& e, const Matrix4& m) noexcept { transform_text_fields(e, m); }
void transform_attribute(Attribute& e, const Matrix4& m) noexcept { transform_text_fields(e, m); }
void transform_attribute_definition(AttributeDefinition& e, const Matrix4& m) noexcept {
  transform_text_fields(e, m);
}

Vector3 mtext_effective_direction(const MText& e) noexcept {
  const Vector3 by_rotation{std::cos(e.rotation), std::sin(e.rotation), 0.0};
  if (!e.x_direction) return by_rotation;
  const Vector3& d = *e.x_direction;
  if (std::hypot(d.x, d.y) <= 1e-12) return d;
  double t = std::fmod(std::atan2(d.y, d.x) - e.rotation + std::numbers::pi, 2 * std::numbers::pi);
  if (t < 0) t += 2 * std::numbers::pi;
  return std::fabs(t - std::numbers::pi) < 1e-12 ? d : by_rotation;
}

void transform_mtext(MText& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const Vector3 direction = mtext_effective_direction(e);
  const double s = m.x_scale();
  e.insertion_point = m.transform_point(e.insertion_point);
  e.height *= s;
  e.rect_width *= s;
  if (e.rect_height) *e.rect_height *= s;
  e.normal = map_direction(m, e.normal);
  const Vector3 d = m.transform_vector(direction);
  e.x_direction = d;
  e.rotation = (std::fabs(d.x) > 1e-12 || std::fabs(d.y) > 1e-12) ? std::atan2(d.y, d.x) : 0.0;
}

void transform_mtext_checked(MText& e, const Matrix4& m, const TransformOptions& options) noexcept {
  if (!check_matrix_finite(m)) return;
  const Vector3 old_x_axis = ocs_basis_from_normal(e.normal).x_axis;
  const Vector3 reference = mtext_effective_direction(e);
  transform_mtext(e, m);
  if (e.x_direction) e.rotation = std::atan2(e.x_direction->y, e.x_direction->x);
  if (m.linear_determinant() < 0) {
    if (options.keep_mirrored) {
      e.normal = -e.normal;
    } else {
      // Keep the text readable: turn it when it would run backwards, and mirror its anchor
      // with it (left and right when turned, top and bottom otherwise).
      Vector3 d = e.x_direction.value_or(Vector3{});
      const double k = dot(old_x_axis, reference) * dot(ocs_basis_from_normal(e.normal).x_axis, d);
      if (k < 0) d = -d;
      e.x_direction = d;
      e.rotation = std::atan2(d.y, d.x);
      const int a = e.attachment_point;
      if (a < 1 || a > 9) {
        e.attachment_point = 9;
      } else {
        int row = (a - 1) / 3;
        int column = (a - 1) % 3;
        if (k < 0) {
          column = 2 - column;
        } else {
          row = 2 - row;
        }
        e.attachment_point = static_cast<std::uint8_t>(3 * row + column + 1);
      }
    }
  }
  e.common.raw_record.reset();
}

}  // namespace dravelin
