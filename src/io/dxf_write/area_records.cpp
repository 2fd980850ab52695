#include "io/dxf_write/area_records.hpp"

#include <algorithm>
#include <cmath>

#include "colour/color.hpp"
#include "doc/hatch_patterns.hpp"
#include "io/dxf_write/entity.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kRegionInlineVertexLimit = 300;

DxfTag area_text(std::int32_t code, std::string_view s) { return DxfTag(code, DxfValue::from_text(s)); }
DxfTag area_int(std::int32_t code, std::int64_t v) { return DxfTag(code, DxfValue::from_integer(v)); }
DxfTag area_real(std::int32_t code, double v) { return DxfTag(code, DxfValue::from_real(finite_or_zero(v))); }


// Groups 92 ... 330 of each loop. `keep_source` decides which source handles are written.
template <class Keep>
void write_area_loops(DxfTagWriter& w, const std::vector<doc::BoundaryLoop>& loops, Keep keep_source) {
  for (const auto& loop : loops) {
    std::int64_t flags = (loop.outer ? 1 : 0) + 2;
    if (loop.boundary_flags) flags += *loop.boundary_flags & (4 + 8 + 16);
    write_int_group(w, 92, flags);
    const bool bulged =
        std::any_of(loop.vertices.begin(), loop.vertices.end(), [](const geom::BulgeVertex& v) { return v.bulge != 0.0; });
    write_int_group(w, 72, bulged ? 1 : 0);
    write_int_group(w, 73, 1);
    write_int_group(w, 93, static_cast<std::int64_t>(loop.vertices.size()));
    for (const auto& v : loop.vertices) {
      write_real_group(w, 10, v.p.x);
      write_real_group(w, 20, v.p.y);
      if (bulged) write_real_group(w, 42, v.bulge);
    }
    std::vector<doc::Handle> sources;
    for (doc::Handle s : loop.sources)
      if (keep_source(s)) sources.push_back(s);
    write_int_group(w, 97, static_cast<std::int64_t>(sources.size()));
    for (doc::Handle s : sources) write_handle_group(w, 330, s.value);
  }
}

// Pattern definition lines placed by the hatch's angle, scale and origin.
void write_pattern_lines(DxfTagWriter& w, const std::vector<doc::PatternLine>& lines, double theta, double s,
                         geom::Vec2 origin) {
  const double ct = std::cos(theta), st = std::sin(theta);
  for (const auto& l : lines) {
    const double t = l.angle * 0.017453292519943295 + theta;
    const double c = std::cos(t), sn = std::sin(t);
    write_real_group(w, 53, degrees(t));
    write_real_group(w, 43, origin.x + s * (l.origin.x * ct - l.origin.y * st));
    write_real_group(w, 44, origin.y + s * (l.origin.x * st + l.origin.y * ct));
    write_real_group(w, 45, s * (l.delta.x * c - l.delta.y * sn));
    write_real_group(w, 46, s * (l.delta.x * sn + l.delta.y * c));
    write_int_group(w, 79, static_cast<std::int64_t>(l.dashes.size()));
    for (double dash : l.dashes) write_real_group(w, 49, s * dash);
  }
}

void write_gradient_colour(DxfTagWriter& w, double position, const doc::Color& c) {
  write_real_group(w, 463, position);
  write_int_group(w, 63, color_to_aci(c));
  if (const auto* t = std::get_if<colour::True>(&c))
    write_int_group(w, 421, std::int64_t(t->rgb.r) * 65536 + std::int64_t(t->rgb.g) * 256 + t->rgb.b);
}

}  // namespace

