// The TABLES section: the nine symbol tables in their fixed order, each with its header, its
// records and "ENDTAB".

#include <algorithm>
#include <cmath>
#include <limits>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dxf/writer/colors.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {


// A table of more records than group 70 can count says the most it can.
std::int16_t record_count(std::size_t n) {
  return static_cast<std::int16_t>(std::min<std::size_t>(n, std::numeric_limits<std::int16_t>::max()));
}

WriteResult write_table_header(DxfWriterContext& ctx, const CadDocument& doc, std::string_view name, std::size_t count,
                               Handle table) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "TABLE"));
  DXF_TRY(w.write_string(2, name));
  DXF_TRY(w.write_handle(5, table));
  DXF_TRY(write_xdictionary_group(ctx, doc, table));
  DXF_TRY(w.write_handle(330, 0));
  DXF_TRY(w.write_string(100, "AcDbSymbolTable"));
  return w.write_i16(70, record_count(count));
}

// A reference to an object: written only when not 0 and the file holds it.
WriteResult write_object_reference(DxfWriterContext& ctx, std::int32_t code, Handle h) {
  if (h == 0 || !handle_is_written(ctx, h)) return {};
  return ctx.writer.write_handle(code, h);
}

WriteResult write_record_extended_data(DxfWriterContext& ctx, const CadDocument& doc, Handle record,
                                       std::vector<ExtendedDataEntry> extra) {
  std::vector<ExtendedDataEntry> entries;
  if (const auto it = doc.record_extended_data.find(record); it != doc.record_extended_data.end()) {
    entries = it->second;
  }
  for (auto& e : extra) set_xdata_value(entries, std::move(e));
  return write_extended_data(ctx, entries);
}

const std::vector<ExtendedDataEntry>* stored_xdata(const CadDocument& doc, Handle record) {
  const auto it = doc.record_extended_data.find(record);
  return it == doc.record_extended_data.end() ? nullptr : &it->second;
}

bool stored_has_app(const CadDocument& doc, Handle record, std::string_view app) {
  const auto* stored = stored_xdata(doc, record);
  return stored != nullptr && find_xdata_for_app(*stored, app) != nullptr;
}

WriteResult write_annotative_extended_data(DxfWriterContext& ctx, const CadDocument& doc, Handle record,
                                           bool annotative) {
  std::vector<ExtendedDataEntry> extra;
  if (annotative || stored_has_app(doc, record, "AcadAnnotative")) {
    extra.push_back({"AcadAnnotative",
                     {ExtendedDataValue::text("AnnotativeData"), ExtendedDataValue::control("{"),
                      ExtendedDataValue::int16(1), ExtendedDataValue::int16(annotative ? 1 : 0),
                      ExtendedDataValue::control("}")}});
  }
  return write_record_extended_data(ctx, doc, record, std::move(extra));
}

WriteResult record_start(DxfWriterContext& ctx, const CadDocument& doc, std::string_view type, Handle handle,
                         Handle owner, std::string_view subclass) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, type));
  DXF_TRY(write_record_handle_and_reactors(ctx, doc, handle, owner));
  DXF_TRY(w.write_string(100, "AcDbSymbolTableRecord"));
  return w.write_string(100, subclass);
}

std::int16_t xref_flags(bool dependent, bool resolved, bool referenced) {
  return static_cast<std::int16_t>((dependent ? 16 : 0) | (resolved ? 32 : 0) | (referenced ? 64 : 0));
}

WriteResult write_ambient_color(DxfWriterContext& ctx, const CadColor& c) {
  DXF_TRY(ctx.writer.write_color(63, c));
  if (c.kind == CadColor::Kind::Rgb) DXF_TRY(ctx.writer.write_i32(421, dxf_true_color(c)));
  return {};
}

// --- VPORT ---------------------------------------------------------------------------------

