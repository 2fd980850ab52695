#include "io/dxf_write/entity.hpp"

#include "io/dxf_write/kept_merge.hpp"

#include <cmath>
#include <optional>

#include "base/strings.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "io/dxf_write/dimension_records.hpp"
#include "io/dxf_write/area_records.hpp"
#include "io/dxf_write/insert_records.hpp"
#include "io/dxf_write/leader_records.hpp"
#include "io/dxf_write/mtext_records.hpp"
#include "io/dxf_write/shape_records.hpp"
#include "io/dxf_write/sheet_records.hpp"
#include "io/dxf_write/table_records.hpp"
#include "io/dxf_write/text_records.hpp"

namespace ovik::io {

namespace {

bool is_by_layer_name(std::string_view name) { return base::iequals_ascii(name, "ByLayer"); }

// An extrusion scaled to unit length; nothing for a zero vector or a vector with a component
// that is not finite.
std::optional<geom::Vec3> unit_extrusion_of(const geom::Vec3& v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return std::nullopt;
  const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (m == 0.0) return std::nullopt;
  geom::Vec3 u{v.x / m, v.y / m, v.z / m};
  const double len = std::hypot(std::hypot(u.x, u.y), u.z);
  return geom::Vec3{u.x / len, u.y / len, u.z / len};
}

// A LINE's extrusion, scaled to unit length; nothing for (0, 0, 1), a zero vector or a
// vector with a component that is not finite.
void write_line_extrusion(DxfTagWriter& w, const geom::Vec3& v) {
  const auto u = unit_extrusion_of(v);
  if (!u || (u->x == 0.0 && u->y == 0.0 && u->z == 1.0)) return;
  write_point_groups(w, 210, *u);
}

// Thickness, then the centre: in the circle's own coordinates when it is tilted.
void write_circle_plane(DxfTagWriter& w, const doc::EntityCommon& common, const geom::Vec3& center) {
  if (const auto n = tilted_extrusion(common.extrusion)) {
    if (common.thickness != 0.0) write_real_group(w, 39, common.thickness);
    write_point_groups(w, 10, world_point_to_ocs(*n, center));
  } else {
    write_signed_thickness(w, common);
    write_point_groups(w, 10, center);
  }
}


void write_line_record(DxfTagWriter& w, const doc::Entity& e, const doc::Line& l, std::string_view owner, bool ps) {
  begin_entity_record(w, "LINE", e, owner, ps, "AcDbLine");
  if (e.common.thickness != 0.0) write_real_group(w, 39, e.common.thickness);
  write_point_groups(w, 10, l.a);
  write_point_groups(w, 11, l.b);
  write_line_extrusion(w, e.common.extrusion);
}

void write_point_record(DxfTagWriter& w, const doc::Entity& e, const doc::Point& p, std::string_view owner, bool ps) {
  begin_entity_record(w, "POINT", e, owner, ps, "AcDbPoint");
  write_point_groups(w, 10, p.p);
  const auto tilted = tilted_extrusion(e.common.extrusion);
  if (tilted) {
    if (e.common.thickness != 0.0) write_real_group(w, 39, e.common.thickness);
  } else {
    write_signed_thickness(w, e.common);
  }
  if (p.angle != 0.0) write_real_group(w, 50, degrees(p.angle));
  if (tilted) write_point_groups(w, 210, *tilted);
}

void write_circle_record(DxfTagWriter& w, const doc::Entity& e, const doc::Circle& c, std::string_view owner, bool ps) {
  begin_entity_record(w, "CIRCLE", e, owner, ps, "AcDbCircle");
  write_circle_plane(w, e.common, c.center);
  write_real_group(w, 40, c.radius);
  if (const auto n = tilted_extrusion(e.common.extrusion)) write_point_groups(w, 210, *n);
}

void write_arc_record(DxfTagWriter& w, const doc::Entity& e, const doc::Arc& a, std::string_view owner, bool ps) {
  begin_entity_record(w, "ARC", e, owner, ps, "AcDbCircle");
  write_circle_plane(w, e.common, a.center);
  write_real_group(w, 40, a.radius);
  write_text_group(w, 100, "AcDbArc");
  const auto n = tilted_extrusion(e.common.extrusion);
  // A reader turns the angles of an arc whose extrusion points below the XY plane (start and
  // end swap about the Y axis); the tilted record is written so that it reads back as held.
  const bool below = n && n->z < 0.0;
  write_real_group(w, 50, degrees(below ? geom::kPi - a.end : a.start));
  write_real_group(w, 51, degrees(below ? geom::kPi - a.start : a.end));
  if (n) write_point_groups(w, 210, *n);
}

void write_ellipse_record(DxfTagWriter& w, const doc::Entity& e, const doc::Ellipse& el, std::string_view owner, bool ps) {
  begin_entity_record(w, "ELLIPSE", e, owner, ps, "AcDbEllipse");
  write_point_groups(w, 10, el.center);
  write_point_groups(w, 11, el.major);
  write_real_group(w, 40, el.ratio);
  write_real_group(w, 41, el.start);
  write_real_group(w, 42, el.end);
}

void write_ray_record(DxfTagWriter& w, const doc::Entity& e, std::string_view type, std::string_view subclass,
                    const geom::Vec3& base, const geom::Vec3& dir, std::string_view owner, bool ps) {
  begin_entity_record(w, type, e, owner, ps, subclass);
  write_point_groups(w, 10, base);
  write_point_groups(w, 11, dir);
}

}  // namespace

void begin_entity_record(DxfTagWriter& w, std::string_view type, const doc::Entity& e, std::string_view owner,
                         bool paper_space, std::string_view subclass) {
  write_text_group(w, 0, type);
  write_entity_head(w, e, owner, paper_space, subclass, nullptr);
}

void write_signed_thickness(DxfTagWriter& w, const doc::EntityCommon& c) {
  if (c.thickness == 0.0) return;
  const double t = c.extrusion.z < 0.0 ? -c.thickness : c.thickness;
  write_real_group(w, 39, t);
}

std::optional<geom::Vec3> tilted_extrusion(const geom::Vec3& v) {
  const auto u = unit_extrusion_of(v);
  if (!u || (u->x == 0.0 && u->y == 0.0)) return std::nullopt;
  return u;
}

geom::Vec3 world_point_to_ocs(const geom::Vec3& n, const geom::Vec3& p) {
  const geom::Mat4 m = geom::ocs_axes(n);
  const auto column = [&](int c) { return m[c] * p.x + m[4 + c] * p.y + m[8 + c] * p.z; };
  return {column(0), column(1), column(2)};
}

bool entity_kind_has_writer(doc::KindIndex kind) noexcept {
  switch (kind) {
    case doc::KindIndex::Line:
    case doc::KindIndex::Point:
    case doc::KindIndex::Circle:
    case doc::KindIndex::Arc:
    case doc::KindIndex::Ellipse:
    case doc::KindIndex::Ray:
    case doc::KindIndex::XLine:
    case doc::KindIndex::Text:
    case doc::KindIndex::MText:
    case doc::KindIndex::AttDef:
    case doc::KindIndex::Insert:
    case doc::KindIndex::LwPolyline:
    case doc::KindIndex::Polyline3d:
    case doc::KindIndex::PolyfaceMesh:
    case doc::KindIndex::Spline:
    case doc::KindIndex::Helix:
    case doc::KindIndex::Solid:
    case doc::KindIndex::Trace:
    case doc::KindIndex::Face3d:
    case doc::KindIndex::Wipeout:
    case doc::KindIndex::MLine:
    case doc::KindIndex::Dimension:
    case doc::KindIndex::Hatch:
    case doc::KindIndex::MPolygon:
    case doc::KindIndex::Region:
    case doc::KindIndex::Viewport:
    case doc::KindIndex::Image:
    case doc::KindIndex::PdfUnderlay:
    case doc::KindIndex::Leader:
    case doc::KindIndex::MLeader:
    case doc::KindIndex::Tolerance:
    case doc::KindIndex::Table:
      return true;
    default:
      return false;
  }
}

void write_dxf_entity(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner,
                      bool paper_space, const DxfWriteContext& ctx) {
  using doc::KindIndex;
  const doc::EntityKind& k = e.kind;
  switch (k.index()) {
    case KindIndex::Line: return write_line_record(w, e, *doc::kind_if<doc::Line>(k), owner, paper_space);
    case KindIndex::Point: return write_point_record(w, e, *doc::kind_if<doc::Point>(k), owner, paper_space);
    case KindIndex::Circle: return write_circle_record(w, e, *doc::kind_if<doc::Circle>(k), owner, paper_space);
    case KindIndex::Arc: return write_arc_record(w, e, *doc::kind_if<doc::Arc>(k), owner, paper_space);
    case KindIndex::Ellipse: return write_ellipse_record(w, e, *doc::kind_if<doc::Ellipse>(k), owner, paper_space);
    case KindIndex::Ray: {
      const auto& r = *doc::kind_if<doc::Ray>(k);
      return write_ray_record(w, e, "RAY", "AcDbRay", r.base, r.dir, owner, paper_space);
    }
    case KindIndex::XLine: {
      const auto& x = *doc::kind_if<doc::XLine>(k);
      return write_ray_record(w, e, "XLINE", "AcDbXline", x.base, x.dir, owner, paper_space);
    }
    case KindIndex::Text: return write_text_record(w, e, *doc::kind_if<doc::Text>(k), owner, paper_space);
    case KindIndex::MText: return write_mtext_record(w, e, *doc::kind_if<doc::MText>(k), owner, paper_space, ctx);
    case KindIndex::AttDef: return write_attdef_record(w, e, *doc::kind_if<doc::AttDef>(k), owner, paper_space, ctx);
    case KindIndex::Insert:
      return write_insert_record(w, d, e, *doc::kind_if<doc::Insert>(k), owner, paper_space, ctx);
    case KindIndex::LwPolyline: return write_lwpolyline_record(w, e, *doc::kind_if<doc::LwPolyline>(k), owner, paper_space);
    case KindIndex::Polyline3d: return write_polyline3d_record(w, e, *doc::kind_if<doc::Polyline3d>(k), owner, paper_space);
    case KindIndex::PolyfaceMesh:
      return write_polyface_record(w, d, e, *doc::kind_if<doc::PolyfaceMesh>(k), owner, paper_space, ctx);
    case KindIndex::Spline: return write_spline_record(w, e, *doc::kind_if<doc::Spline>(k), owner, paper_space);
    case KindIndex::Helix: return write_helix_record(w, e, *doc::kind_if<doc::Helix>(k), owner, paper_space);
    case KindIndex::Solid: return write_solid_record(w, e, "SOLID", doc::kind_if<doc::Solid>(k)->corners, owner, paper_space);
    case KindIndex::Trace: return write_solid_record(w, e, "TRACE", doc::kind_if<doc::Trace>(k)->corners, owner, paper_space);
    case KindIndex::Face3d: return write_face3d_record(w, e, *doc::kind_if<doc::Face3d>(k), owner, paper_space);
    case KindIndex::Wipeout: return write_wipeout_record(w, e, *doc::kind_if<doc::Wipeout>(k), owner, paper_space);
    case KindIndex::MLine: return write_mline_record(w, e, *doc::kind_if<doc::MLine>(k), owner, paper_space, ctx);
    case KindIndex::Dimension:
      return write_dimension_record(w, d, e, *doc::kind_if<doc::Dimension>(k), owner, paper_space, ctx);
    case KindIndex::Hatch: return write_hatch_record(w, d, e, *doc::kind_if<doc::Hatch>(k), owner, paper_space);
    case KindIndex::MPolygon: return write_mpolygon_record(w, e, *doc::kind_if<doc::MPolygon>(k), owner, paper_space);
    case KindIndex::Region: return write_region_records(w, e, *doc::kind_if<doc::Region>(k), owner, paper_space);
    case KindIndex::Viewport:
      return write_viewport_record(w, d, e, *doc::kind_if<doc::Viewport>(k), owner, paper_space, ctx);
    case KindIndex::Image: return write_image_record(w, e, *doc::kind_if<doc::Image>(k), owner, paper_space, ctx);
    case KindIndex::PdfUnderlay:
      return write_pdf_underlay_record(w, e, *doc::kind_if<doc::PdfUnderlay>(k), owner, paper_space, ctx);
    case KindIndex::Leader: return write_leader_record(w, e, *doc::kind_if<doc::Leader>(k), owner, paper_space);
    case KindIndex::MLeader:
      return write_mleader_record(w, d, e, *doc::kind_if<doc::MLeader>(k), owner, paper_space, ctx);
    case KindIndex::Tolerance: return write_tolerance_record(w, e, *doc::kind_if<doc::Tolerance>(k), owner, paper_space);
    case KindIndex::Table: return write_table_record(w, d, e, *doc::kind_if<doc::Table>(k), owner, paper_space, ctx);
    case KindIndex::Unknown:
      // Written from its kept groups; the merge of kept records translates its handles.
      return write_unknown_record(w, d, e, owner, paper_space, ctx);
    default:
      note_unwritten(w, UnwrittenReason::NoWriter, doc::kind_dxf_type(k), e.handle);
      return;
  }
}

EntityProperties entity_properties_of(const doc::EntityCommon& c) {
  return EntityProperties{c.layer, c.linetype, c.color, c.lineweight};
}

void write_entity_properties(DxfTagWriter& w, const EntityProperties& props, const EntityProperties* parent) {
  write_text_group(w, 8, props.layer);
  if (!(is_by_layer_name(props.linetype) && (!parent || is_by_layer_name(parent->linetype))))
    write_text_group(w, 6, props.linetype);

  if (std::holds_alternative<colour::ByLayer>(props.color)) {
    if (parent && !std::holds_alternative<colour::ByLayer>(parent->color)) write_int_group(w, 62, 256);
  } else if (std::holds_alternative<colour::ByBlock>(props.color)) {
    write_int_group(w, 62, 0);
  } else if (const auto* i = std::get_if<colour::Index>(&props.color)) {
    write_int_group(w, 62, i->value);
  } else if (const auto* t = std::get_if<colour::True>(&props.color)) {
    write_int_group(w, 62, colour::nearest_palette_index(t->rgb));
    write_int_group(w, 420, std::int64_t(t->rgb.r) * 65536 + std::int64_t(t->rgb.g) * 256 + t->rgb.b);
  }

  if (std::holds_alternative<doc::LineweightByLayer>(props.lineweight)) {
    if (parent && !std::holds_alternative<doc::LineweightByLayer>(parent->lineweight)) write_int_group(w, 370, -1);
  } else if (std::holds_alternative<doc::LineweightByBlock>(props.lineweight)) {
    write_int_group(w, 370, -2);
  } else if (std::holds_alternative<doc::LineweightDefault>(props.lineweight)) {
    write_int_group(w, 370, -3);
  } else if (const auto* v = std::get_if<doc::LineweightMm100>(&props.lineweight)) {
    write_int_group(w, 370, std::min<std::int64_t>(v->mm100, 211));
  }
}

std::int64_t transparency_code(std::uint8_t percent) noexcept {
  const std::int64_t p = std::min<std::int64_t>(percent, 90);
  return 0x2000000 + (100 - p) * 255 / 100;
}

void write_entity_head(DxfTagWriter& w, const doc::Entity& e, std::string_view owner, bool paper_space,
                       std::string_view subclass, const ExtensionDictionaryRef* xdict) {
  const doc::EntityCommon& c = e.common;
  write_handle_group(w, 5, e.handle.value);

  const auto found = w.reactors.find(e.handle.value);
  const bool map_has = found != w.reactors.end() && !found->second.empty();
  if ((xdict && !xdict->reactors.empty()) || map_has) {
    std::vector<std::string> list;
    if (xdict) list = xdict->reactors;
    if (map_has) list.insert(list.end(), found->second.begin(), found->second.end());
    write_brace_group(w, "ACAD_REACTORS", 330, list);
  }
  if (xdict) {
    const std::string one[] = {xdict->handle};
    write_brace_group(w, "ACAD_XDICTIONARY", 360, one);
  }
  write_text_group(w, 330, owner);
  write_text_group(w, 100, "AcDbEntity");
  if (paper_space) write_int_group(w, 67, 1);
  write_entity_properties(w, entity_properties_of(c), nullptr);
  if (std::fabs(c.ltscale - 1.0) > 1e-12) write_real_group(w, 48, c.ltscale);
  if (!c.visible) write_int_group(w, 60, 1);
  if (std::holds_alternative<doc::TransparencyByBlock>(c.transparency)) {
    write_int_group(w, 440, 0x1000000);
  } else if (const auto* t = std::get_if<doc::TransparencyPercent>(&c.transparency)) {
    write_int_group(w, 440, transparency_code(t->percent));
  }
  // Most entities keep the default plot style "ByLayer": that needs no trimming and no 380.
  const std::string_view style = c.plotStyle == "ByLayer" ? std::string_view(c.plotStyle) : base::trim(c.plotStyle);
  if (base::iequals_ascii(style, "ByBlock")) write_int_group(w, 380, 1);
  if (!w.plot_style_handles.empty()) {
    auto it = w.plot_style_handles.find(upper_key(style));
    if (it != w.plot_style_handles.end()) write_text_group(w, 390, it->second);
  }
  if (!subclass.empty()) write_text_group(w, 100, subclass);
}

}  // namespace ovik::io
