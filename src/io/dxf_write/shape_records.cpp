#include "io/dxf_write/shape_records.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/strings.hpp"
#include "doc/entity/helix.hpp"
#include "doc/entity/mline.hpp"
#include "doc/entity/queries.hpp"
#include "io/dxf_write/entity.hpp"

namespace ovik::io {
namespace {

// The head of a VERTEX or SEQEND record of a sequence: a fresh handle, the owner and the layer.
void begin_sequence_member(DxfTagWriter& w, std::string_view type, const doc::Entity& owner_entity) {
  const std::uint64_t h = allocate_handle(w);
  write_text_group(w, 0, type);
  write_handle_group(w, 5, h);
  write_handle_group(w, 330, owner_entity.handle.value);
  write_text_group(w, 100, "AcDbEntity");
  write_text_group(w, 8, owner_entity.common.layer);
}

void write_seqend(DxfTagWriter& w, const doc::Entity& e) { begin_sequence_member(w, "SEQEND", e); }

double distance2(geom::Vec2 a, geom::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::size_t face_vertex_index(std::int32_t number) noexcept {
  return static_cast<std::size_t>(std::llabs(static_cast<std::int64_t>(number)) - 1);
}

// A kept polyface face as a 3D face: the corners it names, the fourth repeating the third for a
// triangle; a face of one or two vertices repeats its last corner (a point or an edge).
doc::Face3d polyface_face_as_face3d(const std::vector<geom::Vec3>& vertices, const doc::PolyfaceFace& f) {
  if (auto r = doc::polyface_face(vertices, f)) return doc::Face3d{r->corners, r->hidden_edges};
  doc::Face3d out;
  std::size_t filled = 0;
  for (std::int32_t number : f) {
    if (number == 0) continue;
    out.corners[filled] = vertices[face_vertex_index(number)];
    if (number < 0) out.hidden_edges |= static_cast<std::uint8_t>(1u << filled);
    ++filled;
  }
  for (std::size_t i = filled; i < 4 && filled > 0; ++i) out.corners[i] = out.corners[filled - 1];
  return out;
}

}  // namespace

RecordEstimate entity_record_estimate(const doc::Entity& e) noexcept {
  constexpr std::size_t kHead = 16;
  constexpr std::size_t kSequenceMember = 14;
  const doc::EntityKind& k = e.kind;
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(k)) return {kHead + 4 * pl->vertices.size(), 0};
  if (const auto* pl = doc::kind_if<doc::Polyline3d>(k))
    return {kHead + kSequenceMember * (pl->points.size() + 1), pl->points.size() + 1};
  if (const auto* m = doc::kind_if<doc::PolyfaceMesh>(k)) {
    const std::size_t records = m->vertices.size() + m->faces.size() + 1;
    return {kHead + kSequenceMember * records, records};
  }
  if (const auto* s = doc::kind_if<doc::Spline>(k))
    return {kHead + s->knots.size() + 4 * s->control.size() + 3 * s->fit.size(), 0};
  if (const auto* ml = doc::kind_if<doc::MLine>(k))
    return {kHead + ml->vertices.size() * (12 + ml->def.elements.size() * 6), 0};
  if (const auto* w = doc::kind_if<doc::Wipeout>(k)) return {kHead + 20 + 2 * w->boundary.size(), 0};
  return {};
}

bool polyface_face_kept(std::size_t vertex_count, const doc::PolyfaceFace& face) noexcept {
  if (face[0] == 0) return false;
  for (std::int32_t number : face)
    if (number != 0 && face_vertex_index(number) >= vertex_count) return false;
  return true;
}

void write_lwpolyline_record(DxfTagWriter& w, const doc::Entity& e, const doc::LwPolyline& pl, std::string_view owner,
                             bool ps) {
  begin_entity_record(w, "LWPOLYLINE", e, owner, ps, "AcDbPolyline");
  write_int_group(w, 90, static_cast<std::int64_t>(pl.vertices.size()));
  write_int_group(w, 70, (pl.closed ? 1 : 0) + (pl.plinegen ? 128 : 0));
  if (pl.const_width > 0.0) write_real_group(w, 43, pl.const_width);
  if (pl.elevation != 0.0) write_real_group(w, 38, e.common.extrusion.z < 0.0 ? -pl.elevation : pl.elevation);
  write_signed_thickness(w, e.common);
  for (const auto& v : pl.vertices) {
    write_point2_groups(w, 10, v.p.x, v.p.y);
    if (v.start_width != 0.0 || v.end_width != 0.0) {
      write_real_group(w, 40, v.start_width);
      write_real_group(w, 41, v.end_width);
    }
    if (v.bulge != 0.0) write_real_group(w, 42, v.bulge);
  }
}

void write_polyline3d_record(DxfTagWriter& w, const doc::Entity& e, const doc::Polyline3d& pl, std::string_view owner,
                             bool ps) {
  begin_entity_record(w, "POLYLINE", e, owner, ps, "AcDb3dPolyline");
  write_int_group(w, 66, 1);
  write_point_groups(w, 10, {0.0, 0.0, 0.0});
  write_signed_thickness(w, e.common);
  write_int_group(w, 70, 8 + (pl.closed ? 1 : 0));
  for (const auto& p : pl.points) {
    begin_sequence_member(w, "VERTEX", e);
    write_text_group(w, 100, "AcDbVertex");
    write_text_group(w, 100, "AcDb3dPolylineVertex");
    write_point_groups(w, 10, p);
    write_int_group(w, 70, 32);
  }
  write_seqend(w, e);
}

void write_polyface_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::PolyfaceMesh& mesh,
                           std::string_view owner, bool ps, const DxfWriteContext& ctx) {
  std::vector<const doc::PolyfaceFace*> faces;
  for (const auto& f : mesh.faces)
    if (polyface_face_kept(mesh.vertices.size(), f)) faces.push_back(&f);
  if (mesh.vertices.size() > kPolyfaceRecordLimit || faces.size() > kPolyfaceRecordLimit) {
    // Too large for the sequence form, whose counts are 16-bit: each face as a 3D face.
    for (std::size_t i = 0; i < faces.size(); ++i) {
      doc::Entity face;
      face.common = e.common;
      face.handle = i == 0 ? e.handle : doc::Handle{allocate_handle(w)};
      face.kind = doc::make_kind(polyface_face_as_face3d(mesh.vertices, *faces[i]));
      write_dxf_entity(w, d, face, owner, ps, ctx);
    }
    return;
  }
  begin_entity_record(w, "POLYLINE", e, owner, ps, "AcDbPolyFaceMesh");
  write_int_group(w, 66, 1);
  write_point_groups(w, 10, {0.0, 0.0, 0.0});
  write_int_group(w, 70, 64);
  write_int_group(w, 71, static_cast<std::int64_t>(mesh.vertices.size()));
  write_int_group(w, 72, static_cast<std::int64_t>(faces.size()));
  for (const auto& p : mesh.vertices) {
    begin_sequence_member(w, "VERTEX", e);
    write_text_group(w, 100, "AcDbVertex");
    write_text_group(w, 100, "AcDbPolyFaceMeshVertex");
    write_point_groups(w, 10, p);
    write_int_group(w, 70, 192);
  }
  for (const auto* f : faces) {
    begin_sequence_member(w, "VERTEX", e);
    write_text_group(w, 100, "AcDbFaceRecord");
    write_point_groups(w, 10, {0.0, 0.0, 0.0});
    write_int_group(w, 70, 128);
    for (std::size_t i = 0; i < 4; ++i)
      if ((*f)[i] != 0) write_int_group(w, static_cast<std::int32_t>(71 + i), (*f)[i]);
  }
  write_seqend(w, e);
}

