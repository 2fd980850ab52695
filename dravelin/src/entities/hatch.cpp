#include "dravelin/src/entities/hatch.hpp"

#include <cmath>

#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

namespace {

constexpr std::string_view kOriginApplication = "ACAD";

// The index of the first point value outside every brace group; a "}" never takes the depth
// below 0.
std::optional<std::size_t> top_level_point(const std::vector<ExtendedDataValue>& values) noexcept {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const ExtendedDataValue& v = values[i];
    if (const auto text = v.control_text()) {
      if (*text == "{") ++depth;
      else if (*text == "}" && depth > 0) --depth;
      continue;
    }
    if (depth == 0 && v.kind() == ExtendedDataValue::Point) return i;
  }
  return std::nullopt;
}

bool finite2(double x, double y) noexcept { return std::isfinite(x) && std::isfinite(y); }

Vector2 moved(const Vector2& p, double dx, double dy) noexcept { return {p.x + dx, p.y + dy}; }

void move_edge(HatchEdge& edge, double dx, double dy) noexcept {
  struct Move {
    double dx, dy;
    void operator()(LineEdge& e) const noexcept {
      e.start = moved(e.start, dx, dy);
      e.end = moved(e.end, dx, dy);
    }
    void operator()(CircularArcEdge& e) const noexcept { e.center = moved(e.center, dx, dy); }
    void operator()(EllipticArcEdge& e) const noexcept { e.center = moved(e.center, dx, dy); }
    void operator()(SplineEdge& e) const noexcept {
      for (HatchSplinePoint& p : e.control_points) p.x += dx, p.y += dy;
      for (Vector2& p : e.fit_points) p = moved(p, dx, dy);
    }
    void operator()(PolylineEdge& e) const noexcept {
      for (HatchVertex& v : e.vertices) v.x += dx, v.y += dy;
    }
  };
  std::visit(Move{dx, dy}, edge);
}

void collect_edge_points(const HatchEdge& edge, double z, std::vector<Vector3>& out) {
  struct Collect {
    double z;
    std::vector<Vector3>& out;
    void operator()(const LineEdge& e) const {
      out.push_back({e.start.x, e.start.y, z});
      out.push_back({e.end.x, e.end.y, z});
    }
    void operator()(const CircularArcEdge& e) const {
      out.push_back({e.center.x - e.radius, e.center.y - e.radius, z});
      out.push_back({e.center.x + e.radius, e.center.y + e.radius, z});
    }
    void operator()(const EllipticArcEdge& e) const {
      const double a = std::hypot(e.major_axis.x, e.major_axis.y);
      out.push_back({e.center.x - a, e.center.y - a, z});
      out.push_back({e.center.x + a, e.center.y + a, z});
    }
    void operator()(const SplineEdge& e) const {
      for (const HatchSplinePoint& p : e.control_points) out.push_back({p.x, p.y, z});
    }
    void operator()(const PolylineEdge& e) const {
      for (const HatchVertex& v : e.vertices) out.push_back({v.x, v.y, z});
    }
  };
  std::visit(Collect{z, out}, edge);
}

}  // namespace

Hatch new_hatch_entity() { return Hatch{}; }

BoundingBox bounding_box(const Hatch& e) noexcept {
  std::vector<Vector3> points;
  for (const HatchBoundaryPath& path : e.boundary_paths)
    for (const HatchEdge& edge : path.edges) collect_edge_points(edge, e.elevation, points);
  if (points.empty()) return {};
  return ocs_box_to_wcs(bbox_or_zero(points), e.normal);
}

std::optional<Vector2> hatch_origin_point(const Hatch& e) noexcept {
  const ExtendedDataEntry* acad = find_xdata_for_app(e.common.extended_data.entries, kOriginApplication);
  if (acad == nullptr) return std::nullopt;
  const auto at = top_level_point(acad->values);
  if (!at) return std::nullopt;
  const Vector3& p = std::get<ExtendedDataValue::Point>(acad->values[*at].value);
  if (!finite2(p.x, p.y)) return std::nullopt;
  return Vector2{p.x, p.y};
}