void write_hatch_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Hatch& h,
                        std::string_view owner, bool paper_space) {
  write_text_group(w, 0, "HATCH");
  write_entity_head(w, e, owner, paper_space, "AcDbHatch", nullptr);
  write_point_groups(w, 10, {0.0, 0.0, e.common.extrusion.z < 0.0 ? -h.elevation : h.elevation});
  write_point_groups(w, 210, {0.0, 0.0, 1.0});
  write_text_group(w, 2, h.pattern);
  write_int_group(w, 70, h.solid ? 1 : 0);
  write_int_group(w, 71, h.associative ? 1 : 0);
  write_int_group(w, 91, static_cast<std::int64_t>(h.loops.size()));
  const std::string own = handle_text(e.handle.value);
  write_area_loops(w, h.loops, [&](doc::Handle s) {
    if (!h.associative) return false;
    const auto it = w.reactors.find(s.value);
    return it != w.reactors.end() && std::find(it->second.begin(), it->second.end(), own) != it->second.end();
  });
  write_int_group(w, 75, h.style);
  write_int_group(w, 76, 1);
  if (!h.solid) {
    write_real_group(w, 52, degrees(h.angle));
    write_real_group(w, 41, h.scale);
    write_int_group(w, 77, 0);
    std::vector<doc::PatternLine> builtin;
    if (h.patternLines.empty())
      if (auto pattern = doc::builtin_hatch_pattern_for_units(d, h.pattern)) builtin = std::move(pattern->lines);
    const auto& lines = h.patternLines.empty() ? builtin : h.patternLines;
    write_int_group(w, 78, static_cast<std::int64_t>(lines.size()));
    write_pattern_lines(w, lines, finite_or_zero(h.angle), finite_or_zero(h.scale), h.origin);
  }
  write_int_group(w, 98, 0);
  if (h.gradient) {
    const auto& g = *h.gradient;
    write_int_group(w, 450, 1);
    write_int_group(w, 451, 0);
    write_real_group(w, 460, g.angle);
    write_real_group(w, 461, g.centered ? 0.0 : 1.0);
    write_int_group(w, 452, 0);
    write_real_group(w, 462, 0.0);
    write_int_group(w, 453, 2);
    write_gradient_colour(w, 0.0, g.color1);
    write_gradient_colour(w, 1.0, g.color2);
    write_text_group(w, 470, g.name);
    write_text_group(w, 1001, "OVIK");
    write_text_group(w, 1000, "GRADIENT");
    write_text_group(w, 1000, cut_to_255_bytes(g.name));
    write_real_group(w, 1040, g.angle);
    write_int_group(w, 1070, g.centered ? 1 : 0);
    write_text_group(w, 1000, colour::color_name(g.color1));
    write_text_group(w, 1000, colour::color_name(g.color2));
  }
  if (h.origin.x != 0.0 || h.origin.y != 0.0 || h.background) {
    if (!h.gradient) write_text_group(w, 1001, "OVIK");
    write_text_group(w, 1000, "HATCH");
    write_point_groups(w, 1011, {h.origin.x, h.origin.y, 0.0});
    write_text_group(w, 1000, h.background ? colour::color_name(*h.background) : std::string());
  }
}

void write_mpolygon_record(DxfTagWriter& w, const doc::Entity& e, const doc::MPolygon& m, std::string_view owner,
                           bool paper_space) {
  write_text_group(w, 0, "MPOLYGON");
  write_entity_head(w, e, owner, paper_space, "AcDbMPolygon", nullptr);
  write_point_groups(w, 10, {m.origin.x, m.origin.y, m.elevation});
  write_point_groups(w, 210, {0.0, 0.0, 1.0});
  write_text_group(w, 2, m.pattern);
  write_int_group(w, 70, m.solid ? 1 : 0);
  write_int_group(w, 71, m.fill ? 1 : 0);
  write_real_group(w, 41, m.scale);
  write_real_group(w, 52, degrees(m.angle));
  write_int_group(w, 91, static_cast<std::int64_t>(m.loops.size()));
  write_area_loops(w, m.loops, [](doc::Handle) { return true; });
  if (!m.solid) {
    write_int_group(w, 78, static_cast<std::int64_t>(m.patternLines.size()));
    write_pattern_lines(w, m.patternLines, finite_or_zero(m.angle), finite_or_zero(m.scale), m.origin);
  }
  write_int_group(w, 98, 0);
  write_text_group(w, 1001, "OVIK");
  write_text_group(w, 1000, "MPOLYGON");
  write_int_group(w, 1070, m.fill ? 1 : 0);
  write_point_groups(w, 1011, {m.origin.x, m.origin.y, 0.0});
  write_text_group(w, 1000, "LOOPS");
  write_int_group(w, 1070, static_cast<std::int64_t>(m.loops.size()));
  for (const auto& loop : m.loops) {
    std::int64_t flags = (loop.outer ? 1 : 0) + 2;
    if (loop.boundary_flags) flags += *loop.boundary_flags & (4 + 8 + 16);
    write_int_group(w, 1070, flags);
  }
}

