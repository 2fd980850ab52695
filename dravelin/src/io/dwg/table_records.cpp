#include "dravelin/src/io/dwg/table_records.hpp"

#include "dravelin/src/io/dwg/header_reader.hpp"

#include <algorithm>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/object_readers.hpp"
#include "dxf/utf8.hpp"

namespace dravelin {

namespace {

// Record texts with their escapes decoded (the bit reader decodes "\M+" then "\U+").
std::string record_text(DwgMergedReader& r) { return r.read_variable_text(); }

}  // namespace

XrefFlags read_table_xref_flags(DwgMergedReader& r, DwgVersionClass vc) {
  XrefFlags x;
  if (vc <= DwgVersionClass::AC18) {
    x.referenced = r.main.read_bit();
    x.resolved = r.main.read_bit_short() == 256;
    x.dependent = r.main.read_bit();
    return x;
  }
  if (r.main.read_bit_short() == 256) {
    x.resolved = true;
    x.dependent = true;
  }
  return x;
}

DecodedLayer read_dwg_layer_record(DwgMergedReader& r, DwgVersionClass vc, CadVersion version) {
  DecodedLayer l;
  l.name = record_text(r);
  l.xref_dependent = read_table_xref_flags(r, vc).dependent;
  if (vc <= DwgVersionClass::AC12) {
    l.frozen = r.main.read_bit();
    l.off = r.main.read_bit();
    l.frozen_in_new_viewports = r.main.read_bit();
    l.locked = r.main.read_bit();
    l.plotted = true;
    l.line_weight = 0;
  } else {
    const auto flags = static_cast<std::uint16_t>(r.main.read_bit_short());
    l.frozen = flags & 0x01;
    l.off = flags & 0x02;
    l.frozen_in_new_viewports = flags & 0x04;
    l.locked = flags & 0x08;
    l.plotted = flags & 0x10;
    l.line_weight = line_weight_from_index(static_cast<std::uint8_t>((flags >> 5) & 0x1F));
  }
  l.color = r.read_cmc_color();
  l.xref_block = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC15) l.plot_style = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC21) l.material = r.read_handle_reference();
  l.line_type = r.read_handle_reference();
  if (version >= CadVersion::AC1027) l.extra_handle = r.read_handle_reference();
  return l;
}

DecodedTextStyle read_dwg_style_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedTextStyle s;
  s.name = record_text(r);
  s.xref_dependent = read_table_xref_flags(r, vc).dependent;
  s.vertical = r.main.read_bit();
  s.is_shape_file = r.main.read_bit();
  s.fixed_height = r.main.read_bit_double();
  s.width_factor = r.main.read_bit_double();
  s.oblique_angle = r.main.read_bit_double();
  s.generation_flags = r.main.read_byte();
  s.last_height = r.main.read_bit_double();
  s.font_name = record_text(r);
  s.big_font_name = record_text(r);
  s.xref_block = r.read_handle_reference();
  return s;
}

DecodedAppId read_dwg_appid_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedAppId a;
  a.name = record_text(r);
  (void)read_table_xref_flags(r, vc);
  a.flag_byte = r.main.read_byte();
  a.xref_block = r.read_handle_reference();
  return a;
}

DecodedVx read_dwg_vx_record(DwgMergedReader& r) {
  DecodedVx v;
  v.name = record_text(r);
  v.xref.referenced = r.main.read_bit();
  v.xref.resolved = r.main.read_bit_short() == 256;
  v.xref.dependent = r.main.read_bit();
  v.on = r.main.read_bit();
  v.xref_block = r.read_handle_reference();
  v.viewport = r.read_handle_reference();
  v.previous = r.read_handle_reference();
  return v;
}