Vector2 hatch_origin_from_xdata(const Hatch& e) noexcept { return hatch_origin_point(e).value_or(Vector2{}); }

bool set_hatch_origin_xdata(Hatch& e, double x, double y) {
  if (!finite2(x, y)) return false;
  const ExtendedDataValue point = ExtendedDataValue::point({x, y, 0.0});
  auto& entries = e.common.extended_data.entries;
  ExtendedDataEntry entry{std::string(kOriginApplication), {}};
  if (const ExtendedDataEntry* acad = find_xdata_for_app(entries, kOriginApplication)) {
    entry.values = acad->values;
    if (const auto at = top_level_point(entry.values)) entry.values[*at] = point;
    else entry.values.push_back(point);
  } else {
    entry.values.push_back(point);
  }
  replace_xdata_for_app(entries, std::move(entry));
  return true;
}

bool set_hatch_origin(Hatch& e, double x, double y) {
  if (!finite2(x, y)) return false;
  const Vector2 old = hatch_origin_from_xdata(e);
  const double dx = x - old.x;
  const double dy = y - old.y;
  if (!finite2(dx, dy)) return false;
  for (const HatchPatternLine& line : e.pattern.lines)
    if (!finite2(line.base_x + dx, line.base_y + dy)) return false;
  for (HatchPatternLine& line : e.pattern.lines) {
    line.base_x += dx;
    line.base_y += dy;
  }
  return set_hatch_origin_xdata(e, x, y);
}

void translate_hatch(Hatch& e, const Vector3& v) {
  const OcsBasis ocs = ocs_basis_from_normal(e.normal);
  const double h = dot(ocs.x_axis, v);
  const double i = dot(ocs.y_axis, v);
  e.elevation += dot(ocs.normal, v);
  const Vector2 origin = hatch_origin_from_xdata(e);
  (void)set_hatch_origin(e, origin.x + h, origin.y + i);
  for (HatchBoundaryPath& path : e.boundary_paths)
    for (HatchEdge& edge : path.edges) move_edge(edge, h, i);
  for (Vector2& seed : e.seed_points) seed = moved(seed, h, i);
}

void apply_matrix(Hatch& e, const Matrix4& m) noexcept { transform_hatch(e, m); }

void transform_hatch_checked(Hatch& e, const Matrix4& m, const TransformOptions& options) noexcept {
  if (!check_matrix_finite(m)) return;
  const bool mirrors = m.linear_determinant() < 0;
  const Vector2 before = hatch_origin_from_xdata(e);
  const ExtendedData kept_xdata = e.common.extended_data;
  const double kept_angle = e.pattern_angle;
  const bool keep_pattern = mirrors && !options.mirror_hatch_pattern;
  std::optional<HatchPattern> kept_pattern;
  double kept_scale = 0.0, kept_gradient_angle = 0.0;
  if (keep_pattern) {
    kept_pattern = e.pattern;
    kept_scale = e.pattern_scale;
    kept_gradient_angle = e.gradient_angle;
  }
  transform_hatch(e, m);
  const Vector2 after = hatch_origin_from_xdata(e);
  const auto near_zero = [](const Vector2& p) { return std::hypot(p.x, p.y) < 1e-12; };
  if (near_zero(before) && near_zero(after)) e.common.extended_data = kept_xdata;
  if (mirrors) e.pattern_angle = kept_angle;
  if (kept_pattern) {
    e.pattern = std::move(*kept_pattern);
    e.pattern_scale = kept_scale;
    e.gradient_angle = kept_gradient_angle;
    // The origin keeps its place with the pattern.
    e.common.extended_data = kept_xdata;
  }
  e.common.raw_record.reset();
}

}  // namespace dravelin