WriteResult write_vport(DxfWriterContext& ctx, const CadDocument& doc, const VPortRecord& v) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(record_start(ctx, doc, "VPORT", v.handle, doc.vports.handle, "AcDbViewportTableRecord"));
  DXF_TRY(w.write_string(2, v.name));
  DXF_TRY(w.write_i16(70, xref_flags(v.xref_dependent, v.xref_resolved, v.referenced)));
  DXF_TRY(w.write_point2(10, v.lower_left.x, v.lower_left.y));
  DXF_TRY(w.write_point2(11, v.upper_right.x, v.upper_right.y));
  DXF_TRY(w.write_point2(12, v.view_center.x, v.view_center.y));
  DXF_TRY(w.write_point2(13, v.snap_base.x, v.snap_base.y));
  DXF_TRY(w.write_point2(14, v.snap_spacing.x, v.snap_spacing.y));
  DXF_TRY(w.write_point2(15, v.grid_spacing.x, v.grid_spacing.y));
  DXF_TRY(w.write_point(16, v.view_direction.x, v.view_direction.y, v.view_direction.z));
  DXF_TRY(w.write_point(17, v.view_target.x, v.view_target.y, v.view_target.z));
  DXF_TRY(w.write_double(40, v.view_height));
  DXF_TRY(w.write_double(41, v.aspect_ratio));
  DXF_TRY(w.write_double(42, v.lens_length));
  DXF_TRY(w.write_double(43, v.front_clip));
  DXF_TRY(w.write_double(44, v.back_clip));
  DXF_TRY(w.write_double(50, v.snap_rotation * kDxfDegreesPerRadian));
  DXF_TRY(w.write_double(51, v.view_twist * kDxfDegreesPerRadian));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>((v.perspective ? 1 : 0) | (v.front_clip_on ? 2 : 0) |
                                                    (v.back_clip_on ? 4 : 0) | (v.ucs_follow ? 8 : 0) |
                                                    (v.front_clip_not_at_eye ? 16 : 0))));
  DXF_TRY(w.write_i16(72, v.circle_sides));
  DXF_TRY(w.write_i16(73, v.fast_zoom ? 1 : 0));
  DXF_TRY(w.write_i16(74, static_cast<std::int16_t>((v.ucs_icon_on ? 1 : 0) | (v.ucs_icon_at_origin ? 2 : 0))));
  DXF_TRY(w.write_i16(75, v.snap_on ? 1 : 0));
  DXF_TRY(w.write_i16(76, v.grid_on ? 1 : 0));
  DXF_TRY(w.write_i16(77, v.snap_style ? 1 : 0));
  DXF_TRY(w.write_i16(78, v.snap_isopair));
  if (ctx.at_least(CadVersion::AC1015)) {
    DXF_TRY(w.write_i16(281, v.render_mode));
    DXF_TRY(w.write_i16(65, v.ucs_per_viewport ? 1 : 0));
    DXF_TRY(w.write_point(110, v.ucs_origin.x, v.ucs_origin.y, v.ucs_origin.z));
    DXF_TRY(w.write_point(111, v.ucs_x_axis.x, v.ucs_x_axis.y, v.ucs_x_axis.z));
    DXF_TRY(w.write_point(112, v.ucs_y_axis.x, v.ucs_y_axis.y, v.ucs_y_axis.z));
    DXF_TRY(w.write_i16(79, v.ortho_type));
    DXF_TRY(w.write_double(146, v.ucs_elevation));
    DXF_TRY(write_object_reference(ctx, 345, v.named_ucs_handle));
    DXF_TRY(write_object_reference(ctx, 346, v.base_ucs_handle));
  }
  if (ctx.at_least(CadVersion::AC1021)) {
    std::int16_t grid = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      if (v.grid_flags[i]) grid = static_cast<std::int16_t>(grid | (1 << i));
    }
    DXF_TRY(w.write_i16(60, grid));
    DXF_TRY(w.write_i16(61, v.major_grid_lines));
    DXF_TRY(write_object_reference(ctx, 332, v.background_handle));
    DXF_TRY(write_object_reference(ctx, 348, v.visual_style_handle));
    DXF_TRY(write_object_reference(ctx, 361, v.sun_handle));
    DXF_TRY(w.write_bool(292, v.default_lighting));
    DXF_TRY(w.write_i16(282, v.default_lighting_type));
    DXF_TRY(w.write_double(141, v.brightness));
    DXF_TRY(w.write_double(142, v.contrast));
    DXF_TRY(write_ambient_color(ctx, v.ambient_color));
  }
  return write_record_extended_data(ctx, doc, v.handle, {});
}

// --- LTYPE ---------------------------------------------------------------------------------

Handle element_style_handle(const CadDocument& doc, const LineTypeElement& e) {
  if (e.style_handle != 0) return e.style_handle;
  if (const TextStyleRecord* standard = doc.text_styles.get("Standard"); standard && standard->handle != 0) {
    return standard->handle;
  }
  for (const TextStyleRecord& s : doc.text_styles.records()) {
    if (s.handle != 0) return s.handle;
  }
  return 0;
}

