// The body of the hatch transform. Every point of a hatch is a 2D point of its OCS at its
// elevation: it goes to world coordinates, through the matrix, and into the OCS of the new normal,
// so that the hatch stays planar under any rotation, mirror and scale. Where the matrix distorts
// the plane, circular edges become elliptic ones.

#include <cmath>
#include <numbers>

#include "dravelin/src/entities/modification/transform.hpp"

namespace dravelin {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kQuarter = std::numbers::pi / 2;

// Into [0, 2π): fmod, plus a turn when negative.
double in_turn(double a) noexcept {
  a = std::fmod(a, kTurn);
  return a < 0 ? a + kTurn : a;
}

double length2(const Vector2& v) noexcept { return std::hypot(v.x, v.y); }

struct HatchMap {
  OcsBasis from, to;
  const Matrix4& m;
  double elevation = 0.0;
  Vector3 x_image, y_image;  // L·Ax and L·Ay
  double sx = 0.0, sy = 0.0;
  bool similarity = false;
  bool reversed = false;

  HatchMap(const Hatch& e, const Matrix4& matrix) : m(matrix) {
    from = ocs_basis_from_normal(e.normal);
    to = ocs_basis_from_normal(normalized(m.transform_vector(from.normal)));
    elevation = e.elevation;
    x_image = m.transform_vector(from.x_axis);
    y_image = m.transform_vector(from.y_axis);
    sx = length(x_image);
    sy = length(y_image);
    similarity = std::fabs(sx - sy) < 1e-10 && std::fabs(dot(x_image, y_image)) < 1e-10;
    reversed = m.linear_determinant() < 0;
  }

