// The entity operations: each goes to the record of the entity's kind, through the functions
// its family provides. A kind that provides none (the kinds without geometry) stays as it is.

#include <cmath>

#include "dravelin/src/entities/entity_type.hpp"

namespace dravelin {

namespace {

template <class R>
concept HasBox = requires(const R& r) { bounding_box(r); };
template <class R>
concept Translatable = requires(R& r, const Vector3& v) { translate(r, v); };
template <class R>
concept Transformable = requires(R& r, const Matrix4& m) { apply_matrix(r, m); };
template <class R>
concept CheckedTransformable =
    requires(R& r, const Matrix4& m, const TransformOptions& o) { transform_with_options(r, m, o); };

template <class R>
BoundingBox record_box(const R& r) noexcept {
  if constexpr (HasBox<R>) {
    return bounding_box(r);
  } else {
    return {};
  }
}

template <class R>
void record_translate(R& r, const Vector3& v) noexcept {
  if constexpr (Translatable<R>) translate(r, v);
}

template <class R>
void record_apply(R& r, const Matrix4& m) noexcept {
  if constexpr (Transformable<R>) apply_matrix(r, m);
}

template <class R>
void record_transform_checked(R& r, const Matrix4& m, const TransformOptions& o) noexcept {
  if constexpr (CheckedTransformable<R>) transform_with_options(r, m, o);
}

bool finite(double v) noexcept { return std::isfinite(v); }

}  // namespace

bool EntityType::is_invisible() const noexcept {
  if (const auto* a = std::get_if<Attribute>(&record_)) return attribute_is_invisible(*a, a->common);
  if (const auto* d = std::get_if<AttributeDefinition>(&record_)) return attribute_is_invisible(*d, d->common);
  return common().invisible;
}

BoundingBox EntityType::bounding_box() const noexcept {
  return std::visit([](const auto& r) { return record_box(unbox(r)); }, record_);
}

void EntityType::translate(const Vector3& offset) noexcept {
  std::visit([&](auto& r) { record_translate(unbox(r), offset); }, record_);
}

void EntityType::apply_matrix(const Matrix4& m) noexcept {
  std::visit([&](auto& r) { record_apply(unbox(r), m); }, record_);
}

void EntityType::transform_with_options(const Matrix4& m, const TransformOptions& options) noexcept {
  // The kinds' checked transforms test the matrix themselves; testing it here as well keeps
  // every kind, whatever its own path, from acting on a refused matrix.
  if (!check_matrix_finite(m)) return;
  std::visit([&](auto& r) { record_transform_checked(unbox(r), m, options); }, record_);
}

void EntityType::rotate_about_origin_axis(const Vector3& axis, double angle) noexcept {
  apply_matrix(rotation_matrix_about_origin(axis, angle));
}

void EntityType::rotate_z_about_point(const Vector3& center, double angle) noexcept {
  if (!is_finite(center) || !finite(angle) || angle == 0.0) return;
  apply_matrix(rotation_matrix_about_axis(kWorldZ, angle, center));
}

void EntityType::rotate_about_axis(const Vector3& center, const Vector3& axis, double angle) noexcept {
  if (!is_finite(center) || !is_finite(axis) || !finite(angle) || angle == 0.0) return;
  if (!(length_squared(axis) > kDirectionEpsilon)) return;
  apply_matrix(rotation_matrix_about_axis(axis, angle, center));
}

void EntityType::rotate_about_line(const Vector3& p1, const Vector3& p2, double angle) noexcept {
  if (!is_finite(p1) || !is_finite(p2)) return;
  // The difference of two finite points may still overflow.
  if (!is_finite(p2 - p1)) return;
  rotate_about_axis(p1, p2 - p1, angle);
}

void EntityType::rotate_about_axis_spec(const RotationAxis& axis, double angle) noexcept {
  struct Rotate {
    EntityType& e;
    double angle;
    void operator()(const AxisThroughPoint& a) const noexcept { e.rotate_about_axis(a.point, a.direction, angle); }
    void operator()(const XAxisThrough& a) const noexcept { e.rotate_about_axis(a.point, {1, 0, 0}, angle); }
    void operator()(const YAxisThrough& a) const noexcept { e.rotate_about_axis(a.point, {0, 1, 0}, angle); }
    void operator()(const ZAxisThrough& a) const noexcept { e.rotate_about_axis(a.point, {0, 0, 1}, angle); }
    void operator()(const AxisThroughPoints& a) const noexcept { e.rotate_about_line(a.p1, a.p2, angle); }
  };
  std::visit(Rotate{*this, angle}, axis);
}

void EntityType::rotate_z_from_to(const Vector3& center, const Vector3& from, const Vector3& to) noexcept {
  if (const auto angle = signed_angle_about_axis(center, kWorldZ, from, to)) rotate_z_about_point(center, *angle);
}

void EntityType::rotate_from_to(const Vector3& center, const Vector3& axis, const Vector3& from,
                                const Vector3& to) noexcept {
  if (const auto angle = signed_angle_about_axis(center, axis, from, to)) rotate_about_axis(center, axis, *angle);
}

void EntityType::scale_uniform(double factor) noexcept { apply_matrix(Matrix4::diagonal(factor, factor, factor)); }

void EntityType::scale_xyz(const Vector3& factors) noexcept {
  apply_matrix(Matrix4::diagonal(factors.x, factors.y, factors.z));
}

void EntityType::scale_xyz_about_point(const Vector3& factors, const Vector3& center) noexcept {
  apply_matrix(scale_matrix_about_point(factors, center));
}

void EntityType::mirror_x() noexcept { transform(Matrix4::diagonal(-1, 1, 1)); }
void EntityType::mirror_y() noexcept { transform(Matrix4::diagonal(1, -1, 1)); }
void EntityType::mirror_z() noexcept { transform(Matrix4::diagonal(1, 1, -1)); }

void EntityType::mirror_about_line(const Vector3& p1, const Vector3& p2) noexcept {
  transform(mirror_matrix_about_line(p1, p2));
}

void EntityType::mirror_about_plane(const PlaneSpec& plane) noexcept {
  transform(mirror_matrix_for_plane_spec(plane));
}

void EntityType::mirror_about_point_normal(const Vector3& point, const Vector3& normal) noexcept {
  transform(mirror_matrix_for_plane_spec(PlanePointNormal{point, normal}));
}

}  // namespace dravelin