WriteResult write_line_type(DxfWriterContext& ctx, const CadDocument& doc, const LineTypeRecord& lt) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(record_start(ctx, doc, "LTYPE", lt.handle, doc.line_types.handle, "AcDbLinetypeTableRecord"));
  DXF_TRY(w.write_string(2, lt.name));
  DXF_TRY(w.write_i16(70, lt.xref_dependent ? 16 : 0));
  DXF_TRY(w.write_string(3, lt.description));
  DXF_TRY(w.write_i16(72, 65));
  DXF_TRY(w.write_i16(73, record_count(lt.elements.size())));
  DXF_TRY(w.write_double(40, lt.pattern_length));
  for (const LineTypeElement& e : lt.elements) {
    DXF_TRY(w.write_double(49, e.length));
    const auto* shape = std::get_if<LineTypeElement::ShapeNumber>(&e.kind);
    const auto* text = std::get_if<LineTypeElement::Text>(&e.kind);
    if (shape == nullptr && text == nullptr) {
      DXF_TRY(w.write_i16(74, 0));
      continue;
    }
    const int type = (e.absolute_rotation ? 1 : 0) | (e.complex_flags & ~7) | (text ? 2 : 4);
    DXF_TRY(w.write_i16(74, static_cast<std::int16_t>(type)));
    DXF_TRY(w.write_i16(75, shape ? shape->number : std::int16_t{0}));
    DXF_TRY(w.write_handle(340, element_style_handle(doc, e)));
    DXF_TRY(w.write_double(46, e.scale));
    DXF_TRY(w.write_double(50, e.rotation * kDxfDegreesPerRadian));
    DXF_TRY(w.write_double(44, e.offset_x));
    DXF_TRY(w.write_double(45, e.offset_y));
    if (text && !text->text.empty()) DXF_TRY(w.write_string(9, text->text));
  }
  return write_record_extended_data(ctx, doc, lt.handle, {});
}

// --- LAYER ---------------------------------------------------------------------------------

std::optional<std::string> join_dependent_name(const std::optional<std::string>& first,
                                               const std::optional<std::string>& second) {
  const bool has_first = first && !first->empty();
  const bool has_second = second && !second->empty();
  if (has_first) return *first + "$" + (has_second ? *second : std::string());
  if (has_second) return *second;
  return std::nullopt;
}

WriteResult write_layer(DxfWriterContext& ctx, const CadDocument& doc, const LayerRecord& layer) {
  DxfGroupWriter& w = ctx.writer;
  Handle handle = layer.handle;
  if (handle == 0) {
    auto h = ctx.allocate_handle();
    if (!h) return std::unexpected(h.error());
    handle = *h;
  }
  DXF_TRY(record_start(ctx, doc, "LAYER", handle, doc.layers.handle, "AcDbLayerTableRecord"));
  DXF_TRY(w.write_string(2, layer.name));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>((layer.frozen ? 1 : 0) | (layer.frozen_in_new_viewports ? 2 : 0) |
                                                    (layer.locked ? 4 : 0) | (layer.xref_dependent ? 16 : 0))));
  std::int16_t number = 0;
  switch (layer.color.kind) {
    case CadColor::Kind::ByLayer:
    case CadColor::Kind::ByEntity: number = 7; break;
    default: number = color_to_index(layer.color); break;
  }
  DXF_TRY(w.write_i16(62, layer.off ? static_cast<std::int16_t>(-number) : number));
  if (layer.color.kind == CadColor::Kind::Rgb) DXF_TRY(w.write_i32(420, dxf_true_color(layer.color)));
  if (ctx.at_least(CadVersion::AC1018)) {
    if (const auto joined = join_dependent_name(layer.color_book_name, layer.color_name)) {
      DXF_TRY(w.write_string(430, *joined));
    }
  }
  DXF_TRY(w.write_string(6, layer.line_type));
  DXF_TRY(w.write_i16(370, dxf_line_weight(layer.line_weight)));
  if (ctx.at_least(CadVersion::AC1015)) {
    const Handle plot_style = layer.plot_style_handle != 0 ? layer.plot_style_handle : ctx.default_plot_style;
    DXF_TRY(write_object_reference(ctx, 390, plot_style));
  }
  DXF_TRY(w.write_bool(290, layer.plottable));

  std::vector<ExtendedDataEntry> extra;
  const bool opaque = layer.transparency.kind == Transparency::Kind::Amount && layer.transparency.amount == 0;
  if (!opaque || stored_has_app(doc, layer.handle, "AcCmTransparency")) {
    std::int32_t value = 0;
    switch (layer.transparency.kind) {
      case Transparency::Kind::ByLayer: value = 0; break;
      case Transparency::Kind::ByBlock: value = 0x1000000; break;
      case Transparency::Kind::Amount: value = 0x2000000 + (255 - layer.transparency.amount); break;
    }
    extra.push_back({"AcCmTransparency", {ExtendedDataValue::int32(value)}});
  }
  if (!layer.description.empty() || stored_has_app(doc, layer.handle, "AcAecLayerStandard")) {
    extra.push_back({"AcAecLayerStandard", {ExtendedDataValue::text(""), ExtendedDataValue::text(layer.description)}});
  }
  return write_record_extended_data(ctx, doc, layer.handle, std::move(extra));
}

