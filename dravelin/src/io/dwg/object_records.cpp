#include "dravelin/src/io/dwg/object_records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "dravelin/src/document/default_content.hpp"
#include "dravelin/src/io/dwg/object_constructors.hpp"

namespace dravelin {

namespace {

constexpr std::uint16_t kDictionary = 42, kGroup = 72, kMLineStyle = 73, kDummy = 75, kLongTransaction = 76,
                        kXRecord = 79, kPlaceholder = 80, kLayout = 82, kDictionaryWithDefault = 120,
                        kDictionaryVar = 121, kPlotSettings = 122, kMLeaderStyle = 123, kImageDefReactor = 125,
                        kScale = 126, kSortEntsTable = 127, kDbColor = 129, kBlockRepresentation = 133,
                        kObjectPtr = 142;

Vector2 or_v2(DwgPoint2 p) { return {p.x, p.y}; }
Vector3 or_v3(DwgPoint3 p) { return {p.x, p.y, p.z}; }

ExtendedData or_extended_data_of(const std::vector<EedBlock>& blocks) {
  ExtendedData x;
  for (const EedBlock& b : blocks) x.raw.push_back(RawExtendedData{b.application_handle, Bytes(b.data.begin(), b.data.end())});
  return x;
}

// Every decoded kind keeps the whole common data, so that reactors, extension dictionaries and
// extended data reach the writers whatever the kind.
ObjectCommon or_object_common(std::uint64_t handle, const DwgCommonObjectData& c) {
  ObjectCommon o;
  o.handle = handle;
  o.owner = c.owner;
  if (c.xdictionary && *c.xdictionary != 0) o.extension_dictionary = c.xdictionary;
  o.reactors = c.reactors;
  o.extended_data = or_extended_data_of(c.prefix.extended_data);
  return o;
}

std::vector<DictionaryEntry> or_entries_until_unnamed(const std::vector<std::pair<std::string, std::uint64_t>>& in) {
  std::vector<DictionaryEntry> out;
  for (const auto& [name, handle] : in) {
    if (name.empty()) break;
    out.push_back(DictionaryEntry{name, handle});
  }
  return out;
}

std::optional<Handle> or_optional_handle(std::uint64_t h) { return h == 0 ? std::nullopt : std::optional<Handle>(h); }

// The smaller and larger of two coordinates; a NaN takes the other one's value.
std::pair<double, double> or_ordered(double a, double b) {
  if (std::isnan(b)) return {a, a};
  if (std::isnan(a)) return {b, b};
  return {std::min(a, b), std::max(a, b)};
}

std::string or_plot_view_name_of(const DwgPlotSettingsData& d, const DwgHandleNames& names) {
  if (!d.plot_view_name.empty() || d.plot_view_handle == 0) return d.plot_view_name;
  const auto it = names.views.find(d.plot_view_handle);
  return it == names.views.end() ? d.plot_view_name : it->second;
}

LineWeight or_line_weight_of(std::int32_t w) {
  if (w == -1) return LineWeight::by_layer();
  if (w == -2) return LineWeight::by_block();
  if (w == -3) return LineWeight::standard();
  return LineWeight::hundredths(static_cast<std::int16_t>(std::clamp<std::int32_t>(w, INT16_MIN, INT16_MAX)));
}

}  // namespace

std::uint16_t object_code_of_class(std::string_view n) noexcept {
  static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 19> kCodes{{
      {"DICTIONARY", kDictionary},
      {"GROUP", kGroup},
      {"MLINESTYLE", kMLineStyle},
      {"XRECORD", kXRecord},
      {"ACDBPLACEHOLDER", kPlaceholder},
      {"LAYOUT", kLayout},
      {"ACDBDICTIONARYWDFLT", kDictionaryWithDefault},
      {"DICTIONARYWDFLT", kDictionaryWithDefault},
      {"DICTIONARYVAR", kDictionaryVar},
      {"PLOTSETTINGS", kPlotSettings},
      {"MLEADERSTYLE", kMLeaderStyle},
      {"IMAGEDEF_REACTOR", kImageDefReactor},
      {"SCALE", kScale},
      {"SORTENTSTABLE", kSortEntsTable},
      {"DBCOLOR", kDbColor},
      {"OBJECT_PTR", kObjectPtr},
      {"LONG_TRANSACTION", kLongTransaction},
      {"ACDB_BLOCKREPRESENTATION_DATA", kBlockRepresentation},
      {"BLOCKREPRESENTATION", kBlockRepresentation},
  }};
  for (const auto& [name, code] : kCodes)
    if (name == n) return code;
  return 0;
}

PlotSettingsValues convert_plot_settings(const DwgPlotSettingsData& d, const DwgHandleNames& names, bool apply_ranges) {
  PlotSettingsValues p = new_plot_settings(d.page_setup_name).values;
  p.printer_name = d.printer_config_name;
  p.paper_size = d.paper_size_name;
  p.plot_view_name = or_plot_view_name_of(d, names);
  p.current_style_sheet = d.current_style_sheet;
  p.left_margin = d.left_margin;
  p.bottom_margin = d.bottom_margin;
  p.right_margin = d.right_margin;
  p.top_margin = d.top_margin;
  p.paper_width = d.paper_width;
  p.paper_height = d.paper_height;
  p.plot_origin = or_v2(d.plot_origin);
  p.numerator = d.real_world_units;
  p.denominator = d.drawing_units;
  p.standard_scale_factor = d.scale_factor;
  p.paper_image_origin = or_v2(d.paper_image_origin);
  p.plot_layout_flags = d.plot_layout_flags;
  p.shade_plot_dpi = d.shade_plot_dpi;
  p.plot_view_handle = d.plot_view_handle;
  p.visual_style_handle = d.visual_style_handle;
  if (!apply_ranges) {
    p.window_min = or_v2(d.window_min);
    p.window_max = or_v2(d.window_max);
    p.paper_units = d.plot_paper_units;
    p.rotation = d.plot_rotation;
    p.plot_type = d.plot_type;
    p.standard_scale_type = d.scale_type;
    p.shade_plot_mode = d.shade_plot_mode;
    p.shade_plot_resolution_level = d.shade_plot_resolution;
    return p;
  }
  const auto [x0, x1] = or_ordered(d.window_min.x, d.window_max.x);
  const auto [y0, y1] = or_ordered(d.window_min.y, d.window_max.y);
  p.window_min = Vector2{x0, y0};
  p.window_max = Vector2{x1, y1};
  // Compared unsigned, so a negative value is out of range too.
  const auto u = [](std::int16_t v) { return static_cast<std::uint16_t>(v); };
  p.paper_units = u(d.plot_paper_units) == 1 || u(d.plot_paper_units) == 2 ? d.plot_paper_units : 0;
  p.rotation = u(d.plot_rotation) <= 3 ? d.plot_rotation : 0;
  p.shade_plot_mode = u(d.shade_plot_mode) <= 3 ? d.shade_plot_mode : 0;
  p.plot_type = u(d.plot_type) <= 5 ? d.plot_type : 4;
  p.shade_plot_resolution_level = u(d.shade_plot_resolution) <= 5 ? d.shade_plot_resolution : 2;
  const std::uint16_t scale = u(d.scale_type);
  p.standard_scale_type = scale == 0 || (scale >= 16 && scale <= 31) ? d.scale_type : 1;
  return p;
}

Dictionary convert_dictionary(const DwgDictionaryData& d) {
  Dictionary out;
  out.entries = or_entries_until_unnamed(d.entries);
  out.cloning_flag = static_cast<std::int16_t>(d.cloning_flag);
  out.hard_owner_flag = d.hard_owner ? 1 : 0;
  return out;
}

XRecord convert_xrecord(DwgXRecordData d) {
  XRecord x;
  for (DwgXRecordItem& item : d.values) {
    XRecordValue v = std::visit(
        [](auto&& value) -> XRecordValue {
          using T = std::remove_cvref_t<decltype(value)>;
          if constexpr (std::is_same_v<T, DwgPoint3>) return Vector3{value.x, value.y, value.z};
          else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) return Bytes(std::move(value));
          else if constexpr (std::is_same_v<T, std::uint64_t>) return static_cast<Handle>(value);
          else return std::forward<decltype(value)>(value);
        },
        std::move(item.value));
    x.entries.push_back(XRecordEntry{item.group_code, std::move(v)});
  }
  x.cloning_flag = d.cloning_flag <= 5 ? static_cast<std::int16_t>(d.cloning_flag) : 0;
  x.data_bytes = std::move(d.data_bytes);
  for (const auto& [h, kind] : d.object_ids) x.object_ids.push_back(h);
  x.values_complete = d.values_complete;
  return x;
}

