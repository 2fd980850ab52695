#include "io/dxf_read/polyline_readers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/kinds/surface.hpp"
#include "geom/polyline.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_write/shape_records.hpp"

namespace ovik::io {
namespace {

// A projected polyline never grows past this many vertices: arcs after it stay straight.
constexpr std::size_t kProjectedVertexLimit = 1'000'000;
// The most points one arc flattening may produce.
constexpr std::size_t kArcPointBudget = 4'000'000;

// The value of the first group of the code read as a real, 0 when absent.
double poly_real0(Groups tags, std::int32_t code) noexcept { return group_real_or(tags, code, 0.0); }

geom::Vec3 poly_apply_divide(const geom::Mat4& m, geom::Vec3 p) noexcept {
  const auto row = [&](int r) { return m[r * 4] * p.x + m[r * 4 + 1] * p.y + m[r * 4 + 2] * p.z + m[r * 4 + 3]; };
  double w = row(3);
  if (std::abs(w) < 1e-300) w = 1.0;
  return {row(0) / w, row(1) / w, row(2) / w};
}

// The points of the arc from `a` (with its bulge and widths) to `b`, ends included, flattened
// to `fraction` of the diagonal of the arc's box.
std::vector<geom::Vec2> flatten_arc(const geom::BulgeVertex& a, geom::Vec2 b, double fraction) {
  geom::BulgePolyline arc_run;
  arc_run.vertices = {a, geom::BulgeVertex{b, 0.0, 0.0, 0.0}};
  const geom::Box2 box = geom::polyline_extents(arc_run);
  double diagonal = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y);
  double tolerance = fraction * diagonal;
  if (!std::isfinite(diagonal) || diagonal == 0.0 || !std::isfinite(tolerance) || tolerance <= 0.0) tolerance = 1e-6;
  std::size_t budget = kArcPointBudget;
  return geom::flatten_polyline(arc_run, tolerance, budget);
}

bool extrusion_tested(const geom::Vec3& e) noexcept {
  if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) return false;
  if (std::hypot(std::hypot(e.x, e.y), e.z) < 1e-12) return false;
  return e.x != 0.0 || e.y != 0.0;
}

// Whether the 2D polyline leaves the plane that a mere mirror of world XY would give it.
bool needs_projection(const geom::Vec3& e, std::span<const geom::Vec3> points) {
  const geom::Mat4 m = geom::ocs_axes(e);
  double deviation = 0.0;
  double scale = 1.0;
  for (const auto& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    const geom::Vec3 w = poly_apply_divide(m, p);
    const double expected_x = e.z < 0.0 ? -p.x : p.x;
    deviation = std::max(deviation, std::hypot(w.x - expected_x, w.y - p.y));
    scale = std::max({scale, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  }
  return deviation > scale * 1e-9;
}

std::int32_t narrow_index(std::int64_t v) noexcept {
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

struct VertexRecord {
  double x = 0, y = 0, z = 0, bulge = 0, start_width = 0, end_width = 0;
};

// The mesh size of a polygon mesh of `count` vertices, by the first rule that fits.
std::optional<std::pair<std::int64_t, std::int64_t>> mesh_size(Groups tags, std::size_t count) {
  const auto pair_of = [&](std::int32_t a, std::int32_t b) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
    const auto m = group_int(tags, a);
    const auto n = group_int(tags, b);
    if (!m || !n || *m < 2 || *n < 2) return std::nullopt;
    return std::pair{*m, *n};
  };
  const auto product = [](std::pair<std::int64_t, std::int64_t> mn) -> std::optional<std::uint64_t> {
    std::int64_t p = 0;
    if (__builtin_mul_overflow(mn.first, mn.second, &p)) return std::nullopt;
    return static_cast<std::uint64_t>(p);
  };
  const auto mn = pair_of(71, 72);
  if (mn) {
    if (const auto p = product(*mn); p && *p == count) return mn;
  }
  if (const auto dense = pair_of(73, 74)) {
    if (const auto p = product(*dense); p && *p == count) return dense;
  }
  if (mn) {
    if (const auto p = product(*mn); p && *p <= count) return mn;
  }
  return std::nullopt;
}

}  // namespace

std::vector<geom::Vec3> polyline_ocs_points(std::span<const geom::BulgeVertex> vertices, double elevation, bool closed) {
  std::vector<geom::Vec3> out;
  out.reserve(vertices.size());
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& v = vertices[i];
    out.push_back({v.p.x, v.p.y, elevation});
    const bool has_next = i + 1 < n || (closed && n > 0);
    if (!has_next || v.bulge == 0.0) continue;
    const auto& next = vertices[(i + 1) % n];
    for (const auto& p : flatten_arc(v, next.p, 0.05)) out.push_back({p.x, p.y, elevation});
  }
  return out;
}