// --- STYLE, VIEW, UCS, APPID ---------------------------------------------------------------

std::string_view trim_space(std::string_view s) {
  // ASCII and the common Unicode spaces at either end of a font family name.
  static constexpr std::string_view kSpaces[] = {" ", "\t", "\n", "\r", "\v", "\f", "\xC2\xA0", "\xE3\x80\x80",
                                                 "\xE2\x80\x83", "\xE2\x80\x82", "\xE2\x80\x89"};
  bool changed = true;
  while (changed && !s.empty()) {
    changed = false;
    for (const auto sp : kSpaces) {
      if (s.starts_with(sp)) {
        s.remove_prefix(sp.size());
        changed = true;
      }
      if (s.ends_with(sp)) {
        s.remove_suffix(sp.size());
        changed = true;
      }
    }
  }
  return s;
}

WriteResult write_text_style(DxfWriterContext& ctx, const CadDocument& doc, const TextStyleRecord& s) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(record_start(ctx, doc, "STYLE", s.handle, doc.text_styles.handle, "AcDbTextStyleTableRecord"));
  DXF_TRY(w.write_string(2, s.is_shape_file ? std::string_view() : std::string_view(s.name)));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>((s.is_shape_file ? 1 : 0) | (s.vertical ? 4 : 0) |
                                                    (s.xref_dependent ? 16 : 0))));
  DXF_TRY(w.write_double(40, s.fixed_height));
  DXF_TRY(w.write_double(41, s.width_factor));
  DXF_TRY(w.write_double(50, s.oblique_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>((s.backwards ? 2 : 0) | (s.upside_down ? 4 : 0))));
  DXF_TRY(w.write_double(42, s.last_height > 0.0 ? s.last_height : 2.5));
  DXF_TRY(w.write_string(3, s.font_file));
  DXF_TRY(w.write_string(4, s.big_font_file));
  if (const auto family = trim_space(s.true_type_family); !family.empty()) {
    DXF_TRY(w.write_string(1001, "ACAD"));
    DXF_TRY(w.write_string(1000, family));
    DXF_TRY(w.write_i32(1071, s.font_flags));
  }
  return write_annotative_extended_data(ctx, doc, s.handle, s.annotative);
}

WriteResult write_view(DxfWriterContext& ctx, const CadDocument& doc, const ViewRecord& v) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(record_start(ctx, doc, "VIEW", v.handle, doc.views.handle, "AcDbViewTableRecord"));
  DXF_TRY(w.write_string(2, v.name));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>((v.paper_space ? 1 : 0) |
                                                    xref_flags(v.xref_dependent, v.xref_resolved, v.referenced))));
  DXF_TRY(w.write_double(40, v.height));
  DXF_TRY(w.write_point2(10, v.center.x, v.center.y));
  DXF_TRY(w.write_double(41, v.width));
  DXF_TRY(w.write_point(11, v.direction.x, v.direction.y, v.direction.z));
  DXF_TRY(w.write_point(12, v.target.x, v.target.y, v.target.z));
  DXF_TRY(w.write_double(42, v.lens_length));
  DXF_TRY(w.write_double(43, v.front_clip));
  DXF_TRY(w.write_double(44, v.back_clip));
  DXF_TRY(w.write_double(50, v.twist * kDxfDegreesPerRadian));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>((v.perspective ? 1 : 0) | (v.front_clip_on ? 2 : 0) |
                                                    (v.back_clip_on ? 4 : 0) | (v.front_clip_not_at_eye ? 16 : 0))));
  if (ctx.at_least(CadVersion::AC1015)) {
    DXF_TRY(w.write_i16(72, v.ucs_associated ? 1 : 0));
    DXF_TRY(w.write_i16(281, v.render_mode));
    if (v.ucs_associated) {
      DXF_TRY(w.write_point(110, v.ucs_origin.x, v.ucs_origin.y, v.ucs_origin.z));
      DXF_TRY(w.write_point(111, v.ucs_x_axis.x, v.ucs_x_axis.y, v.ucs_x_axis.z));
      DXF_TRY(w.write_point(112, v.ucs_y_axis.x, v.ucs_y_axis.y, v.ucs_y_axis.z));
      DXF_TRY(w.write_double(146, v.ucs_elevation));
      DXF_TRY(w.write_i16(79, v.ortho_type));
      DXF_TRY(write_object_reference(ctx, 345, v.named_ucs_handle));
      DXF_TRY(write_object_reference(ctx, 346, v.base_ucs_handle));
    }
  }
  if (ctx.at_least(CadVersion::AC1021)) {
    DXF_TRY(w.write_i16(73, v.camera_plottable ? 1 : 0));
    DXF_TRY(write_object_reference(ctx, 332, v.background_handle));
    DXF_TRY(write_object_reference(ctx, 334, v.live_section_handle));
    DXF_TRY(write_object_reference(ctx, 348, v.visual_style_handle));
    DXF_TRY(write_object_reference(ctx, 361, v.sun_handle));
    DXF_TRY(w.write_bool(292, v.default_lighting));
    DXF_TRY(w.write_i16(282, v.default_lighting_type));
    DXF_TRY(w.write_double(141, v.brightness));
    DXF_TRY(w.write_double(142, v.contrast));
    DXF_TRY(write_ambient_color(ctx, v.ambient_color));
  }
  return write_record_extended_data(ctx, doc, v.handle, {});
}