void write_solid_record(DxfTagWriter& w, const doc::Entity& e, std::string_view type,
                        const std::array<geom::Vec3, 4>& corners, std::string_view owner, bool ps) {
  begin_entity_record(w, type, e, owner, ps, "AcDbTrace");
  for (std::size_t i = 0; i < 4; ++i) write_point_groups(w, static_cast<std::int32_t>(10 + i), corners[i]);
  write_signed_thickness(w, e.common);
}

void write_face3d_record(DxfTagWriter& w, const doc::Entity& e, const doc::Face3d& f, std::string_view owner, bool ps) {
  begin_entity_record(w, "3DFACE", e, owner, ps, "AcDbFace");
  for (std::size_t i = 0; i < 4; ++i) write_point_groups(w, static_cast<std::int32_t>(10 + i), f.corners[i]);
  write_int_group(w, 70, f.hidden_edges);
}

void write_wipeout_record(DxfTagWriter& w, const doc::Entity& e, const doc::Wipeout& wo, std::string_view owner,
                          bool ps) {
  double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
  double max_x = -min_x, max_y = -min_x;
  bool any = false;
  for (const auto& p : wo.boundary) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    any = true;
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  const auto extent = [](double lo, double hi) {
    const double d = hi - lo;
    if (std::isinf(d)) return std::numeric_limits<double>::max();
    return d > 0.0 ? d : 1.0;
  };
  const double ox = any ? min_x : 0.0;
  const double oy = any ? min_y : 0.0;
  const double fw = any ? extent(min_x, max_x) : 1.0;
  const double fh = any ? extent(min_y, max_y) : 1.0;

  begin_entity_record(w, "WIPEOUT", e, owner, ps, "AcDbWipeout");
  write_int_group(w, 90, 0);
  write_point_groups(w, 10, {ox, oy, 0.0});
  write_point_groups(w, 11, {fw, 0.0, 0.0});
  write_point_groups(w, 12, {0.0, fh, 0.0});
  write_point2_groups(w, 13, 1.0, 1.0);
  write_int_group(w, 70, 7);
  write_int_group(w, 280, 1);
  write_int_group(w, 281, 50);
  write_int_group(w, 282, 50);
  write_int_group(w, 283, 0);
  write_int_group(w, 71, 2);
  std::vector<geom::Vec2> closed = wo.boundary;
  if (closed.size() >= 2 && (closed.back().x != closed.front().x || closed.back().y != closed.front().y))
    closed.push_back(closed.front());
  write_int_group(w, 91, static_cast<std::int64_t>(closed.size()));
  for (const auto& p : closed) write_point2_groups(w, 14, (p.x - ox) / fw - 0.5, 0.5 - (p.y - oy) / fh);
}

