#include "io/dxf_write/dim_assoc_records.hpp"

#include <algorithm>
#include <cmath>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/placement.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {
namespace {

std::shared_ptr<const doc::Entity> space_object(const doc::Drawing& d, doc::Handle h) { return doc::find_entity(d, h); }

const geom::Vec3* definition_point(const doc::Dimension& dim, std::string_view name) {
  if (name == "p13") return &dim.p13;
  if (name == "p14") return &dim.p14;
  if (name == "p15") return &dim.p15;
  if (name == "p16") return &dim.p16;
  return nullptr;
}

std::vector<std::string_view> point_list(const doc::DimKind& kind) {
  if (std::holds_alternative<doc::DimAngular>(kind)) return {"p13", "p14", "p15", "p16"};
  if (std::holds_alternative<doc::DimAngular3P>(kind)) return {"p13", "p14", "p15"};
  if (std::holds_alternative<doc::DimOrdinate>(kind)) return {"p13"};
  return {"p13", "p14"};
}

bool is_polyline_like(const doc::EntityKind& k) {
  return doc::kind_if<doc::LwPolyline>(k) || doc::kind_if<doc::Polyline3d>(k) || doc::kind_if<doc::MLine>(k);
}

std::optional<OsnapPointRefEntry> polyline_reference(const doc::LwPolyline& pl, const doc::AssocSnap& snap) {
  const std::uint64_t n = pl.vertices.size();
  std::uint64_t v = 0;
  if (std::holds_alternative<doc::SnapStart>(snap)) v = 0;
  else if (std::holds_alternative<doc::SnapEnd>(snap)) {
    if (n == 0) return std::nullopt;
    v = n - 1;
  } else if (const auto* vx = std::get_if<doc::SnapVertex>(&snap)) v = vx->index;
  else return std::nullopt;
  if (v >= n || n < 2) return std::nullopt;
  const std::uint64_t segments = pl.closed ? n : n - 1;
  struct Candidate {
    std::uint64_t s;
    std::int64_t type;
    double parameter;
  };
  std::optional<Candidate> first, second;
  if (v > 0) {
    first = Candidate{v, 1, 1.0};
    if (v < segments) second = Candidate{v + 1, 13, 0.0};
  } else {
    first = Candidate{1, 13, 0.0};
    if (pl.closed) second = Candidate{n, 1, 1.0};
  }
  const auto usable = [&](const Candidate& c) {
    return c.s <= segments && c.s - 1 < n && pl.vertices[c.s - 1].bulge == 0.0;
  };
  const Candidate* chosen = usable(*first) ? &*first : (second && usable(*second) ? &*second : nullptr);
  if (!chosen) return std::nullopt;
  OsnapPointRefEntry r;
  r.osnap_type = chosen->type;
  r.gs_marker = static_cast<std::int64_t>(chosen->s);
  r.parameter = chosen->parameter;
  return r;
}

}  // namespace

DimAssocPlan dim_assoc_point_refs(const doc::Drawing& d, const doc::Dimension& dim) {
  DimAssocPlan plan;
  if (std::holds_alternative<doc::DimDiameter>(dim.kind) || std::holds_alternative<doc::DimRadius>(dim.kind)) {
    for (const auto& link : dim.assoc) {
      const auto object = space_object(d, link.handle);
      if (!object) continue;
      const geom::Vec3* c = nullptr;
      if (const auto* ci = doc::kind_if<doc::Circle>(object->kind)) c = &ci->center;
      else if (const auto* a = doc::kind_if<doc::Arc>(object->kind)) c = &a->center;
      if (!c || !std::isfinite(c->x) || !std::isfinite(c->y)) continue;
      OsnapPointRefEntry r;
      r.osnap_type = 3;
      r.object = link.handle.value;
      r.point = geom::Vec3{c->x, c->y, 0.0};
      plan.assoc_mask = 2;
      plan.point_refs.push_back(r);
      return plan;
    }
    return plan;
  }
  const auto names = point_list(dim.kind);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto link = std::find_if(dim.assoc.begin(), dim.assoc.end(), [&](const doc::DimAssoc& a) { return a.point == names[i]; });
    if (link == dim.assoc.end()) continue;
    const auto object = space_object(d, link->handle);
    if (!object) continue;
    std::optional<OsnapPointRefEntry> ref;
    if (const auto* pl = doc::kind_if<doc::LwPolyline>(object->kind)) {
      ref = polyline_reference(*pl, link->snap);
    } else if (!is_polyline_like(object->kind)) {
      const bool is_point = doc::kind_if<doc::Point>(object->kind) != nullptr;
      OsnapPointRefEntry r;
      bool made = true;
      std::visit(
          [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, doc::SnapStart>) r.osnap_type = is_point ? 1 : 13;
            else if constexpr (std::is_same_v<S, doc::SnapEnd>) {
              r.osnap_type = 1;
              r.parameter = 1.0;
            } else if constexpr (std::is_same_v<S, doc::SnapMid>) r.osnap_type = 2;
            else if constexpr (std::is_same_v<S, doc::SnapCenter>) r.osnap_type = is_point ? 4 : 3;
            else if constexpr (std::is_same_v<S, doc::SnapOnCircle>) {
              r.osnap_type = 10;
              r.parameter = s.angle;
            } else if constexpr (std::is_same_v<S, doc::SnapIntersection>) {
              r.osnap_type = 6;
              const auto other = space_object(d, s.other);
              if (!other || is_polyline_like(other->kind)) made = false;
              else r.intersection = s.other.value;
            } else {
              r.osnap_type = 1;
            }
          },
          link->snap);
      if (made) ref = r;
    }
    if (!ref) continue;
    ref->object = link->handle.value;
    ref->point = *definition_point(dim, names[i]);
    plan.point_refs.push_back(*ref);
    plan.assoc_mask |= std::uint64_t(1) << i;
  }
  return plan;
}