WriteResult write_ucs(DxfWriterContext& ctx, const CadDocument& doc, const UcsRecord& u) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(record_start(ctx, doc, "UCS", u.handle, doc.ucss.handle, "AcDbUCSTableRecord"));
  DXF_TRY(w.write_string(2, u.name));
  DXF_TRY(w.write_i16(70, xref_flags(u.xref_dependent, u.xref_resolved, u.referenced)));
  DXF_TRY(w.write_point(10, u.origin.x, u.origin.y, u.origin.z));
  DXF_TRY(w.write_point(11, u.x_axis.x, u.x_axis.y, u.x_axis.z));
  DXF_TRY(w.write_point(12, u.y_axis.x, u.y_axis.y, u.y_axis.z));
  if (ctx.at_least(CadVersion::AC1015)) {
    DXF_TRY(w.write_i16(71, u.ortho_type));
    DXF_TRY(w.write_i16(79, u.ortho_view_type));
    DXF_TRY(w.write_double(146, u.elevation));
    DXF_TRY(write_object_reference(ctx, 346, u.base_ucs_handle));
  }
  return write_record_extended_data(ctx, doc, u.handle, {});
}

bool is_acad_name(std::string_view name) {
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != "ACAD"[i]) return false;
  }
  return true;
}

WriteResult write_appid_table(DxfWriterContext& ctx, const CadDocument& doc) {
  // "ACAD" first, once; a name that nothing is left of once cleaned cannot be written.
  std::vector<AppIdRecord> order;
  const AppIdRecord* acad = nullptr;
  for (const AppIdRecord& a : doc.app_ids.records()) {
    if (is_acad_name(a.name) && acad == nullptr) acad = &a;
  }
  if (acad) order.push_back(*acad);
  for (const AppIdRecord& a : doc.app_ids.records()) {
    if (!is_acad_name(a.name)) order.push_back(a);
  }
  if (ctx.loft_app_handle) {
    AppIdRecord loft("QUARVELT_LOFT_REFERENCES");
    loft.handle = *ctx.loft_app_handle;
    order.push_back(std::move(loft));
  }
  std::erase_if(order, [](AppIdRecord& a) {
    a.name = strip_table_name_chars(a.name);
    return a.name.empty();
  });
  DXF_TRY(write_table_header(ctx, doc, "APPID", order.size(), doc.app_ids.handle));
  DxfGroupWriter& w = ctx.writer;
  for (const AppIdRecord& a : order) {
    DXF_TRY(record_start(ctx, doc, "APPID", a.handle, doc.app_ids.handle, "AcDbRegAppTableRecord"));
    DXF_TRY(w.write_string(2, a.name));
    DXF_TRY(w.write_i16(70, 0));
    DXF_TRY(write_record_extended_data(ctx, doc, a.handle, {}));
  }
  return w.write_string(0, "ENDTAB");
}

// --- DIMSTYLE ------------------------------------------------------------------------------