MultiLeaderStyle convert_mleader_style(const DwgMLeaderStyleData& d) {
  MultiLeaderStyle s = new_multileader_style("");
  const auto u = [](std::int16_t v) { return static_cast<std::uint16_t>(v); };
  const auto one_or_zero = [](std::int16_t v) -> std::int16_t { return v == 1 ? 1 : 0; };
  const auto attachment = [&](std::int16_t v) -> std::int16_t { return u(v) <= 10 ? v : 1; };
  s.content_type = u(d.content_type) <= 3 ? d.content_type : 2;
  s.draw_mleader_order = one_or_zero(d.multileader_draw_order);
  s.draw_leader_order = one_or_zero(d.leader_draw_order);
  s.block_connection_type = one_or_zero(d.block_connection_type);
  s.text_attachment_direction = one_or_zero(d.text_attachment_direction);
  s.leader_type = d.leader_line_type == 0 || d.leader_line_type == 2 ? d.leader_line_type : 1;
  s.leader_line_weight = or_line_weight_of(d.leader_line_weight);
  s.text_angle_type = d.text_angle_type == 0 || d.text_angle_type == 2 ? d.text_angle_type : 1;
  s.text_alignment_type = d.text_alignment_type == 1 || d.text_alignment_type == 2 ? d.text_alignment_type : 0;
  s.text_left_attachment = attachment(d.text_left_attachment);
  s.text_right_attachment = attachment(d.text_right_attachment);
  s.text_top_attachment = attachment(d.text_top_attachment);
  s.text_bottom_attachment = attachment(d.text_bottom_attachment);
  s.leader_line_type_handle = or_optional_handle(d.leader_line_type_handle);
  s.arrowhead_handle = or_optional_handle(d.arrowhead_handle);
  s.mtext_style_handle = or_optional_handle(d.text_style_handle);
  s.text_style_handle = d.text_style_handle;
  s.block_content_handle = or_optional_handle(d.block_content_handle);
  s.max_leader_points = d.max_leader_points;
  s.first_segment_angle = d.first_segment_angle;
  s.second_segment_angle = d.second_segment_angle;
  s.leader_line_color = d.leader_line_color;
  s.landing_enabled = d.landing_enabled;
  s.dogleg_enabled = d.dogleg_enabled;
  s.landing_gap = d.landing_gap;
  s.dogleg_length = d.dogleg_length;
  s.description = d.description;
  s.arrowhead_size = d.arrowhead_size;
  s.default_text = d.default_text;
  s.text_height = d.text_height;
  s.text_frame = d.text_frame_enabled;
  s.text_always_left = d.text_always_left;
  s.align_space = d.alignment_space;
  s.text_color = d.text_color;
  s.block_content_color = d.block_content_color;
  s.block_content_scale = or_v3(d.block_content_scale);
  s.block_scale_enabled = d.use_block_scale;
  s.block_rotation_enabled = d.use_block_rotation;
  s.block_content_rotation = d.block_content_rotation;
  s.scale_factor = d.scale_factor;
  s.property_changed = d.property_changed;
  s.annotative = d.annotative;
  s.break_gap = d.break_gap_size;
  s.extend_leader_to_text = d.extend_leader_to_text;
  return s;
}