void write_spline_record(DxfTagWriter& w, const doc::Entity& e, const geom::Spline& s, std::string_view owner,
                         bool ps) {
  const std::size_t n = s.fit.size();
  const bool closing_fit =
      s.closed && n >= 3 && (n > 3 || distance2(s.fit.front(), s.fit.back()) > 1e-12);
  begin_entity_record(w, "SPLINE", e, owner, ps, "AcDbSpline");
  write_int_group(w, 70, 8 + (s.closed ? 1 : 0) + (geom::spline_is_periodic(s) ? 2 : 0) + (s.weights.empty() ? 0 : 4));
  write_int_group(w, 71, static_cast<std::int64_t>(s.degree));
  write_int_group(w, 72, static_cast<std::int64_t>(s.knots.size()));
  write_int_group(w, 73, static_cast<std::int64_t>(s.control.size()));
  write_int_group(w, 74, static_cast<std::int64_t>(n + (closing_fit ? 1 : 0)));
  write_real_group(w, 42, 1e-10);
  write_real_group(w, 43, 1e-10);
  if (n != 0) {
    write_real_group(w, 44, s.fit_opts.tolerance);
    std::optional<geom::Vec2> t0 = s.fit_opts.start_tangent;
    std::optional<geom::Vec2> t1 = s.fit_opts.end_tangent;
    if (s.closed) {
      const auto computed = [&](std::size_t index, double fallback) -> std::optional<geom::Vec2> {
        const double t = index < s.knots.size() ? s.knots[index] : fallback;
        const geom::Vec2 v = geom::spline_tangent_at(s, t);
        if (v.x == 0.0 && v.y == 0.0) return std::nullopt;
        return v;
      };
      if (!t0) t0 = computed(s.degree, 0.0);
      if (!t1) t1 = computed(s.control.size(), 1.0);
    }
    if (t0) write_point_groups(w, 12, {t0->x, t0->y, 0.0});
    if (t1) write_point_groups(w, 13, {t1->x, t1->y, 0.0});
  }
  for (double k : s.knots) write_real_group(w, 40, k);
  for (std::size_t i = 0; i < s.control.size(); ++i) {
    write_point_groups(w, 10, {s.control[i].x, s.control[i].y, 0.0});
    if (i < s.weights.size()) write_real_group(w, 41, s.weights[i]);
  }
  for (const auto& p : s.fit) write_point_groups(w, 11, {p.x, p.y, 0.0});
  if (closing_fit) write_point_groups(w, 11, {s.fit.front().x, s.fit.front().y, 0.0});
}

