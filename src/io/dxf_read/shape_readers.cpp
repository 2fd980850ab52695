#include "io/dxf_read/shape_readers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "doc/mline_style.hpp"
#include "geom/spline_fit.hpp"
#include "io/dxf_read/entity_reader.hpp"

namespace ovik::io {
namespace {

double shape_finite_real(const dxf::DxfValue& v) noexcept {
  const double r = value_real(v);
  return std::isfinite(r) ? r : 0.0;
}

double shape_real0(Groups tags, std::int32_t code) noexcept {
  const auto* g = first_group(tags, code);
  return g ? shape_finite_real(g->value) : 0.0;
}

// The tags after the first group 100 whose text is exactly `marker`; none without it.
std::optional<std::size_t> marker_index(Groups tags, std::string_view marker) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && group_text_is(tags[i], marker)) return i;
  return std::nullopt;
}

// The usable knot vector test of the SPLINE repair.
bool knots_usable(const geom::Spline& s) {
  const std::size_t n = s.control.size();
  if (s.knots.size() != n + s.degree + 1 || s.degree >= n) return false;
  for (std::size_t i = 0; i < s.knots.size(); ++i) {
    if (std::isnan(s.knots[i])) return false;
    if (i > 0 && s.knots[i] < s.knots[i - 1]) return false;
  }
  return true;
}

std::optional<geom::Vec2> read_tangent(Groups tags, std::int32_t code) {
  if (!first_group(tags, code)) return std::nullopt;
  const double x = shape_real0(tags, code);
  const double y = shape_real0(tags, code + 10);
  if (!std::isfinite(x) || !std::isfinite(y) || std::hypot(x, y) <= 1e-12) return std::nullopt;
  return geom::Vec2{x, y};
}

// The distance of `p` from the axis line through `b` along the unit (or zero) axis `a`.
double axis_distance(geom::Vec3 p, geom::Vec3 b, geom::Vec3 a) {
  const geom::Vec3 d{p.x - b.x, p.y - b.y, p.z - b.z};
  const double c = d.x * a.x + d.y * a.y + d.z * a.z;
  const geom::Vec3 r{d.x - c * a.x, d.y - c * a.y, d.z - c * a.z};
  return std::hypot(std::hypot(r.x, r.y), r.z);
}

geom::Vec3 first_point(Groups tags, std::int32_t code) {
  return {shape_real0(tags, code), shape_real0(tags, code + 10), shape_real0(tags, code + 20)};
}

// The helix part and the spline part of a HELIX record.
struct HelixParts {
  Groups helix;
  Groups spline;
};

HelixParts helix_parts(Groups tags) {
  const auto h = marker_index(tags, "AcDbHelix");
  HelixParts out;
  if (h) out.helix = tags.subspan(*h + 1);
  const std::size_t spline_end = h ? *h : tags.size();
  const auto s = marker_index(tags, "AcDbSpline");
  if (!s) out.spline = tags.subspan(0, spline_end);
  else if (*s < spline_end) out.spline = tags.subspan(*s + 1, spline_end - *s - 1);
  return out;
}

// The helix axis as read: unit length, (0, 0, 0) when too short to have a direction, (0, 0, 1)
// when absent or unusable.
geom::Vec3 helix_axis(Groups helix) {
  geom::Vec3 a = first_point(helix, 12);
  if (helix.empty() || !first_group(helix, 12)) a = {0.0, 0.0, 1.0};
  const double len = std::hypot(std::hypot(a.x, a.y), a.z);
  if (!std::isfinite(len) || len <= 1e-12) return {0.0, 0.0, 1.0};
  if (len > 1e-9) return {a.x / len, a.y / len, a.z / len};
  return {0.0, 0.0, 0.0};
}

// The last point of `code` in the part with the first of its y and z at or after it.
std::optional<geom::Vec3> last_point(Groups part, std::int32_t code) {
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < part.size(); ++i)
    if (part[i].code == code) at = i;
  if (!at) return std::nullopt;
  const Groups rest = part.subspan(*at);
  return geom::Vec3{shape_finite_real(rest[0].value), shape_real0(rest, code + 10), shape_real0(rest, code + 20)};
}

constexpr std::size_t kMlineVertexLimit = 100'000;
constexpr std::size_t kMlineListsPerVertex = 16;
constexpr std::size_t kMlineValuesPerList = 2002;
constexpr std::size_t kMlineCutsPerVertex = 1000;

struct MlineReadVertex {
  geom::Vec3 position;
  geom::Vec3 direction;
  geom::Vec3 miter;
  std::vector<std::vector<double>> lists;
};