DecodedBlockHeader read_dwg_block_header_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedBlockHeader b;
  b.name = record_text(r);
  (void)read_table_xref_flags(r, vc);
  b.anonymous = r.main.read_bit();
  b.has_attributes = r.main.read_bit();
  b.is_xref = r.main.read_bit();
  b.is_xref_overlay = r.main.read_bit();
  const bool xref = b.is_xref || b.is_xref_overlay;
  if (vc >= DwgVersionClass::AC15) b.loaded = r.main.read_bit();
  if (vc >= DwgVersionClass::AC18 && !xref) b.owned_count = static_cast<std::int32_t>(r.read_checked_count());
  b.base_point = r.main.read_3bit_double();
  b.xref_path = record_text(r);
  std::size_t inserts = 0;
  if (vc >= DwgVersionClass::AC15) {
    // One byte per insert until a 0 byte; a read past the end gives 0 and so ends them.
    while (r.main.read_byte() != 0) ++inserts;
    b.description = record_text(r);
    b.preview_size = r.read_checked_count();
    if (*b.preview_size >= 1) b.preview = r.main.read_bytes_vec(static_cast<std::uint64_t>(*b.preview_size));
  }
  if (vc >= DwgVersionClass::AC21) {
    b.insert_units = r.main.read_bit_short();
    b.explodable = r.main.read_bit();
    b.block_scaling = r.main.read_byte();
  }
  b.null_handle = r.read_handle_reference();
  b.block_entity = r.read_handle_reference();
  if ((vc == DwgVersionClass::AC12 || vc == DwgVersionClass::AC15) && !xref) {
    b.first_entity = r.read_handle_reference();
    b.last_entity = r.read_handle_reference();
  }
  if (b.owned_count)
    for (std::int32_t i = 0; i < *b.owned_count; ++i) b.owned_entities.push_back(r.read_handle_reference());
  b.endblk_entity = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC15) {
    for (std::size_t i = 0; i < inserts && !r.main.has_error(); ++i) b.insert_handles.push_back(r.read_handle_reference());
    b.layout = r.read_handle_reference();
  }
  return b;
}

}  // namespace dravelin