void write_helix_record(DxfTagWriter& w, const doc::Entity& e, const doc::Helix& h, std::string_view owner, bool ps) {
  const doc::HelixSpline approx = doc::helix_spline(h);
  const geom::Spline& s = approx.spline;
  begin_entity_record(w, "HELIX", e, owner, ps, "AcDbSpline");
  write_int_group(w, 70, 0);
  write_int_group(w, 71, static_cast<std::int64_t>(s.degree));
  write_int_group(w, 72, static_cast<std::int64_t>(s.knots.size()));
  write_int_group(w, 73, static_cast<std::int64_t>(s.control.size()));
  write_int_group(w, 74, 0);
  write_real_group(w, 42, 1e-10);
  write_real_group(w, 43, 1e-10);
  for (double k : s.knots) write_real_group(w, 40, k);
  const std::size_t points = std::min(s.control.size(), approx.elevations.size());
  for (std::size_t i = 0; i < points; ++i)
    write_point_groups(w, 10, {s.control[i].x, s.control[i].y, approx.elevations[i]});
  write_text_group(w, 100, "AcDbHelix");
  write_int_group(w, 90, 29);
  write_int_group(w, 91, 63);
  write_point_groups(w, 10, h.center);
  write_point_groups(w, 11, {h.center.x + h.baseRadius * std::cos(h.startAngle),
                             h.center.y + h.baseRadius * std::sin(h.startAngle), h.center.z});
  write_point_groups(w, 12, {0.0, 0.0, 1.0});
  write_real_group(w, 40, h.baseRadius);
  write_real_group(w, 41, h.turns);
  write_real_group(w, 42, h.turns > 0.0 ? h.height / h.turns : 0.0);
  write_int_group(w, 290, h.ccw ? 1 : 0);
  write_int_group(w, 280, static_cast<std::int64_t>(h.constrain));
}

std::string mline_style_handle(const DxfWriteContext& ctx, std::string_view style) {
  const std::string_view key = base::trim(style);
  for (const auto& entry : ctx.mline_styles.planned_styles)
    if (base::iequals_ascii(entry.style.name, key)) return entry.handle;
  for (const auto& entry : ctx.mline_styles.planned_styles)
    if (base::iequals_ascii(entry.style.name, "STANDARD")) return entry.handle;
  return "0";
}