  Vector2 point(double x, double y) const noexcept {
    const Vector3 p = m.transform_point(from.x_axis * x + from.y_axis * y + from.normal * elevation);
    return {dot(to.x_axis, p), dot(to.y_axis, p)};
  }
  Vector2 point(const Vector2& p) const noexcept { return point(p.x, p.y); }
  Vector2 vector(const Vector2& v) const noexcept {
    const Vector3 w = m.transform_vector(from.x_axis * v.x + from.y_axis * v.y);
    return {dot(to.x_axis, w), dot(to.y_axis, w)};
  }
  double direction(double a) const noexcept {
    const Vector2 d = vector({std::cos(a), std::sin(a)});
    return std::atan2(d.y, d.x);
  }
  // The image of the OCS X axis in the new OCS.
  Vector2 x_axis_image() const noexcept { return {dot(to.x_axis, x_image), dot(to.y_axis, x_image)}; }
};

// A clockwise arc stores its angles negated.
HatchEdge map_circular_arc(const CircularArcEdge& e, const HatchMap& h) noexcept {
  const double theta = e.counter_clockwise ? e.start_angle : -e.start_angle;
  const double sweep = e.end_angle - e.start_angle;
  const bool ccw = e.counter_clockwise != h.reversed;
  const Vector2 center = h.point(e.center);
  if (h.similarity) {
    const Vector2 d = h.vector({std::cos(theta), std::sin(theta)});
    double phi = std::atan2(d.y, d.x);
    if (phi < 0) phi += kTurn;
    if (!ccw) phi = -phi;
    phi = in_turn(phi);
    return CircularArcEdge{center, e.radius * h.sx, phi, phi + sweep, ccw};
  }
  if (!(h.sx > 0)) {
    // The plane's X axis maps to nothing: no ellipse has that image; the arc keeps its form at
    // the one length the plane keeps, rather than taking axes that are not numbers.
    return CircularArcEdge{center, e.radius * h.sy, e.start_angle, e.end_angle, ccw};
  }
  double s = in_turn(ccw ? theta : -theta);
  const Vector2 x = h.x_axis_image();
  Vector2 major{e.radius * x.x, e.radius * x.y};
  double ratio = 0.0;
  const double q = h.sy / h.sx;
  if (q > 1) {
    // The minor would be longer: the major turns a quarter in the plane and takes its length.
    major = {-major.y * q, major.x * q};
    ratio = 1 / q;
    s = in_turn(s + (ccw ? -kQuarter : kQuarter));
  } else {
    ratio = q;
  }
  return EllipticArcEdge{center, major, ratio, s, s + sweep, ccw};
}

EllipticArcEdge map_elliptic_arc(const EllipticArcEdge& e, const HatchMap& h) noexcept {
  EllipticArcEdge out = e;
  const Vector2 u = h.vector(e.major_axis);
  out.center = h.point(e.center);
  double start = e.start_angle;
  if (h.reversed) {
    out.counter_clockwise = !out.counter_clockwise;
    start = in_turn(-start);
  }
  // The minor half-axis: the major turned a quarter, at the ratio's length.
  Vector2 minor{};
  const double u_len = length2(e.major_axis);
  if (u_len * u_len > 0) minor = {-e.major_axis.y * e.minor_ratio, e.major_axis.x * e.minor_ratio};
  const Vector2 v = h.vector(minor);
  const double lu = length2(u), lv = length2(v);
  if (lv > lu + 1e-12) {
    out.major_axis = v;
    out.minor_ratio = lu / lv;
    start = in_turn(start + (out.counter_clockwise ? -kQuarter : kQuarter));
  } else {
    out.major_axis = u;
    out.minor_ratio = lu > 1e-12 ? lv / lu : 1.0;
  }
  out.start_angle = start;
  out.end_angle = start + (e.end_angle - e.start_angle);
  return out;
}

void map_edge(HatchEdge& edge, const HatchMap& h) noexcept {
  if (auto* l = std::get_if<LineEdge>(&edge)) {
    l->start = h.point(l->start);
    l->end = h.point(l->end);
  } else if (auto* p = std::get_if<PolylineEdge>(&edge)) {
    for (HatchVertex& v : p->vertices) {
      const Vector2 q = h.point(v.x, v.y);
      v.x = q.x;
      v.y = q.y;
      if (h.reversed) v.bulge = -v.bulge;
    }
  } else if (auto* s = std::get_if<SplineEdge>(&edge)) {
    for (HatchSplinePoint& c : s->control_points) {
      const Vector2 q = h.point(c.x, c.y);
      c.x = q.x;
      c.y = q.y;
    }
    for (Vector2& f : s->fit_points) f = h.point(f);
    s->start_tangent = h.vector(s->start_tangent);
    s->end_tangent = h.vector(s->end_tangent);
  } else if (auto* a = std::get_if<CircularArcEdge>(&edge)) {
    edge = map_circular_arc(*a, h);
  } else if (auto* el = std::get_if<EllipticArcEdge>(&edge)) {
    *el = map_elliptic_arc(*el, h);
  }
}

}  // namespace

void transform_hatch(Hatch& e, const Matrix4& m) noexcept {
  e.common.raw_record.reset();
  const HatchMap h(e, m);
  for (HatchBoundaryPath& path : e.boundary_paths)
    for (HatchEdge& edge : path.edges) map_edge(edge, h);
  for (Vector2& seed : e.seed_points) seed = h.point(seed);
  e.pattern_angle = h.direction(e.pattern_angle);
  e.pattern_scale *= h.sx;
  const Vector2 origin = hatch_origin_from_xdata(e);
  const Vector2 moved_origin = h.point(origin);
  (void)set_hatch_origin_xdata(e, moved_origin.x, moved_origin.y);
  for (HatchPatternLine& line : e.pattern.lines) {
    line.angle = h.direction(line.angle);
    const Vector2 base = h.point(line.base_x, line.base_y);
    line.base_x = base.x;
    line.base_y = base.y;
    const Vector2 offset = h.vector({line.offset_x, line.offset_y});
    line.offset_x = offset.x;
    line.offset_y = offset.y;
    for (double& dash : line.dashes) dash *= h.sx;
  }
  if (e.gradient) e.gradient_angle = h.direction(e.gradient_angle);
  e.normal = h.to.normal;
  e.elevation = dot(h.to.normal, m.transform_point(h.from.normal * h.elevation));
}

}  // namespace dravelin
