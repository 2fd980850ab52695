#include "dravelin/src/io/dwg/text_readers.hpp"

#include <algorithm>
#include <utility>

#include "dravelin/src/io/dwg/record_access.hpp"

namespace dravelin {

namespace {

// Which steps of the MTEXT body a reading has.
struct MTextLayout {
  bool rect_height = false;      // 2007 on
  bool line_spacing = false;     // 2000 on
  bool background_flags = false; // 2004 on
  bool columns = false;          // 2018
  bool frame_announces_background = false;
  bool extents_width_first = false;  // the embedded form stores the width first
};

// A bit read only when one is left; none left counts as `otherwise`.
bool bit_or(DwgMergedReader& r, bool otherwise) {
  if (r.main.has_error() || r.main.remaining_bits() == 0) return otherwise;
  return r.main.read_bit();
}

DwgMTextData read_body(DwgMergedReader& r, const MTextLayout& layout) {
  DwgMTextData d;
  d.insert_point = read_3bd(r);
  d.normal = read_3bd(r);
  d.x_axis_direction = read_3bd(r);
  d.rect_width = r.main.read_bit_double();
  if (layout.rect_height) d.rect_height = r.main.read_bit_double();
  d.text_height = r.main.read_bit_double();
  d.attachment = r.main.read_bit_short();
  d.drawing_direction = r.main.read_bit_short();
  const double first_extent = r.main.read_bit_double();
  const double second_extent = r.main.read_bit_double();
  d.extents_height = layout.extents_width_first ? second_extent : first_extent;
  d.extents_width = layout.extents_width_first ? first_extent : second_extent;
  d.text = r.read_variable_text();
  d.style_handle = r.read_handle_reference();
  if (layout.line_spacing) {
    d.line_spacing_style = r.main.read_bit_short();
    d.line_spacing_factor = r.main.read_bit_double();
    d.spare_flag = r.main.read_bit();
  }
  if (layout.background_flags) d.background_flags = static_cast<std::uint32_t>(r.main.read_bit_long());
  if ((d.background_flags & 0x01) || (layout.frame_announces_background && (d.background_flags & 0x10))) {
    d.background_scale = r.main.read_bit_double();
    d.background_color = r.read_cmc_color_only();
    d.background_transparency = static_cast<std::uint32_t>(r.main.read_bit_long());
  }
  if (!layout.columns) return d;
  if (!bit_or(r, false)) {
    d.annotative = true;
    return d;
  }
  (void)r.main.read_bit_short();  // version
  (void)r.main.read_bit();        // default flag
  (void)r.read_handle_reference();  // registered application
  (void)r.main.read_bit_long();   // attachment
  (void)read_3bd(r);              // direction
  (void)read_3bd(r);              // insertion point
  for (int i = 0; i < 4; ++i) (void)r.main.read_bit_double();  // rectangle and extents sizes
  d.column_type = r.main.read_bit_short();
  if (d.column_type == 0) return d;
  d.column_count = static_cast<std::int32_t>(r.check_record_array_count(r.main.read_bit_long()));
  d.column_width = r.main.read_bit_double();
  d.column_gutter = r.main.read_bit_double();
  d.column_auto_height = r.main.read_bit();
  d.column_flow_reversed = r.main.read_bit();
  if (d.column_count > 0 && d.column_type == 2 && !d.column_auto_height) {
    // A bit double takes at least two main bits: reserve no more than the record can hold.
    const auto room = static_cast<std::int64_t>(r.bit_reader_remaining_bits() / 2);
    d.column_heights.reserve(static_cast<std::size_t>(std::min<std::int64_t>(d.column_count, room)));
    for (std::int32_t i = 0; i < d.column_count && !r.main.has_error(); ++i)
      d.column_heights.push_back(r.main.read_bit_double());
  }
  return d;
}

MTextLayout record_layout(DwgVersionClass vc, CadVersion version, bool frame) {
  MTextLayout l;
  l.rect_height = vc >= DwgVersionClass::AC21;
  l.line_spacing = vc >= DwgVersionClass::AC15;
  l.background_flags = vc >= DwgVersionClass::AC18;
  l.columns = version >= CadVersion::AC1032;
  l.frame_announces_background = frame;
  return l;
}

}  // namespace

DwgMTextData read_mtext_body(DwgMergedReader& r, DwgVersionClass vc, CadVersion version,
                             bool frame_announces_background) {
  return read_body(r, record_layout(vc, version, frame_announces_background));
}

DwgMTextData read_dwg_mtext(DwgMergedReader& r, DwgVersionClass vc, CadVersion version) {
  if (version < CadVersion::AC1032) return read_mtext_body(r, vc, version, false);
  DwgMergedReader snapshot = snapshot_record_reader(r);
  DwgMTextData first = read_mtext_body(r, vc, version, false);
  if ((first.background_flags & 0x11) != 0x10) return first;
  if (!r.first_stream_error() && r.bit_reader_remaining_bits() == 0) return first;
  DwgMTextData second = read_mtext_body(snapshot, vc, version, true);
  if (!snapshot.first_stream_error() && snapshot.bit_reader_remaining_bits() == 0) {
    r = std::move(snapshot);
    return second;
  }
  r.record_first_error("Invalid frame-only MTEXT layout");
  return first;
}

DwgMTextData read_embedded_mtext(DwgMergedReader& r, CadVersion version) {
  // The abbreviated common data of the embedded object; nothing of it is kept.
  if (r.main.read_2bits() == 0) (void)r.read_handle_reference();
  const std::int64_t reactors = r.check_record_array_count(r.main.read_bit_long());
  for (std::int64_t i = 0; i < reactors && !r.main.has_error(); ++i) (void)r.read_handle_reference();
  if (!bit_or(r, false)) (void)r.read_handle_reference();
  (void)r.main.read_bit();
  if (r.main.read_entity_color().has_color_handle) (void)r.read_handle_reference();
  (void)r.main.read_bit_double();
  (void)r.read_handle_reference();  // layer
  if (r.main.read_2bits() == 3) (void)r.read_handle_reference();
  if (r.main.read_2bits() == 3) (void)r.read_handle_reference();
  (void)r.main.read_byte();
  if (r.main.read_2bits() == 3) (void)r.read_handle_reference();
  for (int i = 0; i < 3; ++i)
    if (r.main.read_bit()) (void)r.read_handle_reference();
  (void)r.main.read_bit_short();
  (void)r.main.read_byte();
  MTextLayout l;
  l.rect_height = l.line_spacing = l.background_flags = l.columns = true;
  l.frame_announces_background = version >= CadVersion::AC1032;
  l.extents_width_first = true;
  return read_body(r, l);
}

DwgTextData read_dwg_text_body(DwgMergedReader& r, DwgVersionClass vc) {
  DwgTextData d;
  double elevation = 0.0;
  if (vc == DwgVersionClass::AC12) {
    elevation = r.main.read_bit_double();
    const auto ip = r.main.read_2raw_double();
    const auto ap = r.main.read_2raw_double();
    d.insert_point = {ip[0], ip[1], elevation};
    d.alignment_point = {ap[0], ap[1], elevation};
    d.normal = read_3bd(r);
    d.thickness = r.main.read_bit_double();
    d.oblique_angle = r.main.read_bit_double();
    d.rotation = r.main.read_bit_double();
    d.height = r.main.read_bit_double();
    d.width_factor = r.main.read_bit_double();
    d.text_value = r.read_variable_text();
    d.generation_flags = r.main.read_bit_short();
    d.horizontal_alignment = r.main.read_bit_short();
    d.vertical_alignment = r.main.read_bit_short();
    return d;
  }
  // A set bit of the data flags leaves its field out.
  const std::uint8_t flags = r.main.read_byte();
  if (!(flags & 0x01)) elevation = r.main.read_raw_double();
  const auto ip = r.main.read_2raw_double();
  d.insert_point = {ip[0], ip[1], elevation};
  d.alignment_point = {0.0, 0.0, elevation};
  if (!(flags & 0x02)) {
    d.alignment_point.x = read_default_double(r, ip[0]);
    d.alignment_point.y = read_default_double(r, ip[1]);
  }
  d.normal = r.main.read_bit_extrusion();
  d.thickness = r.main.read_bit_thickness();
  if (!(flags & 0x04)) d.oblique_angle = r.main.read_raw_double();
  if (!(flags & 0x08)) d.rotation = r.main.read_raw_double();
  d.height = r.main.read_raw_double();
  d.width_factor = flags & 0x10 ? 1.0 : r.main.read_raw_double();
  d.text_value = r.read_variable_text();
  if (!(flags & 0x20)) d.generation_flags = r.main.read_bit_short();
  if (!(flags & 0x40)) d.horizontal_alignment = r.main.read_bit_short();
  if (!(flags & 0x80)) d.vertical_alignment = r.main.read_bit_short();
  return d;
}

DwgTextData read_dwg_text(DwgMergedReader& r, DwgVersionClass vc) {
  DwgTextData d = read_dwg_text_body(r, vc);
  d.style_handle = r.read_handle_reference();
  return d;
}

namespace {

DwgAttributeData read_attribute_fields(DwgMergedReader& r, DwgVersionClass vc, CadVersion version) {
  DwgAttributeData d;
  d.text = read_dwg_text(r, vc);
  if (vc == DwgVersionClass::AC24) d.version = r.main.read_byte();
  if (version >= CadVersion::AC1032) {
    d.attribute_type = r.main.read_byte();
    if (d.attribute_type > 1) {
      d.multiline_text = read_embedded_mtext(r, CadVersion::AC1032);
      const std::int16_t annotative_size = r.main.read_bit_short();
      if (annotative_size > 0) {
        (void)r.main.read_bytes_vec(static_cast<std::uint64_t>(annotative_size));
        (void)r.read_handle_reference();
        (void)r.main.read_bit_short();
      }
      d.text.text_value = d.multiline_text->text;
    }
  }
  d.tag = r.read_variable_text();
  d.field_length = r.main.read_bit_short();
  d.flags = r.main.read_byte();
  if (vc >= DwgVersionClass::AC21) d.lock_position = r.main.read_bit();
  return d;
}

}  // namespace

DwgAttributeData read_dwg_attrib(DwgMergedReader& r, DwgVersionClass vc, CadVersion version) {
  return read_attribute_fields(r, vc, version);
}

DwgAttributeData read_dwg_attdef(DwgMergedReader& r, DwgVersionClass vc, CadVersion version) {
  DwgAttributeData d = read_attribute_fields(r, vc, version);
  if (vc == DwgVersionClass::AC24) (void)r.main.read_byte();  // the definition's own version
  d.prompt = r.read_variable_text();
  return d;
}

}  // namespace dravelin
