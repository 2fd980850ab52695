#include "dravelin/src/io/dwg/table_record_values.hpp"

namespace dravelin {

namespace {

Vector3 tv_v3(const DwgPoint3& p) { return {p.x, p.y, p.z}; }
Vector2 tv_v2(const std::array<double, 2>& p) { return {p[0], p[1]}; }

// The colour number of a DIMCLR* variable: 0 by block, 256 by layer, else the index.
std::int16_t tv_color_number(const CadColor& c) {
  switch (c.kind) {
    case CadColor::Kind::ByBlock: return 0;
    case CadColor::Kind::ByLayer: return 256;
    case CadColor::Kind::Index: return c.bytes[0];
    default: return 256;
  }
}

std::string tv_name_or(const std::unordered_map<Handle, std::string>& names, std::optional<std::uint64_t> h,
                    std::string fallback) {
  if (!h || *h == 0) return fallback;
  const auto it = names.find(*h);
  return it == names.end() ? fallback : it->second;
}

}  // namespace

LineTypeRecord line_type_record_of(const DecodedLtype& d, Handle handle) {
  LineTypeRecord r(d.name, d.description);
  r.handle = handle;
  r.pattern_length = d.pattern_length;
  r.xref_block_handle = d.xref_block_handle;
  r.xref_dependent = d.xref_dependent;
  r.alignment = d.alignment == 0 ? U'A' : static_cast<char32_t>(d.alignment);
  for (std::size_t i = 0; i < d.dashes.size(); ++i) {
    const LtypeDash& dash = d.dashes[i];
    LineTypeElement e;
    e.length = dash.length;
    if (dash.shape_flags & 0x02) e.kind = LineTypeElement::Text{dash.text};
    else if (dash.shape_flags & 0x04) e.kind = LineTypeElement::ShapeNumber{static_cast<std::int16_t>(dash.shape_code)};
    else e.kind = LineTypeElement::Dash{};
    e.style_handle = i < d.dash_style_handles.size() ? d.dash_style_handles[i] : 0;
    e.scale = dash.scale;
    e.rotation = dash.rotation;
    e.offset_x = dash.x_offset;
    e.offset_y = dash.y_offset;
    e.absolute_rotation = (dash.shape_flags & 0x01) != 0;
    e.complex_flags = static_cast<std::uint8_t>(dash.shape_flags);
    r.elements.push_back(std::move(e));
  }
  return r;
}

ViewRecord view_record_of(const DecodedView& d, Handle handle) {
  ViewRecord r(d.name);
  r.handle = handle;
  r.center = Vector3{d.center[0], d.center[1], 0.0};
  r.height = d.camera.height;
  r.width = d.width;
  r.direction = tv_v3(d.camera.direction);
  r.target = tv_v3(d.camera.target);
  r.lens_length = d.camera.lens_length;
  r.front_clip = d.camera.front_clip;
  r.back_clip = d.camera.back_clip;
  r.twist = d.camera.twist;
  r.brightness = d.camera.brightness;
  r.contrast = d.camera.contrast;
  r.ucs_origin = tv_v3(d.ucs_origin);
  r.ucs_x_axis = tv_v3(d.ucs_x_axis);
  r.ucs_y_axis = tv_v3(d.ucs_y_axis);
  r.ucs_elevation = d.ucs_elevation;
  r.xref_block_handle = d.xref_block;
  r.background_handle = d.background;
  r.live_section_handle = d.live_section;
  r.visual_style_handle = d.visual_style;
  r.sun_handle = d.sun;
  r.named_ucs_handle = d.named_ucs;
  r.base_ucs_handle = d.base_ucs;
  r.ambient_color = d.camera.ambient_color;
  r.default_lighting_type = d.camera.default_lighting_type;
  r.ortho_type = d.ucs_ortho_type;
  r.perspective = (d.camera.view_mode & 1) != 0;
  r.front_clip_on = (d.camera.view_mode & 2) != 0;
  r.back_clip_on = (d.camera.view_mode & 4) != 0;
  r.front_clip_not_at_eye = (d.camera.view_mode & 16) != 0;
  r.default_lighting = d.camera.use_default_lights;
  r.paper_space = d.paper_space;
  r.ucs_associated = d.has_ucs;
  r.camera_plottable = d.camera_plottable;
  r.referenced = d.xref_flags.referenced;
  r.xref_resolved = d.xref_flags.resolved;
  r.xref_dependent = d.xref_flags.dependent;
  r.render_mode = d.camera.render_mode.value_or(0);
  return r;
}

VPortRecord vport_record_of(const DecodedVPort& d, Handle handle) {
  VPortRecord r(d.name);
  r.handle = handle;
  r.lower_left = tv_v2(d.lower_left);
  r.upper_right = tv_v2(d.upper_right);
  r.view_center = tv_v2(d.center);
  r.snap_base = tv_v2(d.snap_base);
  r.snap_spacing = tv_v2(d.snap_spacing);
  r.grid_spacing = tv_v2(d.grid_spacing);
  r.view_direction = tv_v3(d.camera.direction);
  r.view_target = tv_v3(d.camera.target);
  r.view_height = d.camera.height;
  r.aspect_ratio = d.camera.height != 0.0 ? d.aspect_ratio / d.camera.height : d.aspect_ratio;
  r.lens_length = d.camera.lens_length;
  r.view_twist = d.camera.twist;
  r.front_clip = d.camera.front_clip;
  r.back_clip = d.camera.back_clip;
  r.snap_rotation = d.snap_rotation;
  r.brightness = d.camera.brightness;
  r.contrast = d.camera.contrast;
  r.ucs_origin = tv_v3(d.ucs_origin);
  r.ucs_x_axis = tv_v3(d.ucs_x_axis);
  r.ucs_y_axis = tv_v3(d.ucs_y_axis);
  r.ucs_elevation = d.ucs_elevation;
  r.xref_block_handle = d.xref_block;
  r.background_handle = d.background;
  r.visual_style_handle = d.visual_style;
  r.sun_handle = d.sun;
  r.named_ucs_handle = d.named_ucs;
  r.base_ucs_handle = d.base_ucs;
  for (std::size_t i = 0; i < 4; ++i) r.grid_flags[i] = (d.grid_flags >> i) & 1;
  r.ambient_color = d.camera.ambient_color;
  r.circle_sides = d.circle_zoom;
  r.snap_isopair = d.snap_isopair;
  r.default_lighting_type = d.camera.default_lighting_type;
  r.ortho_type = d.ucs_ortho_type;
  r.major_grid_lines = d.grid_major;
  r.ucs_follow = d.ucs_follow;
  r.fast_zoom = d.fast_zoom;
  r.grid_on = d.grid_on;
  r.snap_on = d.snap_on;
  r.snap_style = d.snap_style;
  r.perspective = (d.camera.view_mode & 1) != 0;
  r.front_clip_on = (d.camera.view_mode & 2) != 0;
  r.back_clip_on = (d.camera.view_mode & 4) != 0;
  r.front_clip_not_at_eye = (d.camera.view_mode & 16) != 0;
  r.ucs_icon_on = (d.ucs_icon & 1) != 0;
  r.ucs_icon_at_origin = (d.ucs_icon & 2) != 0;
  r.default_lighting = d.camera.use_default_lights;
  r.dwg_only_flag = d.reserved_bit;
  r.ucs_per_viewport = d.ucs_per_viewport;
  r.referenced = d.xref_flags.referenced;
  r.xref_resolved = d.xref_flags.resolved;
  r.xref_dependent = d.xref_flags.dependent;
  r.render_mode = d.camera.render_mode.value_or(0);
  return r;
}

DimStyleRecord dim_style_record_of(const DecodedDimStyle& d, Handle handle, const DwgHandleNames& names) {
  DimStyleRecord r(d.name);
  r.handle = handle;
  r.referenced = d.xref_flags.referenced;
  r.xref_resolved = d.xref_flags.resolved;
  r.xref_dependent = d.xref_flags.dependent;
  r.xref_block_handle = d.xref_block;
  r.DIMPOST = d.DIMPOST;
  r.DIMAPOST = d.DIMAPOST;
  r.DIMALTMZS = d.DIMALTMZS;
  r.DIMMZS = d.DIMMZS;
  // Before AC1015 the arrow blocks are named; from it they are handles of block records.
  r.DIMBLK = tv_name_or(names.block_records, d.DIMBLK_handle, d.DIMBLK);
  r.DIMBLK1 = tv_name_or(names.block_records, d.DIMBLK1_handle, d.DIMBLK1);
  r.DIMBLK2 = tv_name_or(names.block_records, d.DIMBLK2_handle, d.DIMBLK2);
  r.DIMBLK_handle = d.DIMBLK_handle.value_or(0);
  r.DIMBLK1_handle = d.DIMBLK1_handle.value_or(0);
  r.DIMBLK2_handle = d.DIMBLK2_handle.value_or(0);
  r.DIMLDRBLK_handle = d.DIMLDRBLK.value_or(0);
  r.DIMTXSTY_handle = d.DIMTXSTY;
  r.DIMTXSTY = tv_name_or(names.text_styles, d.DIMTXSTY, r.DIMTXSTY);
  r.DIMLTYPE_handle = d.DIMLTYPE;
  r.DIMLTEX1_handle = d.DIMLTEX1;
  r.DIMLTEX2_handle = d.DIMLTEX2;
  r.DIMDLE = d.DIMDLE;
  r.DIMDLI = d.DIMDLI;
  r.DIMGAP = d.DIMGAP;
  r.DIMEXE = d.DIMEXE;
  r.DIMEXO = d.DIMEXO;
  r.DIMFXL = d.DIMFXL;
  r.DIMASZ = d.DIMASZ;
  r.DIMCEN = d.DIMCEN;
  r.DIMTSZ = d.DIMTSZ;
  r.DIMTXT = d.DIMTXT;
  r.DIMTVP = d.DIMTVP;
  r.DIMALTMZF = d.DIMALTMZF;
  r.DIMMZF = d.DIMMZF;
  r.DIMSCALE = d.DIMSCALE;
  r.DIMLFAC = d.DIMLFAC;
  r.DIMRND = d.DIMRND;
  r.DIMALTF = d.DIMALTF;
  r.DIMALTRND = d.DIMALTRND;
  r.DIMTP = d.DIMTP;
  r.DIMTM = d.DIMTM;
  r.DIMTFAC = d.DIMTFAC;
  r.DIMJOGANG = d.DIMJOGANG;
  r.DIMCLRD_color = d.DIMCLRD;
  r.DIMCLRE_color = d.DIMCLRE;
  r.DIMCLRT_color = d.DIMCLRT;
  r.DIMTFILLCLR_color = d.DIMTFILLCLR;
  r.DIMCLRD = tv_color_number(d.DIMCLRD);
  r.DIMCLRE = tv_color_number(d.DIMCLRE);
  r.DIMCLRT = tv_color_number(d.DIMCLRT);
  r.DIMTFILLCLR = tv_color_number(d.DIMTFILLCLR);
  r.DIMLWD = d.DIMLWD;
  r.DIMLWE = d.DIMLWE;
  r.DIMJUST = d.DIMJUST;
  r.DIMTAD = d.DIMTAD;
  r.DIMTFILL = d.DIMTFILL;
  r.DIMTMOVE = d.DIMTMOVE;
  r.DIMLUNIT = d.DIMLUNIT;
  r.DIMDEC = d.DIMDEC;
  r.DIMDSEP = d.DIMDSEP;
  r.DIMZIN = d.DIMZIN;
  r.DIMAUNIT = d.DIMAUNIT;
  r.DIMADEC = d.DIMADEC;
  r.DIMAZIN = d.DIMAZIN;
  r.DIMALTD = d.DIMALTD;
  r.DIMALTU = d.DIMALTU;
  r.DIMALTTD = d.DIMALTTD;
  r.DIMALTZ = d.DIMALTZ;
  r.DIMALTTZ = d.DIMALTTZ;
  r.DIMTDEC = d.DIMTDEC;
  r.DIMTOLJ = d.DIMTOLJ;
  r.DIMTZIN = d.DIMTZIN;
  r.DIMATFIT = d.DIMATFIT;
  r.DIMFIT = d.DIMFIT;
  r.DIMFRAC = d.DIMFRAC;
  r.DIMARCSYM = d.DIMARCSYM;
  r.DIMUNIT = d.DIMUNIT;
  r.DIMSD1 = d.DIMSD1;
  r.DIMSD2 = d.DIMSD2;
  r.DIMSE1 = d.DIMSE1;
  r.DIMSE2 = d.DIMSE2;
  r.DIMFXLON = d.DIMFXLON;
  r.DIMSAH = d.DIMSAH;
  r.DIMTIH = d.DIMTIH;
  r.DIMTOH = d.DIMTOH;
  r.DIMTIX = d.DIMTIX;
  r.DIMSOXD = d.DIMSOXD;
  r.DIMTXTDIRECTION = d.DIMTXTDIRECTION;
  r.DIMALT = d.DIMALT;
  r.DIMTOL = d.DIMTOL;
  r.DIMLIM = d.DIMLIM;
  r.DIMTOFL = d.DIMTOFL;
  r.DIMUPT = d.DIMUPT;
  return r;
}

}  // namespace dravelin