std::int16_t dim_color(const std::optional<CadColor>& color, std::int16_t stored) {
  return color ? color_to_index(*color) : stored;
}

WriteResult write_dim_style(DxfWriterContext& ctx, const CadDocument& doc, const DimStyleRecord& d) {
  DxfGroupWriter& w = ctx.writer;
  const bool r2000 = ctx.at_least(CadVersion::AC1015);
  const bool r2007 = ctx.at_least(CadVersion::AC1021);
  DXF_TRY(w.write_string(0, "DIMSTYLE"));
  DXF_TRY(w.write_handle(105, d.handle));
  DXF_TRY(write_xdictionary_group(ctx, doc, d.handle));
  DXF_TRY(w.write_handle(330, doc.dim_styles.handle));
  DXF_TRY(w.write_string(100, "AcDbSymbolTableRecord"));
  DXF_TRY(w.write_string(100, "AcDbDimStyleTableRecord"));
  DXF_TRY(w.write_string(2, d.name));
  DXF_TRY(w.write_i16(70, xref_flags(d.xref_dependent, d.xref_resolved, d.referenced)));
  if (!d.DIMPOST.empty() && d.DIMPOST != "<>") DXF_TRY(w.write_string(3, d.DIMPOST));
  if (!d.DIMAPOST.empty()) DXF_TRY(w.write_string(4, d.DIMAPOST));
  if (!r2000) {
    if (!d.DIMBLK.empty()) DXF_TRY(w.write_string(5, d.DIMBLK));
    if (!d.DIMBLK1.empty()) DXF_TRY(w.write_string(6, d.DIMBLK1));
    if (!d.DIMBLK2.empty()) DXF_TRY(w.write_string(7, d.DIMBLK2));
  }
  DXF_TRY(w.write_double(40, d.DIMSCALE));
  DXF_TRY(w.write_double(41, d.DIMASZ));
  DXF_TRY(w.write_double(42, d.DIMEXO));
  DXF_TRY(w.write_double(43, d.DIMDLI));
  DXF_TRY(w.write_double(44, d.DIMEXE));
  DXF_TRY(w.write_double(45, d.DIMRND));
  DXF_TRY(w.write_double(46, d.DIMDLE));
  DXF_TRY(w.write_double(47, d.DIMTP));
  DXF_TRY(w.write_double(48, d.DIMTM));
  if (d.DIMFXL != 1.0) DXF_TRY(w.write_double(49, d.DIMFXL));
  if (d.DIMJOGANG != 0.7853981633974483) {
    double deg = d.DIMJOGANG * kDxfDegreesPerRadian;
    if (deg < 5.0) deg = 5.0;
    if (deg > 90.0) deg = 90.0;
    DXF_TRY(w.write_double(50, deg));
  }
  DXF_TRY(w.write_double(140, d.DIMTXT));
  DXF_TRY(w.write_double(141, d.DIMCEN));
  DXF_TRY(w.write_double(142, d.DIMTSZ));
  DXF_TRY(w.write_double(143, d.DIMALTF));
  DXF_TRY(w.write_double(144, d.DIMLFAC));
  DXF_TRY(w.write_double(145, d.DIMTVP));
  DXF_TRY(w.write_double(146, d.DIMTFAC));
  DXF_TRY(w.write_double(147, d.DIMGAP));
  if (d.DIMALTRND != 0.0) DXF_TRY(w.write_double(148, d.DIMALTRND));
  if (r2007 && d.DIMTFILL != 0) {
    DXF_TRY(w.write_i16(69, d.DIMTFILL));
    DXF_TRY(w.write_i16(70, dim_color(d.DIMTFILLCLR_color, d.DIMTFILLCLR)));
  }
  DXF_TRY(w.write_i16(71, d.DIMTOL ? 1 : 0));
  DXF_TRY(w.write_i16(72, d.DIMLIM ? 1 : 0));
  DXF_TRY(w.write_i16(73, d.DIMTIH ? 1 : 0));
  DXF_TRY(w.write_i16(74, d.DIMTOH ? 1 : 0));
  DXF_TRY(w.write_i16(75, d.DIMSE1 ? 1 : 0));
  DXF_TRY(w.write_i16(76, d.DIMSE2 ? 1 : 0));
  DXF_TRY(w.write_i16(77, d.DIMTAD));
  DXF_TRY(w.write_i16(78, d.DIMZIN));
  DXF_TRY(w.write_i16(79, d.DIMAZIN));
  if (d.DIMARCSYM != 0) DXF_TRY(w.write_i32(90, d.DIMARCSYM));
  DXF_TRY(w.write_i16(170, d.DIMALT ? 1 : 0));
  DXF_TRY(w.write_i16(171, d.DIMALTD));
  DXF_TRY(w.write_i16(172, d.DIMTOFL ? 1 : 0));
  DXF_TRY(w.write_i16(173, d.DIMSAH ? 1 : 0));
  DXF_TRY(w.write_i16(174, d.DIMTIX ? 1 : 0));
  DXF_TRY(w.write_i16(175, d.DIMSOXD ? 1 : 0));
  DXF_TRY(w.write_i16(176, dim_color(d.DIMCLRD_color, d.DIMCLRD)));
  DXF_TRY(w.write_i16(177, dim_color(d.DIMCLRE_color, d.DIMCLRE)));
  DXF_TRY(w.write_i16(178, dim_color(d.DIMCLRT_color, d.DIMCLRT)));
  DXF_TRY(w.write_i16(179, d.DIMADEC));
  if (!r2000) DXF_TRY(w.write_i16(270, d.DIMUNIT));
  DXF_TRY(w.write_i16(271, d.DIMDEC));
  DXF_TRY(w.write_i16(272, d.DIMTDEC));
  DXF_TRY(w.write_i16(273, d.DIMALTU));
  DXF_TRY(w.write_i16(274, d.DIMALTTD));
  DXF_TRY(w.write_i16(275, d.DIMAUNIT));
  DXF_TRY(w.write_i16(276, d.DIMFRAC));
  DXF_TRY(w.write_i16(277, d.DIMLUNIT));
  DXF_TRY(w.write_i16(278, d.DIMDSEP));
  DXF_TRY(w.write_i16(279, d.DIMTMOVE));
  DXF_TRY(w.write_i16(280, d.DIMJUST));
  DXF_TRY(w.write_i16(281, d.DIMSD1 ? 1 : 0));
  DXF_TRY(w.write_i16(282, d.DIMSD2 ? 1 : 0));
  DXF_TRY(w.write_i16(283, d.DIMTOLJ));
  DXF_TRY(w.write_i16(284, d.DIMTZIN));
  DXF_TRY(w.write_i16(285, d.DIMALTZ));
  DXF_TRY(w.write_i16(286, d.DIMALTTZ));
  DXF_TRY(w.write_i16(288, d.DIMUPT ? 1 : 0));
  if (r2000) {
    DXF_TRY(w.write_i16(289, d.DIMATFIT));
    if (r2007 && d.DIMFXLON) DXF_TRY(w.write_bool(290, true));
    if (ctx.at_least(CadVersion::AC1024) && d.DIMTXTDIRECTION) DXF_TRY(w.write_bool(295, true));
  } else {
    DXF_TRY(w.write_i16(287, d.DIMFIT));
  }
  if (d.DIMTXSTY_handle != 0) DXF_TRY(w.write_handle(340, d.DIMTXSTY_handle));
  if (r2000) {
    if (d.DIMLDRBLK_handle != 0) DXF_TRY(w.write_handle(341, d.DIMLDRBLK_handle));
    if (d.DIMBLK_handle != 0) DXF_TRY(w.write_handle(342, d.DIMBLK_handle));
    if (d.DIMBLK1_handle != 0) DXF_TRY(w.write_handle(343, d.DIMBLK1_handle));
    if (d.DIMBLK2_handle != 0) DXF_TRY(w.write_handle(344, d.DIMBLK2_handle));
  }
  if (r2007) {
    if (d.DIMLTYPE_handle != 0) DXF_TRY(w.write_handle(345, d.DIMLTYPE_handle));
    if (d.DIMLTEX1_handle != 0) DXF_TRY(w.write_handle(346, d.DIMLTEX1_handle));
    if (d.DIMLTEX2_handle != 0) DXF_TRY(w.write_handle(347, d.DIMLTEX2_handle));
  }
  if (r2000) {
    DXF_TRY(w.write_i16(371, d.DIMLWD));
    DXF_TRY(w.write_i16(372, d.DIMLWE));
  }
  return write_annotative_extended_data(ctx, doc, d.handle, d.annotative);
}