namespace dravelin {

namespace {

// The 4 view-mode bits of a VIEW or VPORT record, in the order of DXF 71's bits 1, 2, 4, 16.
std::uint8_t tr_read_view_mode(DwgMergedReader& r) {
  std::uint8_t m = 0;
  if (r.main.read_bit()) m |= 1;
  if (r.main.read_bit()) m |= 2;
  if (r.main.read_bit()) m |= 4;
  if (r.main.read_bit()) m |= 16;
  return m;
}

// The camera fields after the height (and the VPORT's aspect ratio and centre) up to the
// ambient colour, shared by VIEW and VPORT.
void tr_read_camera_tail(DwgMergedReader& r, DwgVersionClass vc, DecodedViewCamera& c) {
  c.target = r.main.read_3bit_double();
  c.direction = r.main.read_3bit_double();
  c.twist = r.main.read_bit_double();
  c.lens_length = r.main.read_bit_double();
  c.front_clip = r.main.read_bit_double();
  c.back_clip = r.main.read_bit_double();
  c.view_mode = tr_read_view_mode(r);
  if (vc >= DwgVersionClass::AC15) c.render_mode = r.main.read_byte();
  if (vc >= DwgVersionClass::AC21) {
    c.use_default_lights = r.main.read_bit();
    c.default_lighting_type = r.main.read_byte();
    c.brightness = r.main.read_bit_double();
    c.contrast = r.main.read_bit_double();
    c.ambient_color = r.read_cmc_color_only();
  }
}

std::string tr_decode_dash_text(const DwgMergedReader& r, std::span<const std::uint8_t> bytes) {
  const DecodedBytes decoded =
      decode_with_code_page(r.main.code_page(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return expand_unicode_escapes(decode_mbcs_escapes(decoded.text));
}

}  // namespace

DecodedLtype read_dwg_ltype_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedLtype l;
  l.name = record_text(r);
  l.xref_dependent = read_table_xref_flags(r, vc).dependent;
  l.description = record_text(r);
  l.pattern_length = r.main.read_bit_double();
  l.alignment = r.main.read_byte();
  const std::uint8_t count = r.main.read_byte();
  bool any_text = false;
  for (std::uint8_t i = 0; i < count && !record_failed(r); ++i) {
    LtypeDash d;
    d.length = r.main.read_bit_double();
    d.shape_code = static_cast<std::uint16_t>(r.main.read_bit_short());
    d.x_offset = r.main.read_raw_double();
    d.y_offset = r.main.read_raw_double();
    d.scale = r.main.read_bit_double();
    d.rotation = r.main.read_bit_double();
    d.shape_flags = static_cast<std::uint16_t>(r.main.read_bit_short());
    if (record_failed(r)) break;
    any_text = any_text || (d.shape_flags & 0x02) != 0;
    l.dashes.push_back(std::move(d));
  }
  if (vc < DwgVersionClass::AC21) {
    std::array<std::uint8_t, 256> area{};
    r.main.read_bytes_into(area);
    for (LtypeDash& d : l.dashes) {
      if (!(d.shape_flags & 0x02)) continue;
      const std::size_t from = std::min<std::size_t>(d.shape_code, 255);
      std::size_t to = from;
      while (to < area.size() && area[to] != 0) ++to;
      d.text = tr_decode_dash_text(r, std::span<const std::uint8_t>(area).subspan(from, to - from));
    }
  } else if (any_text) {
    std::array<std::uint8_t, 512> area{};
    r.main.read_bytes_into(area);
    for (LtypeDash& d : l.dashes) {
      if (!(d.shape_flags & 0x02) || d.shape_code >= 511) continue;
      std::vector<char16_t> units;
      for (std::size_t at = d.shape_code; at + 1 < area.size(); at += 2) {
        const auto unit = static_cast<char16_t>(area[at] | (area[at + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
        if (at >= 509) break;
      }
      ovik::dxf::append_utf16_as_utf8(d.text, units.data(), units.size());
    }
  }
  l.xref_block_handle = r.read_handle_reference();
  for (std::size_t i = 0; i < l.dashes.size() && !record_failed(r); ++i) {
    const std::uint64_t h = r.read_handle_reference();
    if (record_failed(r)) break;
    l.dash_style_handles.push_back(h);
  }
  return l;
}

DecodedView read_dwg_view_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedView v;
  v.name = record_text(r);
  v.xref_flags = read_table_xref_flags(r, vc);
  v.camera.height = r.main.read_bit_double();
  v.width = r.main.read_bit_double();
  v.center = r.main.read_2raw_double();
  tr_read_camera_tail(r, vc, v.camera);
  v.paper_space = r.main.read_bit();
  if (vc >= DwgVersionClass::AC15) v.has_ucs = r.main.read_bit();
  if (v.has_ucs) {
    v.ucs_origin = r.main.read_3bit_double();
    v.ucs_x_axis = r.main.read_3bit_double();
    v.ucs_y_axis = r.main.read_3bit_double();
    v.ucs_elevation = r.main.read_bit_double();
    v.ucs_ortho_type = r.main.read_bit_short();
  }
  if (vc >= DwgVersionClass::AC21) v.camera_plottable = r.main.read_bit();
  v.xref_block = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC21) {
    v.background = r.read_handle_reference();
    v.visual_style = r.read_handle_reference();
    v.sun = r.read_handle_reference();
  }
  if (v.has_ucs) {
    v.base_ucs = r.read_handle_reference();
    v.named_ucs = r.read_handle_reference();
  }
  if (vc >= DwgVersionClass::AC21) v.live_section = r.read_handle_reference();
  return v;
}

DecodedVPort read_dwg_vport_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedVPort v;
  v.name = record_text(r);
  v.xref_flags = read_table_xref_flags(r, vc);
  v.camera.height = r.main.read_bit_double();
  v.aspect_ratio = r.main.read_bit_double();
  v.center = r.main.read_2raw_double();
  tr_read_camera_tail(r, vc, v.camera);
  v.lower_left = r.main.read_2raw_double();
  v.upper_right = r.main.read_2raw_double();
  v.ucs_follow = r.main.read_bit();
  v.circle_zoom = r.main.read_bit_short();
  v.fast_zoom = r.main.read_bit();
  if (r.main.read_bit()) v.ucs_icon |= 1;
  if (r.main.read_bit()) v.ucs_icon |= 2;
  v.grid_on = r.main.read_bit();
  v.grid_spacing = r.main.read_2raw_double();
  v.snap_on = r.main.read_bit();
  v.snap_style = r.main.read_bit();
  v.snap_isopair = r.main.read_bit_short();
  v.snap_rotation = r.main.read_bit_double();
  v.snap_base = r.main.read_2raw_double();
  v.snap_spacing = r.main.read_2raw_double();
  if (vc >= DwgVersionClass::AC15) {
    v.reserved_bit = r.main.read_bit();
    v.ucs_per_viewport = r.main.read_bit();
    v.ucs_origin = r.main.read_3bit_double();
    v.ucs_x_axis = r.main.read_3bit_double();
    v.ucs_y_axis = r.main.read_3bit_double();
    v.ucs_elevation = r.main.read_bit_double();
    v.ucs_ortho_type = r.main.read_bit_short();
  }
  if (vc >= DwgVersionClass::AC21) {
    v.grid_flags = r.main.read_bit_short();
    v.grid_major = r.main.read_bit_short();
  }
  v.xref_block = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC21) {
    v.background = r.read_handle_reference();
    v.visual_style = r.read_handle_reference();
    v.sun = r.read_handle_reference();
  }
  if (vc >= DwgVersionClass::AC15) {
    v.named_ucs = r.read_handle_reference();
    v.base_ucs = r.read_handle_reference();
  }
  return v;
}

DecodedDimStyle read_dwg_dimstyle_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedDimStyle d;
  d.name = record_text(r);
  d.xref_flags = read_table_xref_flags(r, vc);
  auto& m = r.main;
  const auto B = [&m] { return m.read_bit(); };
  const auto BD = [&m] { return m.read_bit_double(); };
  const auto BS = [&m] { return m.read_bit_short(); };
  const auto RC = [&m] { return static_cast<std::int16_t>(m.read_byte()); };
  const auto T = [&r] { return r.read_variable_text(); };
  const auto CMC = [&r] { return r.read_cmc_color_only(); };
  if (vc == DwgVersionClass::AC12) {
    for (bool* f : {&d.DIMTOL, &d.DIMLIM, &d.DIMTIH, &d.DIMTOH, &d.DIMSE1, &d.DIMSE2, &d.DIMALT, &d.DIMTOFL, &d.DIMSAH,
                    &d.DIMTIX, &d.DIMSOXD})
      *f = B();
    d.DIMALTD = RC();
    d.DIMZIN = RC();
    d.DIMSD1 = B();
    d.DIMSD2 = B();
    d.DIMTOLJ = RC();
    d.DIMJUST = RC();
    d.DIMFIT = RC();
    d.DIMUPT = B();
    for (std::int16_t* f : {&d.DIMTZIN, &d.DIMALTZ, &d.DIMALTTZ, &d.DIMTAD}) *f = RC();
    for (std::int16_t* f : {&d.DIMUNIT, &d.DIMAUNIT, &d.DIMDEC, &d.DIMTDEC, &d.DIMALTU, &d.DIMALTTD}) *f = BS();
    for (double* f : {&d.DIMSCALE, &d.DIMASZ, &d.DIMEXO, &d.DIMDLI, &d.DIMEXE, &d.DIMRND, &d.DIMDLE, &d.DIMTP, &d.DIMTM,
                      &d.DIMTXT, &d.DIMCEN, &d.DIMTSZ, &d.DIMALTF, &d.DIMLFAC, &d.DIMTVP, &d.DIMTFAC, &d.DIMGAP})
      *f = BD();
    for (std::string* f : {&d.DIMPOST, &d.DIMAPOST, &d.DIMBLK, &d.DIMBLK1, &d.DIMBLK2}) *f = T();
    d.DIMCLRD = CMC();
    d.DIMCLRE = CMC();
    d.DIMCLRT = CMC();
  } else if (vc >= DwgVersionClass::AC15) {
    const bool r21 = vc >= DwgVersionClass::AC21;
    d.DIMPOST = T();
    d.DIMAPOST = T();
    for (double* f : {&d.DIMSCALE, &d.DIMASZ, &d.DIMEXO, &d.DIMDLI, &d.DIMEXE, &d.DIMRND, &d.DIMDLE, &d.DIMTP, &d.DIMTM})
      *f = BD();
    if (r21) {
      d.DIMFXL = BD();
      d.DIMJOGANG = BD();
      d.DIMTFILL = BS();
      d.DIMTFILLCLR = CMC();
    }
    for (bool* f : {&d.DIMTOL, &d.DIMLIM, &d.DIMTIH, &d.DIMTOH, &d.DIMSE1, &d.DIMSE2}) *f = B();
    d.DIMTAD = BS();
    d.DIMZIN = BS();
    d.DIMAZIN = BS();
    if (r21) d.DIMARCSYM = BS();
    for (double* f : {&d.DIMTXT, &d.DIMCEN, &d.DIMTSZ, &d.DIMALTF, &d.DIMLFAC, &d.DIMTVP, &d.DIMTFAC, &d.DIMGAP,
                      &d.DIMALTRND})
      *f = BD();
    d.DIMALT = B();
    d.DIMALTD = BS();
    for (bool* f : {&d.DIMTOFL, &d.DIMSAH, &d.DIMTIX, &d.DIMSOXD}) *f = B();
    d.DIMCLRD = CMC();
    d.DIMCLRE = CMC();
    d.DIMCLRT = CMC();
    for (std::int16_t* f : {&d.DIMADEC, &d.DIMDEC, &d.DIMTDEC, &d.DIMALTU, &d.DIMALTTD, &d.DIMAUNIT, &d.DIMFRAC,
                            &d.DIMLUNIT, &d.DIMDSEP, &d.DIMTMOVE, &d.DIMJUST})
      *f = BS();
    d.DIMSD1 = B();
    d.DIMSD2 = B();
    for (std::int16_t* f : {&d.DIMTOLJ, &d.DIMTZIN, &d.DIMALTZ, &d.DIMALTTZ}) *f = BS();
    d.DIMUPT = B();
    d.DIMATFIT = BS();
    if (r21) d.DIMFXLON = B();
    if (vc >= DwgVersionClass::AC24) {
      d.DIMTXTDIRECTION = B();
      d.DIMALTMZF = BD();
      d.DIMALTMZS = T();
      d.DIMMZF = BD();
      d.DIMMZS = T();
    }
    d.DIMLWD = BS();
    d.DIMLWE = BS();
  }
  (void)B();
  d.xref_block = r.read_handle_reference();
  d.DIMTXSTY = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC15) {
    d.DIMLDRBLK = r.read_handle_reference();
    d.DIMBLK_handle = r.read_handle_reference();
    d.DIMBLK1_handle = r.read_handle_reference();
    d.DIMBLK2_handle = r.read_handle_reference();
  }
  if (vc >= DwgVersionClass::AC21) {
    d.DIMLTYPE = r.read_handle_reference();
    d.DIMLTEX1 = r.read_handle_reference();
    d.DIMLTEX2 = r.read_handle_reference();
  }
  return d;
}

}  // namespace dravelin
