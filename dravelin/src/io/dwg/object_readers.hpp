#pragma once
// Readers of the non-graphical object records that organise a drawing: dictionaries, XRECORDs,
// groups, annotation scales, draw-order tables, book colours, page set-ups and layouts,
// multiline and multileader styles, and the MLINE entity's own data. Each starts where the
// common object (or entity) data ended and returns a plain record; none fails: a problem stays
// recorded as the record reader's first error, and every counted list stops at that error.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

struct DwgDictionaryData {
  std::vector<std::pair<std::string, std::uint64_t>> entries;  // in record order, as read
  std::uint16_t cloning_flag = 0;
  bool hard_owner = false;
};

struct DwgDictionaryWithDefaultData {
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  std::uint16_t cloning_flag = 0;
  bool hard_owner = false;
  std::uint64_t default_entry_handle = 0;
};

struct DwgDictionaryVarData {
  std::uint8_t schema_number = 0;
  std::string value;
};

// One XRECORD value, typed by its group code.
using DwgXRecordValue = std::variant<std::string, double, std::int16_t, std::int32_t, std::int64_t, std::uint8_t, bool,
                                     std::uint64_t, DwgPoint3, std::vector<std::uint8_t>>;
// The handle alternative of a value: a pointer group.
inline constexpr std::size_t kXRecordHandleIndex = 7;

struct DwgXRecordItem {
  std::int32_t group_code = 0;
  DwgXRecordValue value;
};

enum class DwgReferenceKind : std::uint8_t { none, soft_owner, hard_owner, soft_pointer, hard_pointer };

struct DwgXRecordData {
  std::vector<std::uint8_t> data_bytes;
  std::vector<DwgXRecordItem> values;
  std::vector<std::pair<std::uint64_t, DwgReferenceKind>> object_ids;
  std::int32_t data_byte_count = 0;
  std::uint16_t cloning_flag = 0;
  bool values_complete = true;
};

struct DwgGroupData {
  std::string description;
  std::int16_t unnamed_flag = 0;
  bool selectable = false;
  std::vector<std::uint64_t> entity_handles;
};

struct DwgScaleData {
  std::int16_t scale_flags = 0;
  std::string name;
  double paper_units = 0.0;
  double drawing_units = 0.0;
  bool is_unit_scale = false;
};

struct DwgSortEntsTableData {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;  // (entity, sort handle)
  std::uint64_t block_owner_handle = 0;
};

struct DwgDbColorData {
  std::string color_name;
  std::string book_name;
  CadColor color = CadColor::by_layer();
};

struct DwgPoint2 {
  double x = 0.0, y = 0.0;
  friend bool operator==(const DwgPoint2&, const DwgPoint2&) = default;
};

struct DwgPlotSettingsData {
  std::string page_setup_name;
  std::string printer_config_name;
  std::uint16_t plot_layout_flags = 0;
  double left_margin = 0.0, bottom_margin = 0.0, right_margin = 0.0, top_margin = 0.0;
  double paper_width = 0.0, paper_height = 0.0;
  std::string paper_size_name;
  DwgPoint2 plot_origin;
  std::int16_t plot_paper_units = 0;
  std::int16_t plot_rotation = 0;
  std::int16_t plot_type = 0;
  DwgPoint2 window_min, window_max;
  std::string plot_view_name;
  double real_world_units = 0.0;
  double drawing_units = 0.0;
  std::string current_style_sheet;
  std::int16_t scale_type = 0;
  double scale_factor = 0.0;
  DwgPoint2 paper_image_origin;
  std::int16_t shade_plot_mode = 0;
  std::int16_t shade_plot_resolution = 0;
  std::int16_t shade_plot_dpi = 0;
  std::uint64_t plot_view_handle = 0;
  std::uint64_t visual_style_handle = 0;
};

struct DwgLayoutData {
  DwgPlotSettingsData plot_settings;
  std::string name;
  std::int16_t tab_order = 0;
  std::int16_t layout_flags = 0;
  DwgPoint3 ucs_origin;
  DwgPoint2 limits_min, limits_max;
  DwgPoint3 insertion_base;
  DwgPoint3 ucs_x_axis, ucs_y_axis;
  double elevation = 0.0;
  std::int16_t ortho_view_type = 0;
  DwgPoint3 extents_min, extents_max;
  std::int32_t viewport_count = 0;
  std::uint64_t paper_space_block_handle = 0;
  std::uint64_t last_active_viewport_handle = 0;
  std::uint64_t base_ucs_handle = 0;
  std::uint64_t named_ucs_handle = 0;
  std::vector<std::uint64_t> viewport_handles;
};