WriteResult write_dimstyle_table(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_table_header(ctx, doc, "DIMSTYLE", doc.dim_styles.size(), doc.dim_styles.handle));
  if (ctx.at_least(CadVersion::AC1015)) {
    DXF_TRY(w.write_string(100, "AcDbDimStyleTable"));
    DXF_TRY(w.write_i16(71, record_count(doc.dim_styles.size())));
  }
  for (const DimStyleRecord& d : doc.dim_styles.records()) DXF_TRY(write_dim_style(ctx, doc, d));
  return w.write_string(0, "ENDTAB");
}

// --- BLOCK_RECORD --------------------------------------------------------------------------

bool has_design_center_data(const std::vector<ExtendedDataValue>& values) {
  return std::ranges::any_of(values, [](const ExtendedDataValue& v) {
    return v.kind() == ExtendedDataValue::Text && std::get<0>(v.value) == "DesignCenter Data";
  });
}

ExtendedDataEntry design_center_entry(std::int16_t units) {
  return {"ACAD",
          {ExtendedDataValue::text("DesignCenter Data"), ExtendedDataValue::control("{"), ExtendedDataValue::int16(1),
           ExtendedDataValue::int16(units), ExtendedDataValue::control("}")}};
}

WriteResult write_block_record(DxfWriterContext& ctx, const CadDocument& doc, const BlockRecord& b) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(record_start(ctx, doc, "BLOCK_RECORD", b.handle, doc.block_records.handle, "AcDbBlockTableRecord"));
  DXF_TRY(w.write_string(2, b.name));
  // A layout this build does not write is not named.
  DXF_TRY(w.write_handle(340, handle_is_written(ctx, b.layout_handle) ? b.layout_handle : 0));
  const auto refs = retain_written_handles(ctx, b.block_reference_handles);
  if (!refs.empty()) {
    DXF_TRY(w.write_string(102, "{BLKREFS"));
    for (const Handle h : refs) DXF_TRY(w.write_handle(331, h));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(write_binary_chunks(w, 310, b.preview));
  std::vector<ExtendedDataEntry> extra;
  if (ctx.at_least(CadVersion::AC1021)) {
    DXF_TRY(w.write_i16(70, b.insert_units));
    DXF_TRY(w.write_byte(280, b.explodable ? 1 : 0));
    DXF_TRY(w.write_i16(281, b.scale_uniformly ? 1 : 0));
  } else if (b.insert_units != 0) {
    extra.push_back(design_center_entry(b.insert_units));
  } else if (const auto* stored = stored_xdata(doc, b.handle)) {
    if (const auto* acad = find_xdata_for_app(*stored, "ACAD"); acad && has_design_center_data(acad->values)) {
      extra.push_back(design_center_entry(0));
    }
  }
  return write_record_extended_data(ctx, doc, b.handle, std::move(extra));
}

