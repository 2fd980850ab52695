#include "dravelin/src/io/dwg/record_completion.hpp"

#include <cmath>

namespace dravelin {

namespace {

std::string name_or(const std::unordered_map<Handle, std::string>& map, Handle h, std::string fallback) {
  const auto it = map.find(h);
  return it == map.end() ? std::move(fallback) : it->second;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The number of items of [start, end) the record can hold, at least one bit each.
std::int64_t checked_range(DwgMergedReader& reader, std::int64_t start, std::int64_t end) {
  if (end <= start) return 0;
  std::int64_t n = 0;
  if (__builtin_sub_overflow(end, start, &n)) n = -1;
  return reader.check_record_array_count(n);
}

bool any_error(const DwgMergedReader& r) {
  return r.main.has_error() || (r.text && r.text->has_error()) || (r.handle && r.handle->has_error());
}

}  // namespace

std::string block_name_by_handle(const DwgHandleNames& names, Handle h) {
  return name_or(names.block_records, h, "*U" + std::to_string(h));
}

std::string text_style_name_by_handle(const DwgHandleNames& names, Handle h) {
  return name_or(names.text_styles, h, "Standard");
}

std::string dim_style_name_by_handle(const DwgHandleNames& names, Handle h) {
  return name_or(names.dim_styles, h, "Standard");
}

std::optional<std::string> lookup_name_by_handle(const std::unordered_map<Handle, std::string>& map, Handle h) {
  const auto it = map.find(h);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

MText convert_mtext_record(const DwgMTextData& d, CadEntityCommon common, const DwgHandleNames& names) {
  MText m = new_mtext_entity();
  m.common = std::move(common);
  m.value = d.text;
  m.insertion_point = {d.insert_point.x, d.insert_point.y, d.insert_point.z};
  m.normal = {d.normal.x, d.normal.y, d.normal.z};
  m.x_direction = Vector3{d.x_axis_direction.x, d.x_axis_direction.y, d.x_axis_direction.z};
  m.rotation = std::atan2(d.x_axis_direction.y, d.x_axis_direction.x);
  m.height = d.text_height;
  m.rect_width = d.rect_width;
  if (!(d.rect_height == 0.0)) m.rect_height = d.rect_height;  // a NaN counts as given
  m.extents_width = d.extents_width;
  m.extents_height = d.extents_height;
  m.attachment_point = d.attachment >= 1 && d.attachment <= 9 ? static_cast<std::uint8_t>(d.attachment) : 1;
  m.drawing_direction = d.drawing_direction == 3 || d.drawing_direction == 5
                            ? static_cast<std::uint8_t>(d.drawing_direction)
                            : 1;
  m.line_spacing_style = d.line_spacing_style == 2 ? 2 : 1;
  m.line_spacing_factor = d.line_spacing_factor;
  m.background_fill_flags = static_cast<std::int32_t>(d.background_flags);
  m.background_scale = d.background_scale;
  m.background_color = d.background_color;
  m.background_transparency = static_cast<std::int32_t>(d.background_transparency);
  m.is_annotative = d.annotative;
  // Column types are 0 none, 1 static and 2 dynamic. Any other number comes from a damaged record
  // and DXF readers refuse it, so such a text keeps no columns, like a text without them.
  if (d.column_type >= 0 && d.column_type <= 2) {
    m.column_type = d.column_type;
    m.column_count = d.column_count;
    m.column_flow_reversed = d.column_flow_reversed;
    m.column_auto_height = d.column_auto_height;
    m.column_width = d.column_width;
    m.column_gutter = d.column_gutter;
    m.column_heights = d.column_heights;
  }
  m.style_name = text_style_name_by_handle(names, d.style_handle);
  return m;
}

MText new_embedded_mtext(const DwgMTextData& data, const DwgHandleNames& names) {
  return convert_mtext_record(data, default_codec_entity_common(), names);
}

void convert_dimension_record(const DwgDimensionCommon& d, DimensionGeometry& g, const DwgHandleNames& names) {
  g.text = d.user_text;
  g.text_middle_point = {d.text_midpoint.x, d.text_midpoint.y, d.text_midpoint.z};
  g.insertion_point = {d.clone_insert_point[0], d.clone_insert_point[1], 0.0};
  g.normal = {d.normal.x, d.normal.y, d.normal.z};
  g.text_rotation = d.text_rotation;
  g.horizontal_direction = d.horizontal_direction;
  g.measurement = d.actual_measurement;
  g.line_spacing_factor = d.line_spacing_factor;
  g.insertion_scale = {d.insert_scale.x, d.insert_scale.y, d.insert_scale.z};
  g.insertion_rotation = d.insert_rotation;
  g.line_spacing_style = d.line_spacing_style;
  g.leading_dwg_flag = d.spare_flag;
  g.flip_arrow_1 = d.flip_arrow_1;
  g.flip_arrow_2 = d.flip_arrow_2;
  g.attachment_point = d.attachment >= 1 && d.attachment <= 9 ? static_cast<std::uint8_t>(d.attachment) : 5;
  g.class_version = d.version;
  g.dwg_flags = d.dimension_flags;
  g.user_text_position = (d.dimension_flags & 1) == 0;
  g.style_name = dim_style_name_by_handle(names, d.style_handle);
  g.block_name = block_name_by_handle(names, d.block_handle);
}

std::array<bool, 6> split_attribute_flags(std::uint8_t f) noexcept {
  return {(f & 1) != 0, (f & 2) != 0, (f & 4) != 0, (f & 8) != 0, (f & 16) != 0, (f & 128) != 0};
}

std::vector<Handle> read_handle_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end) {
  std::vector<Handle> out;
  const std::int64_t n = checked_range(reader, start, end);
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n && !any_error(reader); ++i) out.push_back(reader.read_handle_reference());
  return out;
}

std::vector<double> read_bit_double_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end) {
  std::vector<double> out;
  const std::int64_t n = checked_range(reader, start, end);
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n && !any_error(reader); ++i) out.push_back(reader.main.read_bit_double());
  return out;
}

std::vector<std::string> read_text_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end) {
  std::vector<std::string> out;
  const std::int64_t n = checked_range(reader, start, end);
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n && !any_error(reader); ++i) out.push_back(reader.read_variable_text());
  return out;
}

std::vector<std::uint16_t> words_from_chunks(std::span<const std::uint8_t> bytes, std::size_t chunk_size) {
  std::vector<std::uint16_t> out;
  if (chunk_size < 2) return out;
  for (std::size_t i = 0; i + chunk_size <= bytes.size(); i += chunk_size)
    out.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

std::optional<std::string> is_block_reference_class(std::string_view name) {
  if (equals_ascii_nocase(name, "ACIDBLOCKREFERENCE") || equals_ascii_nocase(name, "ACDBVIEWREPBLOCKREFERENCE"))
    return std::string(name);
  return std::nullopt;
}

bool is_object_context_data_class(std::string_view n) noexcept {
  return n.find("OBJECTCONTEXTDATA") != std::string_view::npos || n == "ACDB_HATCHVIEWCONTEXTDATA_CLASS" ||
         n == "ACDB_HATCHSCALECONTEXTDATA_CLASS";
}

}  // namespace dravelin