struct DwgMLineStyleElementData {
  double offset = 0.0;
  CadColor color = CadColor::by_layer();
  std::int64_t linetype_ref = 0;  // an index before AC1032, a handle from it
};

struct DwgMLineStyleData {
  std::string name;
  std::string description;
  std::int16_t mlinestyle_flags = 0;
  CadColor fill_color = CadColor::by_layer();
  double start_angle = 0.0;
  double end_angle = 0.0;
  std::vector<DwgMLineStyleElementData> elements;
};

struct DwgMLineSegment {
  std::vector<double> segment_parameters;
  std::vector<double> fill_parameters;
};

struct DwgMLineVertex {
  DwgPoint3 point, vertex_direction, miter_direction;
  std::vector<DwgMLineSegment> lines;
};

struct DwgMLineData {
  double scale = 0.0;
  std::uint8_t justification = 0;
  DwgPoint3 base_point;
  DwgPoint3 normal;
  std::uint16_t open_closed = 0;
  std::uint8_t line_count = 0;
  std::int16_t vertex_count = 0;
  std::vector<DwgMLineVertex> vertices;
  std::uint64_t style_handle = 0;
};

struct DwgMLeaderStyleData {
  std::int16_t content_type = 0;
  std::int16_t multileader_draw_order = 0;
  std::int16_t leader_draw_order = 0;
  std::int32_t max_leader_points = 0;
  double first_segment_angle = 0.0;
  double second_segment_angle = 0.0;
  std::int16_t leader_line_type = 0;
  CadColor leader_line_color = CadColor::by_layer();
  std::uint64_t leader_line_type_handle = 0;
  std::int32_t leader_line_weight = 0;
  bool landing_enabled = false;
  double landing_gap = 0.0;
  bool dogleg_enabled = false;
  double dogleg_length = 0.0;
  std::string description;
  std::uint64_t arrowhead_handle = 0;
  double arrowhead_size = 0.0;
  std::string default_text;
  std::uint64_t text_style_handle = 0;
  std::int16_t text_left_attachment = 0, text_right_attachment = 0;
  std::int16_t text_angle_type = 0, text_alignment_type = 0;
  CadColor text_color = CadColor::by_layer();
  double text_height = 0.0;
  bool text_frame_enabled = false;
  bool text_always_left = false;
  double alignment_space = 0.0;
  std::uint64_t block_content_handle = 0;
  CadColor block_content_color = CadColor::by_layer();
  DwgPoint3 block_content_scale;
  bool use_block_scale = false;
  double block_content_rotation = 0.0;
  bool use_block_rotation = false;
  std::int16_t block_connection_type = 0;
  double scale_factor = 0.0;
  bool property_changed = false;
  bool annotative = false;
  double break_gap_size = 0.0;
  std::int16_t text_attachment_direction = 0;
  std::int16_t text_top_attachment = 0;
  std::int16_t text_bottom_attachment = 0;
  bool extend_leader_to_text = false;
};

// Whether any stream of the record has recorded an error.
bool record_failed(const DwgMergedReader& reader) noexcept;

// The text up to its first character below U+0020.
std::string truncate_at_control_char(std::string_view text);

DwgDictionaryData read_dwg_dictionary(DwgMergedReader& reader, DwgVersionClass version_class);
DwgDictionaryWithDefaultData read_dwg_dictionarywdflt(DwgMergedReader& reader);
DwgDictionaryVarData read_dwg_dictionaryvar(DwgMergedReader& reader);
DwgXRecordData read_dwg_xrecord(DwgMergedReader& reader);
DwgGroupData read_dwg_group(DwgMergedReader& reader);
DwgScaleData read_dwg_scale(DwgMergedReader& reader);
DwgSortEntsTableData read_dwg_sortentstable(DwgMergedReader& reader);
DwgDbColorData read_dwg_dbcolor(DwgMergedReader& reader);
DwgPlotSettingsData read_dwg_plotsettings(DwgMergedReader& reader, DwgVersionClass version_class);
DwgLayoutData read_dwg_layout(DwgMergedReader& reader, DwgVersionClass version_class);
// The release (the record reader's) decides the element's line-type field.
DwgMLineStyleData read_dwg_mlinestyle(DwgMergedReader& reader, DwgVersionClass version_class, CadVersion version);
DwgMLineData read_dwg_mline(DwgMergedReader& reader);
DwgMLeaderStyleData read_dwg_mleaderstyle(DwgMergedReader& reader, DwgVersionClass version_class,
                                          CadVersion version);

// The XRECORD data block parsed into values: UTF-16 texts from AC1021 on, code-page texts
// before. `complete` tells whether the values reach the block's last byte.
std::vector<DwgXRecordItem> parse_xrecord_block(std::span<const std::uint8_t> block, bool utf16, bool& complete);

}  // namespace dravelin