void write_mline_record(DxfTagWriter& w, const doc::Entity& e, const doc::MLine& ml, std::string_view owner, bool ps,
                        const DxfWriteContext& ctx) {
  begin_entity_record(w, "MLINE", e, owner, ps, "AcDbMline");
  write_text_group(w, 2, base::utf8_prefix(ml.style, 32));
  write_text_group(w, 340, mline_style_handle(ctx, ml.style));
  write_real_group(w, 40, ml.scale);
  write_int_group(w, 70, ml.justification == doc::MLineJust::Top ? 0 : ml.justification == doc::MLineJust::Zero ? 1 : 2);
  const std::size_t nv = ml.vertices.size();
  write_int_group(w, 71, (nv > 0 ? 1 : 0) + (ml.closed ? 2 : 0) + (ml.noStartCaps ? 4 : 0) + (ml.noEndCaps ? 8 : 0));
  write_int_group(w, 72, static_cast<std::int64_t>(nv));
  write_int_group(w, 73, static_cast<std::int64_t>(ml.def.elements.size()));
  write_point_groups(w, 10, nv > 0 ? ml.vertices.front().p : geom::Vec3{});
  write_point_groups(w, 210, {0.0, 0.0, 1.0});

  const std::vector<geom::Vec2> dirs = doc::mline_segment_directions(ml);
  const std::vector<geom::Vec2> miters = doc::mline_miters(ml);
  const std::vector<double> offsets = doc::mline_element_offsets(ml);
  const std::size_t segments = dirs.size();
  const auto miter_at = [&](std::size_t j, geom::Vec2 missing) { return j < miters.size() ? miters[j] : missing; };
  for (std::size_t j = 0; j < nv; ++j) {
    const auto& v = ml.vertices[j];
    write_point_groups(w, 11, v.p);
    const std::size_t si = segments == 0 ? 0 : std::min(j, segments - 1);
    const geom::Vec2 d = si < segments ? dirs[si] : geom::Vec2{1.0, 0.0};
    write_point_groups(w, 12, {d.x, d.y, 0.0});
    const geom::Vec2 m = miter_at(j, {0.0, 1.0});
    const double len = std::hypot(m.x, m.y);
    write_point_groups(w, 13, len > 1e-9 ? geom::Vec3{m.x / len, m.y / len, 0.0} : geom::Vec3{});
    const bool has_segment = j < segments;
    const std::size_t next = j + 1 < nv ? j + 1 : 0;
    const geom::Vec2 next_miter = miter_at(next, {0.0, 0.0});
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      const double p = offsets[k];
      std::vector<double> params{p * len};
      if (!has_segment) {
        params.push_back(0.0);
      } else {
        const geom::Vec2 a{v.p.x + m.x * p, v.p.y + m.y * p};
        const auto& q = ml.vertices[next].p;
        const geom::Vec2 b{q.x + next_miter.x * p, q.y + next_miter.y * p};
        const double D = std::hypot(b.x - a.x, b.y - a.y);
        std::vector<std::pair<double, double>> gaps;
        for (const auto& c : v.cuts) {
          if (c.element != k || !std::isfinite(c.start) || !std::isfinite(c.end)) continue;
          const double s0 = std::max(std::min(c.start, c.end), 0.0);
          const double s1 = std::min(std::max(c.start, c.end), D);
          if (s0 < s1) gaps.emplace_back(s0, s1);
        }
        std::stable_sort(gaps.begin(), gaps.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::pair<double, double>> spans;
        double u = 0.0;
        for (const auto& g : gaps) {
          if (g.first > u + 1e-12) spans.emplace_back(u, g.first);
          u = std::max(u, g.second);
        }
        if (D > u + 1e-12) spans.emplace_back(u, D);
        if (spans.empty()) {
          params.push_back(D);
        } else {
          const double x = spans.front().first;
          params.push_back(x);
          for (std::size_t i = 0; i < spans.size(); ++i) {
            const bool last = i + 1 == spans.size();
            if (i > 0) params.push_back(spans[i].first - x);
            if (!(last && std::abs(spans[i].second - D) <= 1e-9)) params.push_back(spans[i].second - x);
          }
        }
      }
      write_int_group(w, 74, static_cast<std::int64_t>(params.size()));
      for (double r : params) write_real_group(w, 41, r);
      write_int_group(w, 75, 0);
    }
  }
}

}  // namespace ovik::io
