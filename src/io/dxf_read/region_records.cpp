// Regions travel in DXF as LWPOLYLINE records: the first loop is the polyline itself, the
// program's extended data ("REGION") holds its outer flag and the further loops, and polylines
// that only repeat a loop of a region written elsewhere are marked "REGIONPART".

#include <cmath>

#include "doc/kinds/hatch.hpp"
#include "io/dxf_read/polyline_readers.hpp"
#include "io/dxf_read/xdata.hpp"
#include "io/dxf_write/entity.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kRegionLoopLimit = 9999;
constexpr std::size_t kRegionVertexLimit = 999'999;

double region_number(const dxf::DxfValue& v) {
  const double d = value_real(v);
  return std::isfinite(d) ? d : 0.0;
}

bool region_vertex_finite(const geom::BulgeVertex& v) {
  return std::isfinite(v.p.x) && std::isfinite(v.p.y) && std::isfinite(v.bulge);
}

}  // namespace

std::optional<doc::EntityKind> resolve_region_polyline(Groups tags, doc::LwPolyline polyline) {
  const Groups x = program_xdata(tags);
  if (x.empty() || !entity_kind_has_writer(doc::KindIndex::Region)) return doc::make_kind(std::move(polyline));
  bool region = false;
  for (const auto& t : x) {
    if (t.code != 1000) continue;
    if (group_text_is(t, "REGIONPART")) return std::nullopt;
    region = region || group_text_is(t, "REGION");
  }
  if (!region) return doc::make_kind(std::move(polyline));

  const Groups body = xdata_named_group(x, "REGION");
  doc::Region r;
  doc::BoundaryLoop first;
  first.outer = true;
  if (const auto* f = first_group(body, 1070)) first.outer = value_int(f->value) != 0;
  for (const auto& v : polyline.vertices)
    if (region_vertex_finite(v)) first.vertices.push_back(v);
  r.loops.push_back(std::move(first));

  std::optional<doc::BoundaryLoop> open;
  bool flag_pending = false;
  std::size_t added = 0;
  for (const auto& t : body) {
    if (t.code == 1000 && group_text_is(t, "LOOP")) {
      if (open) {
        r.loops.push_back(std::move(*open));
        open.reset();
        if (r.loops.size() > kRegionLoopLimit) break;
      }
      open = doc::BoundaryLoop{};
      flag_pending = true;
    } else if (t.code == 1010) {
      if (open && added <= kRegionVertexLimit) {
        open->vertices.push_back(geom::BulgeVertex{{region_number(t.value), 0.0}, 0.0, 0.0, 0.0});
        ++added;
      }
    } else if (t.code == 1020) {
      if (open && !open->vertices.empty()) open->vertices.back().p.y = region_number(t.value);
    } else if (t.code == 1040) {
      if (open && !open->vertices.empty()) open->vertices.back().bulge = region_number(t.value);
    } else if (t.code == 1070) {
      if (flag_pending && open) open->outer = value_int(t.value) != 0;
      flag_pending = false;
    }
  }
  if (open) r.loops.push_back(std::move(*open));
  for (auto& loop : r.loops) std::erase_if(loop.vertices, [](const geom::BulgeVertex& v) { return !region_vertex_finite(v); });
  std::erase_if(r.loops, [](const doc::BoundaryLoop& l) { return l.vertices.size() < 2; });
  return doc::make_kind(std::move(r));
}

}  // namespace ovik::io