void transform_ocs_vertices(std::vector<geom::BulgeVertex>& vertices, const geom::Mat4& m, double elevation) {
  for (auto& v : vertices) {
    const geom::Vec3 w = poly_apply_divide(m, {v.p.x, v.p.y, elevation});
    v.p = {w.x, w.y};
  }
}

ProjectedPolyline project_ocs_polyline(geom::Vec3 extrusion, double elevation,
                                       std::span<const geom::BulgeVertex> vertices, bool closed) {
  const geom::Mat4 m = geom::ocs_axes(extrusion);
  ProjectedPolyline out;
  out.elevation = elevation;
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& v = vertices[i];
    const bool has_next = i + 1 < n || (closed && n > 0);
    if (has_next && v.bulge != 0.0 && out.vertices.size() < kProjectedVertexLimit) {
      const auto points = flatten_arc(v, vertices[(i + 1) % n].p, 0.001);
      const std::size_t f = std::max<std::size_t>(points.size() > 0 ? points.size() - 1 : 0, 1);
      const double sw = v.start_width;
      const double ew = v.end_width;
      for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const double t0 = static_cast<double>(k) / static_cast<double>(f);
        const double t1 = static_cast<double>(k + 1) / static_cast<double>(f);
        out.vertices.push_back(geom::BulgeVertex{points[k], 0.0, sw + (ew - sw) * t0, sw + (ew - sw) * t1});
      }
      if (points.empty()) out.vertices.push_back(geom::BulgeVertex{v.p, 0.0, sw, ew});
      continue;
    }
    out.vertices.push_back(geom::BulgeVertex{v.p, 0.0, v.start_width, v.end_width});
  }
  if (!out.vertices.empty()) {
    double sum = 0.0;
    for (const auto& v : out.vertices) sum += poly_apply_divide(m, {v.p.x, v.p.y, elevation}).z;
    out.elevation = sum / static_cast<double>(out.vertices.size());
  }
  transform_ocs_vertices(out.vertices, m, elevation);
  return out;
}

void fix_up_ocs_polyline(std::vector<geom::BulgeVertex>& vertices, double& elevation, bool closed,
                         doc::EntityCommon& common) {
  const geom::Vec3 e = common.extrusion;
  if (extrusion_tested(e) && needs_projection(e, polyline_ocs_points(vertices, elevation, closed))) {
    ProjectedPolyline projected = project_ocs_polyline(e, elevation, vertices, closed);
    vertices = std::move(projected.vertices);
    elevation = projected.elevation;
    if (e.z < 0.0) common.thickness = -common.thickness;
    common.extrusion = {0.0, 0.0, 1.0};
    return;
  }
  if (e.z < 0.0) {
    for (auto& v : vertices) {
      v.p.x = -v.p.x;
      v.bulge = -v.bulge;
    }
  }
}

std::optional<doc::EntityKind> read_dxf_lwpolyline(Groups tags, doc::EntityCommon& common) {
  doc::LwPolyline pl;
  std::optional<geom::BulgeVertex> pending;
  for (const auto& t : tags) {
    switch (t.code) {
      case 10:
        if (pending) pl.vertices.push_back(*pending);
        pending = geom::BulgeVertex{{value_real(t.value), 0.0}, 0.0, 0.0, 0.0};
        break;
      case 20: if (pending) pending->p.y = value_real(t.value); break;
      case 40: if (pending) pending->start_width = value_real(t.value); break;
      case 41: if (pending) pending->end_width = value_real(t.value); break;
      case 42: if (pending) pending->bulge = value_real(t.value); break;
      default: break;
    }
  }
  if (pending) pl.vertices.push_back(*pending);
  const std::int64_t flags = group_int_or(tags, 70, 0);
  pl.closed = (flags & 1) != 0;
  pl.plinegen = (flags & 128) != 0;
  pl.elevation = poly_real0(tags, 38);
  pl.const_width = poly_real0(tags, 43);
  fix_up_ocs_polyline(pl.vertices, pl.elevation, pl.closed, common);
  return resolve_region_polyline(tags, std::move(pl));
}