void plan_dim_assoc(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx) {
  for (const auto* s : space_stores(d)) {
    for (const auto& e : *s) {
      const auto* dim = doc::kind_if<doc::Dimension>(e.kind);
      if (!dim || dim->assoc.empty()) continue;
      DimAssocPlan plan = dim_assoc_point_refs(d, *dim);
      if (plan.point_refs.empty()) continue;
      DimAssocEntry entry;
      entry.dictionary_handle = allocate_handle_text(w);
      entry.record_handle = allocate_handle_text(w);
      entry.point_refs = std::move(plan.point_refs);
      entry.flags = static_cast<std::int64_t>(plan.assoc_mask);
      ctx.dim_assoc.insert_or_assign(e.handle.value, std::move(entry));
    }
  }
}

std::vector<DxfTag> write_dim_assoc_records(const DxfWriteContext& ctx) {
  std::vector<std::pair<std::uint64_t, const DimAssocEntry*>> entries;
  for (const auto& [h, entry] : ctx.dim_assoc) entries.emplace_back(h, &entry);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  DxfTagWriter w;
  for (const auto& [h, entry] : entries) {
    const std::string dim = handle_text(h);
    write_text_group(w, 0, "DICTIONARY");
    write_text_group(w, 5, entry->dictionary_handle);
    write_text_group(w, 102, "{ACAD_REACTORS");
    write_text_group(w, 330, dim);
    write_text_group(w, 102, "}");
    write_text_group(w, 330, dim);
    write_text_group(w, 100, "AcDbDictionary");
    write_int_group(w, 280, 1);
    write_int_group(w, 281, 1);
    write_text_group(w, 3, "ACAD_DIMASSOC");
    write_text_group(w, 360, entry->record_handle);
    write_text_group(w, 0, "DIMASSOC");
    write_text_group(w, 5, entry->record_handle);
    write_text_group(w, 102, "{ACAD_REACTORS");
    write_text_group(w, 330, entry->dictionary_handle);
    write_text_group(w, 102, "}");
    write_text_group(w, 330, entry->dictionary_handle);
    write_text_group(w, 100, "AcDbDimAssoc");
    write_text_group(w, 330, dim);
    write_int_group(w, 90, entry->flags);
    write_int_group(w, 70, 0);
    write_int_group(w, 71, 0);
    for (const auto& r : entry->point_refs) {
      write_text_group(w, 1, "AcDbOsnapPointRef");
      write_int_group(w, 72, r.osnap_type);
      write_text_group(w, 331, handle_text(r.object));
      write_int_group(w, 73, r.gs_marker > 0 ? 2 : 0);
      write_int_group(w, 91, r.gs_marker);
      write_text_group(w, 301, "");
      write_real_group(w, 40, r.parameter);
      write_point_groups(w, 10, r.point);
      if (r.intersection) {
        write_text_group(w, 332, handle_text(*r.intersection));
        write_int_group(w, 74, 0);
        write_int_group(w, 92, 0);
        write_text_group(w, 302, "");
      }
      write_int_group(w, 75, 0);
    }
  }
  return std::move(w.tags);
}

}  // namespace ovik::io
