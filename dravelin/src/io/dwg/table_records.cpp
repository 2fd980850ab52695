#include "dravelin/src/io/dwg/table_records.hpp"

#include "dravelin/src/io/dwg/header_reader.hpp"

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