MLineStyle convert_mline_style(const DwgMLineStyleData& d, CadVersion version, const DwgHandleNames& names) {
  MLineStyle m = new_mline_style(d.name);
  m.description = d.description;
  m.fill_color = d.fill_color;
  m.start_angle = d.start_angle;
  m.end_angle = d.end_angle;
  // The eight option bits: fill, miters, and the start and end caps; the others are dropped.
  m.flags = static_cast<std::int16_t>(static_cast<std::uint16_t>(d.mlinestyle_flags) & 0x0773);
  std::vector<std::string> in_order = names.line_types_in_order;
  if (in_order.empty() && version < CadVersion::AC1032) {
    // Without the table's own order, the handle order, in which the table lists its entries.
    std::vector<std::pair<Handle, std::string>> by_handle(names.line_types.begin(), names.line_types.end());
    std::sort(by_handle.begin(), by_handle.end());
    for (auto& [h, name] : by_handle) in_order.push_back(std::move(name));
  }
  for (const DwgMLineStyleElementData& e : d.elements) {
    MLineStyleElement out;
    out.offset = e.offset;
    out.color = e.color;
    if (version >= CadVersion::AC1032) {
      const auto it = names.line_types.find(static_cast<Handle>(e.linetype_ref));
      out.line_type = it == names.line_types.end() ? "BYLAYER" : it->second;
    } else if (e.linetype_ref == 32767) {
      out.line_type = "ByLayer";
    } else if (static_cast<std::uint64_t>(e.linetype_ref) < in_order.size()) {
      out.line_type = in_order[static_cast<std::size_t>(e.linetype_ref)];
    } else {
      out.line_type = "BYLAYER";
    }
    m.elements.push_back(std::move(out));
  }
  return m;
}