std::vector<DxfTag> write_region_loop_polyline(const std::vector<geom::BulgeVertex>& vertices) {
  std::vector<DxfTag> out;
  out.reserve(2 + vertices.size() * 3);
  out.push_back(area_int(90, static_cast<std::int64_t>(vertices.size())));
  out.push_back(area_int(70, 1));
  for (const auto& v : vertices) {
    out.push_back(area_real(10, v.p.x));
    out.push_back(area_real(20, v.p.y));
    if (std::isfinite(v.bulge) && v.bulge != 0.0) out.push_back(area_real(42, v.bulge));
  }
  return out;
}

std::vector<std::vector<DxfTag>> write_region_as_polylines(const doc::Region& r) {
  std::vector<std::vector<DxfTag>> out;
  if (r.loops.empty()) return out;
  std::size_t later = 0;
  for (std::size_t i = 1; i < r.loops.size(); ++i) later += r.loops[i].vertices.size();
  const bool inline_loops = later <= kRegionInlineVertexLimit;
  std::vector<DxfTag> first = write_region_loop_polyline(r.loops[0].vertices);
  first.push_back(area_text(1001, "OVIK"));
  first.push_back(area_text(1000, "REGION"));
  first.push_back(area_text(1002, "{"));
  first.push_back(area_int(1070, r.loops[0].outer ? 1 : 0));
  if (r.loops.size() > 1 && inline_loops) {
    for (std::size_t i = 1; i < r.loops.size(); ++i) {
      const auto& loop = r.loops[i];
      first.push_back(area_text(1000, "LOOP"));
      first.push_back(area_int(1070, loop.outer ? 1 : 0));
      first.push_back(area_int(1071, static_cast<std::int64_t>(loop.vertices.size())));
      for (const auto& v : loop.vertices) {
        first.push_back(area_real(1010, v.p.x));
        first.push_back(area_real(1020, v.p.y));
        first.push_back(area_real(1030, 0.0));
        first.push_back(area_real(1040, v.bulge));
      }
    }
  }
  first.push_back(area_text(1002, "}"));
  out.push_back(std::move(first));
  for (std::size_t i = 1; i < r.loops.size(); ++i) {
    std::vector<DxfTag> body = write_region_loop_polyline(r.loops[i].vertices);
    if (inline_loops) {
      body.push_back(area_text(1001, "OVIK"));
      body.push_back(area_text(1000, "REGIONPART"));
    }
    out.push_back(std::move(body));
  }
  return out;
}

void write_region_records(DxfTagWriter& w, const doc::Entity& e, const doc::Region& r, std::string_view owner,
                          bool paper_space) {
  auto bodies = write_region_as_polylines(r);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    write_text_group(w, 0, "LWPOLYLINE");
    if (i == 0) {
      write_entity_head(w, e, owner, paper_space, "AcDbPolyline", nullptr);
    } else {
      doc::Entity part;
      part.common = e.common;
      part.handle = doc::Handle{allocate_handle(w)};
      write_entity_head(w, part, owner, paper_space, "AcDbPolyline", nullptr);
    }
    for (auto& t : bodies[i]) w.tags.push_back(std::move(t));
  }
}

}  // namespace ovik::io
