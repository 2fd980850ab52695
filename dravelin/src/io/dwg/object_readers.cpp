#include "dravelin/src/io/dwg/object_readers.hpp"

#include <bit>
#include <cstring>
#include <limits>

#include "dravelin/src/io/code_page.hpp"
#include "dxf/utf8.hpp"

namespace dravelin {

namespace {

DwgPoint2 xr_read_2bd(DwgMergedReader& r) {
  const auto p = r.main.read_2bit_double();
  return {p[0], p[1]};
}

DwgPoint2 xr_read_2rd(DwgMergedReader& r) {
  const auto p = r.main.read_2raw_double();
  return {p[0], p[1]};
}

// Little-endian values of the XRECORD block; the caller has checked the length.
std::uint64_t xr_le(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
  return v;
}

double xr_le_double(std::span<const std::uint8_t> b, std::size_t at) { return std::bit_cast<double>(xr_le(b, at, 8)); }

enum class XRecordValueForm : std::uint8_t { handle, text, binary, point, real, int64, int16, int32, byte, boolean, unknown };

bool xr_in(std::int32_t n, std::int32_t lo, std::int32_t hi) { return n >= lo && n <= hi; }

XRecordValueForm xr_form_of(std::int32_t n) {
  if (n < 0 || n == 5 || n == 105 || xr_in(n, 320, 369) || xr_in(n, 390, 399) || n == 1005 || n == 480 || n == 481)
    return XRecordValueForm::handle;
  if (xr_in(n, 0, 9) || xr_in(n, 100, 102) || xr_in(n, 300, 309) || xr_in(n, 410, 419) || xr_in(n, 430, 439) || xr_in(n, 470, 479) ||
      n == 999 || xr_in(n, 1000, 1003))
    return XRecordValueForm::text;
  if (n == 1004 || xr_in(n, 310, 319)) return XRecordValueForm::binary;
  if (xr_in(n, 10, 37) || xr_in(n, 110, 139) || xr_in(n, 210, 269) || xr_in(n, 1010, 1039) || xr_in(n, 1043, 1069))
    return XRecordValueForm::point;
  if (xr_in(n, 38, 59) || xr_in(n, 140, 149) || xr_in(n, 460, 469) || xr_in(n, 1040, 1042)) return XRecordValueForm::real;
  if (xr_in(n, 150, 169)) return XRecordValueForm::int64;
  if (xr_in(n, 60, 79) || xr_in(n, 170, 179) || xr_in(n, 270, 279) || xr_in(n, 370, 389) || xr_in(n, 400, 409) || n == 1070)
    return XRecordValueForm::int16;
  if (xr_in(n, 80, 99) || xr_in(n, 420, 429) || xr_in(n, 440, 459) || n == 1071) return XRecordValueForm::int32;
  if (xr_in(n, 280, 289)) return XRecordValueForm::byte;
  if (xr_in(n, 290, 299)) return XRecordValueForm::boolean;
  return XRecordValueForm::unknown;
}

DwgReferenceKind xr_reference_kind_of(std::uint8_t code) {
  switch (code) {
    case 2: return DwgReferenceKind::soft_owner;
    case 3: return DwgReferenceKind::hard_owner;
    case 4: return DwgReferenceKind::soft_pointer;
    case 5: return DwgReferenceKind::hard_pointer;
    default: return DwgReferenceKind::none;
  }
}

// A count from the record, refused (as 0) when the record cannot hold it.
std::size_t xr_checked(DwgMergedReader& r, std::int64_t n) {
  return static_cast<std::size_t>(r.check_record_array_count(n));
}

}  // namespace

bool record_failed(const DwgMergedReader& r) noexcept {
  return r.main.has_error() || (r.text && r.text->has_error()) || (r.handle && r.handle->has_error());
}

std::string truncate_at_control_char(std::string_view text) {
  // Every byte of a UTF-8 sequence is 0x80 or above, so a byte below 0x20 is always a character.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20) return std::string(text.substr(0, i));
  return std::string(text);
}

DwgDictionaryData read_dwg_dictionary(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDictionaryData d;
  const std::size_t count = xr_checked(r, r.main.read_bit_long());
  if (r.version == CadVersion::AC1014) {
    d.hard_owner = r.main.read_byte() != 0;
  } else if (vc >= DwgVersionClass::AC15) {
    d.cloning_flag = static_cast<std::uint16_t>(r.main.read_bit_short());
    d.hard_owner = r.main.read_byte() != 0;
  }
  for (std::size_t i = 0; i < count && !record_failed(r); ++i) {
    std::string name = truncate_at_control_char(r.read_variable_text());
    const std::uint64_t h = r.read_handle_reference();
    if (record_failed(r)) break;
    d.entries.emplace_back(std::move(name), h);
  }
  return d;
}

DwgDictionaryWithDefaultData read_dwg_dictionarywdflt(DwgMergedReader& r) {
  DwgDictionaryWithDefaultData d;
  const std::size_t count = xr_checked(r, r.main.read_bit_long());
  d.cloning_flag = static_cast<std::uint16_t>(r.main.read_bit_short());
  d.hard_owner = r.main.read_byte() != 0;
  for (std::size_t i = 0; i < count && !record_failed(r); ++i) {
    std::string name = truncate_at_control_char(r.read_variable_text());
    const std::uint64_t h = r.read_handle_reference();
    if (record_failed(r)) break;
    d.entries.emplace_back(std::move(name), h);
  }
  d.default_entry_handle = r.read_handle_reference();
  return d;
}

DwgDictionaryVarData read_dwg_dictionaryvar(DwgMergedReader& r) {
  DwgDictionaryVarData d;
  d.schema_number = r.main.read_byte();
  d.value = r.read_variable_text();
  return d;
}

std::vector<DwgXRecordItem> parse_xrecord_block(std::span<const std::uint8_t> b, bool utf16, bool& complete) {
  std::vector<DwgXRecordItem> out;
  std::size_t at = 0;
  const std::size_t size = b.size();
  complete = true;
  // `need` bytes from `at` lie within the block (no sum can wrap: both are below the size).
  auto fits = [&](std::size_t need) { return need <= size - at; };
  while (size - at >= 2) {
    const auto code = static_cast<std::int32_t>(static_cast<std::int16_t>(xr_le(b, at, 2)));
    const std::size_t start = at;
    at += 2;
    DwgXRecordValue value;
    bool ok = true;
    switch (xr_form_of(code)) {
      case XRecordValueForm::handle:
        if ((ok = fits(8))) value = xr_le(b, at, 8), at += 8;
        break;
      case XRecordValueForm::text:
        if (utf16) {
          if (!(ok = fits(2))) break;
          const std::size_t n = xr_le(b, at, 2);
          if (!(ok = fits(2 + 2 * n))) break;
          std::vector<char16_t> units(n);
          for (std::size_t i = 0; i < n; ++i) units[i] = static_cast<char16_t>(xr_le(b, at + 2 + 2 * i, 2));
          std::string s;
          ovik::dxf::append_utf16_as_utf8(s, units.data(), units.size());
          value = std::move(s);
          at += 2 + 2 * n;
        } else {
          if (!(ok = fits(3))) break;
          const std::size_t n = xr_le(b, at, 2);
          const std::uint8_t page = b[at + 2];
          if (!(ok = fits(3 + n))) break;
          const std::string_view bytes(reinterpret_cast<const char*>(b.data() + at + 3), n);
          const DecodedBytes decoded = decode_with_code_page(encoding_of_code_page_index(page), bytes);
          value = expand_unicode_escapes(decode_mbcs_escapes(decoded.text));
          at += 3 + n;
        }
        break;
      case XRecordValueForm::binary: {
        if (!(ok = fits(1))) break;
        const std::size_t n = b[at];
        if (!(ok = fits(1 + n))) break;
        value = std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                          b.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        at += 1 + n;
        break;
      }
      case XRecordValueForm::point:
        if ((ok = fits(24))) value = DwgPoint3{xr_le_double(b, at), xr_le_double(b, at + 8), xr_le_double(b, at + 16)}, at += 24;
        break;
      case XRecordValueForm::real:
        if ((ok = fits(8))) value = xr_le_double(b, at), at += 8;
        break;
      case XRecordValueForm::int64:
        if ((ok = fits(8))) value = static_cast<std::int64_t>(xr_le(b, at, 8)), at += 8;
        break;
      case XRecordValueForm::int16:
        if ((ok = fits(2))) value = static_cast<std::int16_t>(xr_le(b, at, 2)), at += 2;
        break;
      case XRecordValueForm::int32:
        if ((ok = fits(4))) value = static_cast<std::int32_t>(xr_le(b, at, 4)), at += 4;
        break;
      case XRecordValueForm::byte:
        if ((ok = fits(1))) value = b[at], at += 1;
        break;
      case XRecordValueForm::boolean:
        if ((ok = fits(1))) value = b[at] != 0, at += 1;
        break;
      case XRecordValueForm::unknown: ok = false; break;
    }
    if (!ok) {
      at = start;
      complete = false;
      return out;
    }
    out.push_back(DwgXRecordItem{code, std::move(value)});
  }
  complete = at == size;
  return out;
}

DwgXRecordData read_dwg_xrecord(DwgMergedReader& r) {
  DwgXRecordData x;
  const std::int64_t n = r.check_item_count(r.main.read_bit_long(), 8);
  x.data_byte_count = static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
  if (n > 0) x.data_bytes = r.main.read_bytes_vec(static_cast<std::uint64_t>(n));
  if (r.version >= CadVersion::AC1015) x.cloning_flag = static_cast<std::uint16_t>(r.main.read_bit_short());
  x.values = parse_xrecord_block(x.data_bytes, r.version >= CadVersion::AC1021, x.values_complete);

  DwgBitReader& ids = r.handle ? *r.handle : r.main;
  while (!record_failed(r) && ids.remaining_bits() >= 8) {
    // The reference code tells the kind of the link; the reader itself keeps only the handle.
    const std::int64_t at = ids.bit_position();
    const std::uint8_t code = static_cast<std::uint8_t>(ids.read_byte() >> 4);
    ids.seek_bits(at);
    const std::uint64_t h = r.read_handle_reference_from(r.own_handle);
    if (h == 0 || record_failed(r)) break;
    x.object_ids.emplace_back(h, code <= 5 ? xr_reference_kind_of(code) : DwgReferenceKind::none);
  }

  std::size_t next = 0;
  for (DwgXRecordItem& v : x.values) {
    if (!xr_in(v.group_code, 330, 369)) continue;
    if (next >= x.object_ids.size()) break;
    v.value = x.object_ids[next++].first;
  }
  return x;
}

DwgGroupData read_dwg_group(DwgMergedReader& r) {
  DwgGroupData g;
  g.description = r.read_variable_text();
  g.unnamed_flag = r.main.read_bit_short();
  g.selectable = r.main.read_bit_short() != 0;
  const std::size_t count = xr_checked(r, r.main.read_bit_long());
  for (std::size_t i = 0; i < count && !record_failed(r); ++i) {
    const std::uint64_t h = r.read_handle_reference();
    if (record_failed(r)) break;
    g.entity_handles.push_back(h);
  }
  return g;
}

DwgScaleData read_dwg_scale(DwgMergedReader& r) {
  DwgScaleData s;
  s.scale_flags = r.main.read_bit_short();
  s.name = r.read_variable_text();
  s.paper_units = r.main.read_bit_double();
  s.drawing_units = r.main.read_bit_double();
  s.is_unit_scale = r.main.read_bit();
  return s;
}

DwgSortEntsTableData read_dwg_sortentstable(DwgMergedReader& r) {
  DwgSortEntsTableData t;
  const std::size_t count = xr_checked(r, r.main.read_bit_long());
  std::vector<std::uint64_t> sort_handles;
  for (std::size_t i = 0; i < count && !record_failed(r); ++i) sort_handles.push_back(r.read_main_handle_reference());
  t.block_owner_handle = r.read_handle_reference();
  for (std::size_t i = 0; i < sort_handles.size() && !record_failed(r); ++i) {
    const std::uint64_t entity = r.read_handle_reference();
    if (record_failed(r)) break;
    t.entries.emplace_back(entity, sort_handles[i]);
  }
  return t;
}

DwgDbColorData read_dwg_dbcolor(DwgMergedReader& r) {
  DwgDbColorData c;
  const auto index = static_cast<std::uint16_t>(r.main.read_bit_short());
  if (r.version < CadVersion::AC1018) {
    if (index == 0) c.color = CadColor::by_block();
    else if (index == 256) c.color = CadColor::by_layer();
    else if (index == 257) c.color = CadColor::by_entity();
    else if (index <= 255) c.color = CadColor::index(static_cast<std::uint8_t>(index));
    else if (index <= 32767) c.color = CadColor::index(7);
    else {
      const int magnitude = -static_cast<int>(static_cast<std::int16_t>(index));
      c.color = CadColor::index(static_cast<std::uint8_t>(magnitude < 255 ? magnitude : 255));
    }
    return c;
  }
  const auto word = static_cast<std::uint32_t>(r.main.read_bit_long());
  const std::uint8_t flags = r.main.read_byte();
  if (flags & 0x01) c.color_name = r.read_variable_text();
  if (flags & 0x02) c.book_name = r.read_variable_text();
  switch (word >> 24) {
    case 0xC0: c.color = CadColor::by_layer(); break;
    case 0xC1: c.color = CadColor::by_block(); break;
    case 0xC3: c.color = (word & 0xFF) == 0 ? CadColor::by_block() : CadColor::index(static_cast<std::uint8_t>(word));
      break;
    case 0xC8: c.color = CadColor::by_entity(); break;
    default:
      c.color = CadColor::rgb(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                              static_cast<std::uint8_t>(word));
  }
  return c;
}

DwgPlotSettingsData read_dwg_plotsettings(DwgMergedReader& r, DwgVersionClass vc) {
  DwgPlotSettingsData p;
  p.page_setup_name = r.read_variable_text();
  p.printer_config_name = r.read_variable_text();
  p.plot_layout_flags = static_cast<std::uint16_t>(r.main.read_bit_short());
  p.left_margin = r.main.read_bit_double();
  p.bottom_margin = r.main.read_bit_double();
  p.right_margin = r.main.read_bit_double();
  p.top_margin = r.main.read_bit_double();
  p.paper_width = r.main.read_bit_double();
  p.paper_height = r.main.read_bit_double();
  p.paper_size_name = r.read_variable_text();
  p.plot_origin = xr_read_2bd(r);
  p.plot_paper_units = r.main.read_bit_short();
  p.plot_rotation = r.main.read_bit_short();
  p.plot_type = r.main.read_bit_short();
  p.window_min = xr_read_2bd(r);
  p.window_max = xr_read_2bd(r);
  if (vc == DwgVersionClass::AC12 || vc == DwgVersionClass::AC15) p.plot_view_name = r.read_variable_text();
  p.real_world_units = r.main.read_bit_double();
  p.drawing_units = r.main.read_bit_double();
  p.current_style_sheet = r.read_variable_text();
  p.scale_type = r.main.read_bit_short();
  p.scale_factor = r.main.read_bit_double();
  p.paper_image_origin = xr_read_2bd(r);
  if (vc >= DwgVersionClass::AC18) {
    p.shade_plot_mode = r.main.read_bit_short();
    p.shade_plot_resolution = r.main.read_bit_short();
    p.shade_plot_dpi = r.main.read_bit_short();
    p.plot_view_handle = r.read_handle_reference();
  }
  if (vc >= DwgVersionClass::AC21) p.visual_style_handle = r.read_handle_reference();
  return p;
}

DwgLayoutData read_dwg_layout(DwgMergedReader& r, DwgVersionClass vc) {
  DwgLayoutData l;
  l.plot_settings = read_dwg_plotsettings(r, vc);
  l.name = r.read_variable_text();
  l.tab_order = r.main.read_bit_short();
  l.layout_flags = r.main.read_bit_short();
  l.ucs_origin = r.main.read_3bit_double();
  l.limits_min = xr_read_2rd(r);
  l.limits_max = xr_read_2rd(r);
  l.insertion_base = r.main.read_3bit_double();
  l.ucs_x_axis = r.main.read_3bit_double();
  l.ucs_y_axis = r.main.read_3bit_double();
  l.elevation = r.main.read_bit_double();
  l.ortho_view_type = r.main.read_bit_short();
  l.extents_min = r.main.read_3bit_double();
  l.extents_max = r.main.read_3bit_double();
  if (vc >= DwgVersionClass::AC18) l.viewport_count = static_cast<std::int32_t>(xr_checked(r, r.main.read_bit_long()));
  l.paper_space_block_handle = r.read_handle_reference();
  l.last_active_viewport_handle = r.read_handle_reference();
  l.base_ucs_handle = r.read_handle_reference();
  l.named_ucs_handle = r.read_handle_reference();
  for (std::int32_t i = 0; i < l.viewport_count && !record_failed(r); ++i) {
    const std::uint64_t h = r.read_handle_reference();
    if (record_failed(r)) break;
    l.viewport_handles.push_back(h);
  }
  return l;
}

DwgMLineStyleData read_dwg_mlinestyle(DwgMergedReader& r, DwgVersionClass, CadVersion version) {
  DwgMLineStyleData m;
  m.name = r.read_variable_text();
  m.description = r.read_variable_text();
  m.mlinestyle_flags = r.main.read_bit_short();
  m.fill_color = r.read_cmc_color_only();
  m.start_angle = r.main.read_bit_double();
  m.end_angle = r.main.read_bit_double();
  const std::uint8_t count = r.main.read_byte();
  for (std::uint8_t i = 0; i < count && !record_failed(r); ++i) {
    DwgMLineStyleElementData e;
    e.offset = r.main.read_bit_double();
    e.color = r.read_cmc_color_only();
    if (version >= CadVersion::AC1032) e.linetype_ref = static_cast<std::int64_t>(r.read_handle_reference());
    else e.linetype_ref = r.main.read_bit_short();
    if (record_failed(r)) break;
    m.elements.push_back(e);
  }
  return m;
}

DwgMLineData read_dwg_mline(DwgMergedReader& r) {
  DwgMLineData m;
  m.scale = r.main.read_bit_double();
  m.justification = r.main.read_byte();
  m.base_point = r.main.read_3bit_double();
  m.normal = r.main.read_3bit_double();
  m.open_closed = static_cast<std::uint16_t>(r.main.read_bit_short());
  m.line_count = r.main.read_byte();
  m.vertex_count = static_cast<std::int16_t>(xr_checked(r, r.main.read_bit_short()));
  for (std::int16_t v = 0; v < m.vertex_count && !record_failed(r); ++v) {
    DwgMLineVertex vertex;
    vertex.point = r.main.read_3bit_double();
    vertex.vertex_direction = r.main.read_3bit_double();
    vertex.miter_direction = r.main.read_3bit_double();
    for (std::uint8_t l = 0; l < m.line_count && !record_failed(r); ++l) {
      DwgMLineSegment s;
      const std::size_t segments = xr_checked(r, r.main.read_bit_short());
      for (std::size_t i = 0; i < segments && !record_failed(r); ++i) s.segment_parameters.push_back(r.main.read_bit_double());
      const std::size_t fills = xr_checked(r, r.main.read_bit_short());
      for (std::size_t i = 0; i < fills && !record_failed(r); ++i) s.fill_parameters.push_back(r.main.read_bit_double());
      vertex.lines.push_back(std::move(s));
    }
    if (record_failed(r)) break;
    m.vertices.push_back(std::move(vertex));
  }
  m.style_handle = r.read_handle_reference();
  return m;
}

DwgMLeaderStyleData read_dwg_mleaderstyle(DwgMergedReader& r, DwgVersionClass vc, CadVersion version) {
  DwgMLeaderStyleData s;
  if (vc >= DwgVersionClass::AC24) (void)r.main.read_bit_short();
  s.content_type = r.main.read_bit_short();
  s.multileader_draw_order = r.main.read_bit_short();
  s.leader_draw_order = r.main.read_bit_short();
  s.max_leader_points = r.main.read_bit_long();
  s.first_segment_angle = r.main.read_bit_double();
  s.second_segment_angle = r.main.read_bit_double();
  s.leader_line_type = r.main.read_bit_short();
  s.leader_line_color = r.read_cmc_color_only();
  s.leader_line_type_handle = r.read_handle_reference();
  s.leader_line_weight = r.main.read_bit_long();
  s.landing_enabled = r.main.read_bit();
  s.landing_gap = r.main.read_bit_double();
  s.dogleg_enabled = r.main.read_bit();
  s.dogleg_length = r.main.read_bit_double();
  s.description = r.read_variable_text();
  s.arrowhead_handle = r.read_handle_reference();
  s.arrowhead_size = r.main.read_bit_double();
  s.default_text = r.read_variable_text();
  s.text_style_handle = r.read_handle_reference();
  s.text_left_attachment = r.main.read_bit_short();
  s.text_right_attachment = r.main.read_bit_short();
  s.text_angle_type = r.main.read_bit_short();
  s.text_alignment_type = r.main.read_bit_short();
  s.text_color = r.read_cmc_color_only();
  s.text_height = r.main.read_bit_double();
  s.text_frame_enabled = r.main.read_bit();
  s.text_always_left = r.main.read_bit();
  s.alignment_space = r.main.read_bit_double();
  s.block_content_handle = r.read_handle_reference();
  s.block_content_color = r.read_cmc_color_only();
  s.block_content_scale = r.main.read_3bit_double();
  s.use_block_scale = r.main.read_bit();
  s.block_content_rotation = r.main.read_bit_double();
  s.use_block_rotation = r.main.read_bit();
  s.block_connection_type = r.main.read_bit_short();
  s.scale_factor = r.main.read_bit_double();
  s.property_changed = r.main.read_bit();
  s.annotative = r.main.read_bit();
  s.break_gap_size = r.main.read_bit_double();
  if (vc >= DwgVersionClass::AC24) {
    s.text_attachment_direction = r.main.read_bit_short();
    s.text_top_attachment = r.main.read_bit_short();
    s.text_bottom_attachment = r.main.read_bit_short();
  }
  if (version >= CadVersion::AC1027) s.extend_leader_to_text = r.main.read_bit();
  return s;
}

}  // namespace dravelin