geom::Vec2 unit_or_zero(double x, double y) {
  const double len = std::hypot(x, y);
  if (!(len > 1e-9) || !std::isfinite(len)) return {0.0, 0.0};
  return {x / len, y / len};
}

}  // namespace

std::vector<double> collect_dxf_reals(Groups tags, std::int32_t code) {
  std::vector<double> out;
  for (const auto& t : tags)
    if (t.code == code) out.push_back(shape_finite_real(t.value));
  return out;
}

std::vector<geom::Vec2> collect_dxf_points(Groups tags, std::int32_t code) {
  const std::vector<double> xs = collect_dxf_reals(tags, code);
  const std::vector<double> ys = collect_dxf_reals(tags, code + 10);
  std::vector<geom::Vec2> out(std::min(xs.size(), ys.size()));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {xs[i], ys[i]};
  return out;
}

geom::Spline read_dxf_spline(Groups tags) {
  geom::Spline s;
  if (const auto d = group_int(tags, 71)) s.degree = static_cast<std::size_t>(std::clamp<std::int64_t>(*d, 1, 10));
  else s.degree = 3;
  s.knots = collect_dxf_reals(tags, 40);
  s.weights = collect_dxf_reals(tags, 41);
  s.control = collect_dxf_points(tags, 10);
  s.fit = collect_dxf_points(tags, 11);
  s.closed = (group_int_or(tags, 70, 0) & 1) != 0;
  if (s.closed && s.fit.size() >= 4) {
    const auto& a = s.fit.front();
    const auto& b = s.fit.back();
    if (std::hypot(a.x - b.x, a.y - b.y) <= 1e-12) s.fit.pop_back();
  }
  double tolerance = shape_real0(tags, 44);
  if (!(tolerance > 1e-10)) tolerance = 0.0;
  s.fit_opts.tolerance = tolerance;
  s.fit_opts.start_tangent = read_tangent(tags, 12);
  s.fit_opts.end_tangent = read_tangent(tags, 13);
  s.fit_opts.knots = geom::KnotParam::Chord;

  if (knots_usable(s)) {
    if (s.fit.size() > 2) s.fit_opts.knots = geom::infer_knot_param(s);
  } else if (s.fit.size() >= 2) {
    geom::FitOptions options;
    options.knots = geom::KnotParam::Chord;
    options.start_tangent = s.fit_opts.start_tangent;
    options.end_tangent = s.fit_opts.end_tangent;
    options.tolerance = tolerance > 0.0 ? tolerance : 0.0;
    s = geom::fit_spline(s.fit, s.closed, options);
  } else if (s.control.size() >= 2) {
    s = geom::clamped_uniform_spline(s.control, s.degree);
  }

  if (s.closed) {
    bool drop = s.fit.size() < 2 || s.fit.size() == 2;
    for (std::size_t i = 1; i < s.fit.size() && !drop; ++i)
      drop = std::hypot(s.fit[i].x - s.fit[i - 1].x, s.fit[i].y - s.fit[i - 1].y) <= 1e-12;
    if (!s.knots.empty() && (s.degree >= s.knots.size() || s.knots.front() != s.knots[s.degree])) drop = true;
    if (drop) {
      s.fit_opts.start_tangent.reset();
      s.fit_opts.end_tangent.reset();
    }
  }
  return s;
}

bool spline_leaves_plane(Groups tags) {
  double scale = 1.0;
  double off = 0.0;
  for (const auto& t : tags) {
    if (t.code < 10 || t.code > 31) continue;
    if (t.code != 10 && t.code != 20 && t.code != 30 && t.code != 11 && t.code != 21 && t.code != 31) continue;
    const double v = shape_finite_real(t.value);
    scale = std::max(scale, std::abs(v));
    if (t.code == 30 || t.code == 31) off = std::max(off, std::abs(v));
  }
  return off > scale * 1e-9;
}

