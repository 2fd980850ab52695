#include "dravelin/src/entities/splines.hpp"

#include <algorithm>

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

SplineEntity new_spline() { return SplineEntity{}; }

SplineEntity new_spline_from_points(std::int32_t degree, std::vector<Vector3> control_points) {
  SplineEntity s = new_spline();
  auto [d, knots] = default_knot_vector(degree, control_points.size());
  s.degree = d;
  s.knots = std::move(knots);
  s.control_points = std::move(control_points);
  return s;
}

HelixEntity new_helix_entity() { return HelixEntity{}; }

std::pair<std::int32_t, std::vector<double>> default_knot_vector(std::int32_t degree, std::uint64_t count) {
  if (count <= 1) return {degree, {}};
  const std::uint64_t p = degree < 1 ? 1 : std::min<std::uint64_t>(static_cast<std::uint64_t>(degree), count - 1);
  const std::uint64_t spans = count - p;
  std::vector<double> knots;
  knots.reserve(static_cast<std::size_t>(count + p + 1));
  knots.insert(knots.end(), static_cast<std::size_t>(p + 1), 0.0);
  for (std::uint64_t j = 1; j < spans; ++j) knots.push_back(static_cast<double>(j) / static_cast<double>(spans));
  knots.insert(knots.end(), static_cast<std::size_t>(p + 1), 1.0);
  // p is at most the degree given, so it fits.
  return {static_cast<std::int32_t>(p), std::move(knots)};
}

BoundingBox bounding_box(const SplineEntity& e) noexcept {
  if (!e.control_points.empty()) return bbox_or_zero(e.control_points);
  return bbox_or_zero(e.fit_points);
}

BoundingBox bounding_box(const HelixEntity& e) noexcept { return bounding_box(e.spline); }

void translate(SplineEntity& e, const Vector3& v) noexcept {
  for (Vector3& p : e.control_points) p += v;
  for (Vector3& p : e.fit_points) p += v;
}

void translate(HelixEntity& e, const Vector3& v) noexcept {
  translate(e.spline, v);
  e.axis_base_point += v;
  e.start_point += v;
}

void apply_matrix(SplineEntity& e, const Matrix4& m) noexcept { transform_spline(e, m); }
void apply_matrix(HelixEntity& e, const Matrix4& m) noexcept { transform_helix(e, m); }

}  // namespace dravelin
