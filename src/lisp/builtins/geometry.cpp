// Point builtins on lists of two or three numbers; no coordinate-system translation.

#include <cmath>

#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"

namespace ovik::lisp::builtins {

namespace {

struct PointArg {
  Point3 p;
  bool three = false;
};

LispResult<PointArg> point_arg(const Value& v) {
  std::optional<Point3> p = value_as_point(v);
  if (!p) return bad_argument("2D/3D point", v);
  std::size_t n = 0;
  ListIter it(v);
  while (it.next()) ++n;
  return PointArg{*p, n == 3};
}

Value point_value(double x, double y, double z, bool three) {
  if (three) {
    const double c[3] = {x, y, z};
    return list_of_reals(c);
  }
  const double c[2] = {x, y};
  return list_of_reals(c);
}

}  // namespace

LispResult<Value> b_angle(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  LispResult<PointArg> a = point_arg(args[0]);
  if (!a) return std::unexpected(a.error());
  LispResult<PointArg> b = point_arg(args[1]);
  if (!b) return std::unexpected(b.error());
  constexpr double kTwoPi = 6.283185307179586;
  double angle = std::fmod(std::atan2(b->p.y - a->p.y, b->p.x - a->p.x), kTwoPi);
  if (angle < 0) angle += kTwoPi;
  return Value::real(angle);
}

LispResult<Value> b_polar(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 3, 3));
  LispResult<PointArg> p = point_arg(args[0]);
  if (!p) return std::unexpected(p.error());
  LispResult<double> angle = number_arg(args[1]);
  if (!angle) return std::unexpected(angle.error());
  LispResult<double> dist = number_arg(args[2]);
  if (!dist) return std::unexpected(dist.error());
  return point_value(p->p.x + *dist * std::cos(*angle), p->p.y + *dist * std::sin(*angle), p->p.z, p->three);
}

LispResult<Value> b_distance(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  LispResult<PointArg> a = point_arg(args[0]);
  if (!a) return std::unexpected(a.error());
  LispResult<PointArg> b = point_arg(args[1]);
  if (!b) return std::unexpected(b.error());
  const double dx = b->p.x - a->p.x;
  const double dy = b->p.y - a->p.y;
  double sum = dx * dx + dy * dy;
  if (a->three && b->three) sum += (b->p.z - a->p.z) * (b->p.z - a->p.z);
  return Value::real(std::sqrt(sum));
}

LispResult<Value> b_inters(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 4, 5));
  PointArg p[4];
  for (int k = 0; k < 4; ++k) {
    LispResult<PointArg> a = point_arg(args[k]);
    if (!a) return std::unexpected(a.error());
    p[k] = *a;
  }
  const bool on_segment = args.size() == 4 || !args[4].is_nil();
  const double d1x = p[1].p.x - p[0].p.x;
  const double d1y = p[1].p.y - p[0].p.y;
  const double d2x = p[3].p.x - p[2].p.x;
  const double d2y = p[3].p.y - p[2].p.y;
  const double cross = d1x * d2y - d1y * d2x;
  if (std::fabs(cross) < 1e-12) return Value();
  const double ox = p[2].p.x - p[0].p.x;
  const double oy = p[2].p.y - p[0].p.y;
  const double s = (ox * d2y - oy * d2x) / cross;
  if (on_segment) {
    const double t = (ox * d1y - oy * d1x) / cross;
    auto inside = [](double v) { return v >= -1e-10 && v <= 1.0000000001; };
    if (!inside(s) || !inside(t)) return Value();
  }
  const bool three = p[0].three && p[1].three && p[2].three && p[3].three;
  return point_value(p[0].p.x + s * d1x, p[0].p.y + s * d1y, p[0].p.z + s * (p[1].p.z - p[0].p.z), three);
}

}  // namespace ovik::lisp::builtins