doc::Helix read_dxf_helix(Groups tags) {
  const HelixParts parts = helix_parts(tags);
  const Groups h = parts.helix;
  const geom::Vec3 b = first_point(h, 10);
  const geom::Vec3 s = first_point(h, 11);
  const geom::Vec3 a = helix_axis(h);

  double r = 0.0;
  const auto* g40 = first_group(h, 40);
  const double v40 = g40 ? value_real(g40->value) : -1.0;
  if (g40 && std::isfinite(v40) && v40 >= 0.0) r = v40;
  else r = axis_distance(s, b, a);

  const auto* g41 = first_group(h, 41);
  double turns = g41 ? shape_finite_real(g41->value) : 1.0;

  std::optional<geom::Vec3> e = last_point(parts.spline, 10);
  if (!e) e = last_point(parts.spline, 11);

  double height = 0.0;
  double top = r;
  if (const auto* g42 = first_group(h, 42)) {
    height = shape_finite_real(g42->value) * turns;
    if (e) top = axis_distance(*e, b, a);
  } else if (e) {
    height = e->z - b.z;
    top = axis_distance(*e, b, a);
  }

  doc::Helix out;
  out.center = {std::isfinite(b.x) ? b.x : 0.0, std::isfinite(b.y) ? b.y : 0.0, b.z};
  const double angle = std::atan2(s.y - b.y, s.x - b.x);
  out.startAngle = std::isfinite(angle) ? norm_angle(angle) : 0.0;
  const auto* g290 = first_group(h, 290);
  out.ccw = !g290 || value_int(g290->value) != 0;
  const auto* g280 = first_group(h, 280);
  const std::int64_t c = g280 ? value_int(g280->value) : 2;
  out.constrain = c == 0 ? doc::HelixConstrain::TurnHeight : c == 1 ? doc::HelixConstrain::Turns : doc::HelixConstrain::Height;
  out.baseRadius = std::isfinite(r) ? std::min(std::abs(r), 1e12) : 1.0;
  out.topRadius = std::isfinite(top) ? std::min(std::abs(top), 1e12) : out.baseRadius;
  out.height = std::isfinite(height) ? std::clamp(height, -1e12, 1e12) : 0.0;
  out.turns = std::clamp(std::isfinite(turns) ? turns : 0.0, 0.001, 500.0);
  return out;
}

bool helix_axis_tilted(Groups tags) {
  const Groups h = helix_parts(tags).helix;
  if (h.empty() || !first_group(h, 12)) return false;
  const geom::Vec3 a = helix_axis(h);
  if (a.x == 0.0 && a.y == 0.0 && a.z == 0.0) return false;
  return std::abs(a.x) > 1e-9 || std::abs(a.y) > 1e-9 || a.z <= 0.0;
}

std::array<geom::Vec3, 4> read_solid_corners(Groups tags, const doc::EntityCommon& common) {
  std::array<geom::Vec3, 4> c{first_point(tags, 10), first_point(tags, 11), first_point(tags, 12), {}};
  c[3] = first_group(tags, 13) ? first_point(tags, 13) : c[2];
  for (auto& p : c) p = ocs_point_to_world(common.extrusion, p);
  return c;
}

doc::Face3d read_dxf_face3d(Groups tags) {
  doc::Face3d f;
  f.corners = {first_point(tags, 10), first_point(tags, 11), first_point(tags, 12), first_point(tags, 13)};
  f.hidden_edges = static_cast<std::uint8_t>(group_int_or(tags, 70, 0) & 0xFF);
  return f;
}

std::vector<geom::Vec2> wipeout_boundary_to_world(std::span<const geom::Vec2> vertices, geom::Vec3 origin, geom::Vec3 u,
                                                  geom::Vec3 v) {
  std::vector<geom::Vec2> out;
  out.reserve(vertices.size());
  for (const auto& p : vertices) {
    const double a = p.x + 0.5;
    const double b = 0.5 - p.y;
    out.push_back({origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y});
  }
  return out;
}

doc::Wipeout read_dxf_wipeout(Groups tags) {
  doc::Wipeout w;
  auto vertices = collect_dxf_points(tags, 14);
  // A rectangular clip (71 = 1) is stored as two opposite corners; as a two-point outline the
  // wipeout would mask nothing, so it becomes the rectangle they span.
  if (group_int_or(tags, 71, 0) == 1 && vertices.size() == 2) {
    const geom::Vec2 a = vertices[0];
    const geom::Vec2 b = vertices[1];
    vertices = {a, {b.x, a.y}, b, {a.x, b.y}, a};
  }
  w.boundary = wipeout_boundary_to_world(vertices, first_point(tags, 10), first_point(tags, 11), first_point(tags, 12));
  return w;
}