SortEntsTable convert_sort_ents_table(const DwgSortEntsTableData& d) {
  SortEntsTable t;
  t.block_handle = d.block_owner_handle;
  for (const auto& [entity, sort] : d.entries) t.set_sort_handle(entity, sort);
  return t;
}

bool decode_object_record(const DwgReadContext& context, std::uint64_t expected_handle, std::uint16_t type_code,
                          DwgMergedReader& r, const DwgCommonObjectData& common, DwgRecordBatch& batch,
                          const DwgHandleNames& names, const DwgClassMaps& classes, std::uint16_t type_number) {
  std::uint16_t code = type_code;
  if (static_cast<std::int16_t>(code) >= 500 || static_cast<std::int16_t>(code) < 0) {
    const auto it = classes.dxf_names.find(type_number);
    if (it == classes.dxf_names.end()) return false;
    std::string upper = it->second;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    code = object_code_of_class(upper);
    if (code == 0) return false;
  }
  const DwgVersionClass vc = context.version_class;
  const ObjectCommon oc = or_object_common(expected_handle, common);
  auto store = [&](auto&& object) {
    object.common = oc;
    batch.objects.emplace_back(expected_handle, ObjectType(std::forward<decltype(object)>(object)));
    return true;
  };
  switch (code) {
    case kDictionary: return store(convert_dictionary(read_dwg_dictionary(r, vc)));
    case kDictionaryWithDefault: {
      const DwgDictionaryWithDefaultData d = read_dwg_dictionarywdflt(r);
      DictionaryWithDefault out;
      out.entries = or_entries_until_unnamed(d.entries);
      out.cloning_flag = static_cast<std::int16_t>(d.cloning_flag);
      out.hard_owner_flag = d.hard_owner ? 1 : 0;
      out.default_entry = d.default_entry_handle;
      return store(std::move(out));
    }
    case kDictionaryVar: {
      const DwgDictionaryVarData d = read_dwg_dictionaryvar(r);
      DictionaryVariable out = new_dictionary_var("", d.value);
      out.schema_number = d.schema_number;
      return store(std::move(out));
    }
    case kGroup: {
      DwgGroupData d = read_dwg_group(r);
      Group out;
      out.description = std::move(d.description);
      out.unnamed = d.unnamed_flag != 0;
      out.selectable = d.selectable;
      out.entities = std::move(d.entity_handles);
      return store(std::move(out));
    }
    case kXRecord: {
      XRecord out = convert_xrecord(read_dwg_xrecord(r));
      out.kept_record = Bytes(r.main.buffer()->begin(), r.main.buffer()->end());
      out.kept_version = version_byte(context.version);
      return store(std::move(out));
    }
    case kPlotSettings: {
      PlotSettings out;
      out.values = convert_plot_settings(read_dwg_plotsettings(r, vc), names, true);
      return store(std::move(out));
    }
    case kLayout: {
      const DwgLayoutData d = read_dwg_layout(r, vc);
      Layout out = new_layout(d.name);
      out.plot = convert_plot_settings(d.plot_settings, names, false);
      out.print_scale_numerator = out.plot.numerator;
      out.print_scale_denominator = out.plot.denominator;
      out.standard_scale_factor = out.plot.standard_scale_factor;
      out.plot_type = out.plot.plot_type;
      out.shade_plot_resolution = out.plot.shade_plot_dpi;
      out.plot_view = out.plot.plot_view_handle;
      out.tab_order = d.tab_order;
      out.layout_flags = d.layout_flags;
      out.ucs_origin = or_v3(d.ucs_origin);
      out.limits_min = or_v2(d.limits_min);
      out.limits_max = or_v2(d.limits_max);
      out.insertion_base = or_v3(d.insertion_base);
      out.ucs_x_axis = or_v3(d.ucs_x_axis);
      out.ucs_y_axis = or_v3(d.ucs_y_axis);
      out.elevation = d.elevation;
      out.ucs_ortho_type = d.ortho_view_type;
      out.extents_min = or_v3(d.extents_min);
      out.extents_max = or_v3(d.extents_max);
      out.block_record = d.paper_space_block_handle;
      out.last_active_viewport = d.last_active_viewport_handle;
      out.base_ucs = d.base_ucs_handle;
      out.ucs = d.named_ucs_handle;
      out.viewports = d.viewport_handles;
      return store(std::move(out));
    }
    case kMLineStyle: return store(convert_mline_style(read_dwg_mlinestyle(r, vc, r.version), r.version, names));
    case kMLeaderStyle: return store(convert_mleader_style(read_dwg_mleaderstyle(r, vc, r.version)));
    case kScale: {
      const DwgScaleData d = read_dwg_scale(r);
      AnnotationScale out = new_scale(d.name, d.paper_units, d.drawing_units);
      out.unit_scale = d.is_unit_scale;
      return store(std::move(out));
    }
    case kSortEntsTable: return store(convert_sort_ents_table(read_dwg_sortentstable(r)));
    case kDbColor: {
      DwgDbColorData d = read_dwg_dbcolor(r);
      ColorBookColor out;
      out.color = d.color;
      if (!d.color_name.empty()) out.color_name = std::move(d.color_name);
      if (!d.book_name.empty()) out.book_name = std::move(d.book_name);
      return store(std::move(out));
    }
    case kDummy: return store(MiscObject{.common = {}, .sub_kind = 5});
    case kLongTransaction: return store(MiscObject{.common = {}, .sub_kind = 9});
    case kObjectPtr: return store(MiscObject{.common = {}, .sub_kind = 10});
    case kPlaceholder: return store(Placeholder{});
    case kBlockRepresentation: {
      DynamicBlockObject out;
      out.dxf_name = "ACDB_BLOCKREPRESENTATION_DATA";
      out.class_name = "AcDbBlockRepresentationData";
      out.element_kind = 17;
      out.data_version = r.main.read_bit_short();
      out.block_handle = r.read_handle_reference();
      return store(std::move(out));
    }
    case kImageDefReactor:
      (void)r.main.read_bit_long();  // the class version
      return store(ImageDefinitionReactor{});
    default: return false;
  }
}

}  // namespace dravelin