std::optional<PolylineSequence> read_polyline_sequence(std::span<const dxf::DxfRecord> records, std::size_t& cursor,
                                                       Groups tags) {
  const std::int64_t flags = group_int_or(tags, 70, 0);
  std::vector<VertexRecord> vertices;
  std::vector<std::array<std::int64_t, 4>> faces;
  while (cursor < records.size()) {
    const dxf::DxfRecord& r = records[cursor];
    if (r.kind == "SEQEND") {
      ++cursor;
      break;
    }
    if (r.kind != "VERTEX") break;
    const Groups v = r.tags;
    const std::int64_t vflags = group_int_or(v, 70, 0);
    if ((vflags & 192) == 128) {
      faces.push_back({group_int_or(v, 71, 0), group_int_or(v, 72, 0), group_int_or(v, 73, 0), group_int_or(v, 74, 0)});
    } else if ((vflags & 16) == 0) {
      vertices.push_back(VertexRecord{poly_real0(v, 10), poly_real0(v, 20), poly_real0(v, 30), poly_real0(v, 42), poly_real0(v, 40), poly_real0(v, 41)});
    }
    ++cursor;
  }

  PolylineSequence out{doc::make_kind(doc::LwPolyline{}), read_entity_common(tags, "POLYLINE"), {}};
  if (flags & 64) {
    doc::PolyfaceMesh mesh;
    mesh.vertices.reserve(vertices.size());
    for (const auto& v : vertices) mesh.vertices.push_back({v.x, v.y, v.z});
    for (const auto& f : faces) {
      const doc::PolyfaceFace face{narrow_index(f[0]), narrow_index(f[1]), narrow_index(f[2]), narrow_index(f[3])};
      if (polyface_face_kept(mesh.vertices.size(), face)) mesh.faces.push_back(face);
    }
    if (mesh.faces.empty()) return std::nullopt;
    out.kind = doc::make_kind(std::move(mesh));
    return out;
  }
  if (flags & 16) {
    const std::size_t v = vertices.size();
    const auto size = mesh_size(tags, v);
    if (!size) return std::nullopt;
    const auto [m, n] = *size;
    const bool closed_m = (flags & 1) != 0;
    const bool closed_n = (flags & 32) != 0;
    const std::int64_t rows = closed_m ? m : m - 1;
    const std::int64_t cols = closed_n ? n : n - 1;
    const auto corner = [&](std::int64_t i, std::int64_t j) { return (i % m) * n + (j % n); };
    std::vector<doc::EntityKind> quads;
    for (std::int64_t i = 0; i < rows; ++i) {
      for (std::int64_t j = 0; j < cols; ++j) {
        const std::int64_t idx[4] = {corner(i, j), corner(i, j + 1), corner(i + 1, j + 1), corner(i + 1, j)};
        if (std::any_of(std::begin(idx), std::end(idx), [&](std::int64_t k) { return static_cast<std::uint64_t>(k) >= v; }))
          continue;
        doc::Face3d face;
        for (std::size_t c = 0; c < 4; ++c) {
          const auto& p = vertices[static_cast<std::size_t>(idx[c])];
          face.corners[c] = {p.x, p.y, p.z};
        }
        quads.push_back(doc::make_kind(std::move(face)));
      }
    }
    if (quads.empty()) return std::nullopt;
    out.kind = std::move(quads.front());
    out.further.assign(std::make_move_iterator(quads.begin() + 1), std::make_move_iterator(quads.end()));
    return out;
  }
  if (flags & 8) {
    doc::Polyline3d pl;
    pl.points.reserve(vertices.size());
    for (const auto& v : vertices) pl.points.push_back({v.x, v.y, v.z});
    pl.closed = (flags & 1) != 0;
    out.kind = doc::make_kind(std::move(pl));
    return out;
  }
  doc::LwPolyline pl;
  pl.vertices.reserve(vertices.size());
  for (const auto& v : vertices) pl.vertices.push_back(geom::BulgeVertex{{v.x, v.y}, v.bulge, v.start_width, v.end_width});
  pl.elevation = poly_real0(tags, 30);
  pl.closed = (flags & 1) != 0;
  pl.plinegen = (flags & 128) != 0;
  fix_up_ocs_polyline(pl.vertices, pl.elevation, pl.closed, out.common);
  const double width = std::min(poly_real0(tags, 40), poly_real0(tags, 41));
  pl.const_width = width > 0.0 ? width : 0.0;
  out.kind = doc::make_kind(std::move(pl));
  return out;
}

}  // namespace ovik::io