doc::MLine read_dxf_mline(Groups tags) {
  const auto start = marker_index(tags, "AcDbMline");
  const Groups body = start ? tags.subspan(*start) : tags;
  std::string style_name;
  double scale = 1.0;
  std::int64_t just = 0;
  std::int64_t flags = 0;
  std::vector<MlineReadVertex> vertices;
  bool params_on = false;
  for (const auto& t : body) {
    const auto set_last = [&](auto member, int axis) {
      if (vertices.empty()) return;
      geom::Vec3& p = vertices.back().*member;
      (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = shape_finite_real(t.value);
    };
    bool stop = false;
    switch (t.code) {
      case 2: style_name = value_text(t.value); break;
      case 11:
        if (vertices.size() >= kMlineVertexLimit) {
          stop = true;
          break;
        }
        vertices.push_back(MlineReadVertex{{shape_finite_real(t.value), 0.0, 0.0}, {}, {}, {}});
        params_on = false;
        break;
      case 21: set_last(&MlineReadVertex::position, 1); break;
      case 31: set_last(&MlineReadVertex::position, 2); break;
      case 12: set_last(&MlineReadVertex::direction, 0); break;
      case 22: set_last(&MlineReadVertex::direction, 1); break;
      case 32: set_last(&MlineReadVertex::direction, 2); break;
      case 13: set_last(&MlineReadVertex::miter, 0); break;
      case 23: set_last(&MlineReadVertex::miter, 1); break;
      case 33: set_last(&MlineReadVertex::miter, 2); break;
      case 40: scale = shape_finite_real(t.value); break;
      case 70: just = value_int(t.value); break;
      case 71: flags = value_int(t.value); break;
      case 74:
        if (vertices.empty() || vertices.back().lists.size() >= kMlineListsPerVertex) {
          params_on = false;
        } else {
          vertices.back().lists.emplace_back();
          params_on = true;
        }
        break;
      case 41:
        if (params_on && !vertices.empty() && !vertices.back().lists.empty() &&
            vertices.back().lists.back().size() < kMlineValuesPerList)
          vertices.back().lists.back().push_back(shape_finite_real(t.value));
        break;
      default: break;
    }
    if (stop) break;
  }
  if (!first_group(body, 40)) scale = 1.0;

  doc::MLine ml;
  ml.style = style_name.empty() ? std::string("STANDARD") : style_name;
  ml.scale = scale;
  ml.justification = just == 1 ? doc::MLineJust::Zero : just == 2 ? doc::MLineJust::Bottom : doc::MLineJust::Top;
  ml.closed = (flags & 2) != 0;
  ml.noStartCaps = (flags & 4) != 0;
  ml.noEndCaps = (flags & 8) != 0;

  // The style's offsets, from where the first vertex places each element on its miter.
  geom::Vec2 h{1.0, 0.0};
  geom::Vec2 g{0.0, 1.0};
  std::size_t element_count = 1;
  if (!vertices.empty()) {
    const auto& v0 = vertices.front();
    element_count = std::clamp<std::size_t>(v0.lists.size(), 1, kMlineListsPerVertex);
    h = unit_or_zero(v0.direction.x, v0.direction.y);
    if (h.x == 0.0 && h.y == 0.0) {
      if (vertices.size() >= 2) h = unit_or_zero(vertices[1].position.x - v0.position.x, vertices[1].position.y - v0.position.y);
      else h = {1.0, 0.0};
    }
    g = unit_or_zero(v0.miter.x, v0.miter.y);
    if (g.x == 0.0 && g.y == 0.0) g = {-h.y, h.x};
  } else {
    g = {-h.y, h.x};
  }
  const double side = h.x * g.y - h.y * g.x;
  const double s = std::abs(scale) <= 1e-12 ? 1.0 : scale;
  ml.def = doc::standard_mline_style();
  ml.def.name = ml.style;
  ml.def.elements.clear();
  for (std::size_t i = 0; i < element_count; ++i) {
    double p = 0.0;
    if (!vertices.empty() && i < vertices.front().lists.size() && !vertices.front().lists[i].empty())
      p = vertices.front().lists[i].front();
    double offset = p * side / s;
    if (!std::isfinite(offset)) offset = 0.0;
    ml.def.elements.push_back(doc::MLineElement{offset, colour::ByLayer{}, "ByLayer"});
  }

  ml.vertices.reserve(vertices.size());
  for (const auto& v : vertices) {
    doc::MLineVertex out{v.position, {}};
    for (std::size_t k = 0; k < v.lists.size(); ++k) {
      const auto& r = v.lists[k];
      if (r.size() < 2) continue;
      const double t = r[1];
      const auto add = [&](double a, double b) {
        if (b > a && out.cuts.size() < kMlineCutsPerVertex) out.cuts.push_back(doc::MLineCut{static_cast<std::uint32_t>(k), a, b});
      };
      if (t > 1e-12) add(0.0, t);
      std::size_t i = 2;
      for (; i + 1 < r.size(); i += 2) add(r[i] + t, r[i + 1] + t);
      if (i < r.size()) add(r[i] + t, 1e12);
    }
    ml.vertices.push_back(std::move(out));
  }
  return ml;
}

}  // namespace ovik::io