template <class R, class F>
WriteResult write_table(DxfWriterContext& ctx, const CadDocument& doc, std::string_view name,
                        const SymbolTable<R>& table, F&& write_record) {
  DXF_TRY(write_table_header(ctx, doc, name, table.size(), table.handle));
  for (const R& record : table.records()) DXF_TRY(write_record(ctx, doc, record));
  return ctx.writer.write_string(0, "ENDTAB");
}

}  // namespace

WriteResult write_record_handle_and_reactors(DxfWriterContext& ctx, const CadDocument& doc, Handle handle,
                                             Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_handle(5, handle));
  if (const auto it = doc.record_reactors.find(handle); it != doc.record_reactors.end()) {
    const auto kept = retain_written_handles(ctx, it->second);
    if (!kept.empty()) {
      DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
      for (const Handle h : kept) DXF_TRY(w.write_handle(330, h));
      DXF_TRY(w.write_string(102, "}"));
    }
  }
  DXF_TRY(write_xdictionary_group(ctx, doc, handle));
  return w.write_handle(330, owner);
}

WriteResult write_tables_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "TABLES"));
  DXF_TRY(write_table(ctx, doc, "VPORT", doc.vports, write_vport));
  DXF_TRY(write_table(ctx, doc, "LTYPE", doc.line_types, write_line_type));
  DXF_TRY(write_table(ctx, doc, "LAYER", doc.layers, write_layer));
  DXF_TRY(write_table(ctx, doc, "STYLE", doc.text_styles, write_text_style));
  DXF_TRY(write_table(ctx, doc, "VIEW", doc.views, write_view));
  DXF_TRY(write_table(ctx, doc, "UCS", doc.ucss, write_ucs));
  DXF_TRY(write_appid_table(ctx, doc));
  DXF_TRY(write_dimstyle_table(ctx, doc));
  DXF_TRY(write_table(ctx, doc, "BLOCK_RECORD", doc.block_records, write_block_record));
  return w.write_string(0, "ENDSEC");
}

}  // namespace dravelin
