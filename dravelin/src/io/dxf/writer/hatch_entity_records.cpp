// HATCH and MPOLYGON records, and VIEWPORT records with the status, number and flag word they
// derive.

#include <variant>

#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/flags.hpp"
#include "dravelin/src/io/dxf/writer/geometry_payloads.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

bool any_path_derived(const Hatch& h) {
  for (const HatchBoundaryPath& p : h.boundary_paths)
    if ((p.flags & kHatchPathDerived) != 0) return true;
  return false;
}

// 71 of a HATCH: associative, and some path names a source the file holds (with no written set,
// some path names a source at all). Of an MPOLYGON: associative, and some source is not 0.
bool associativity(const DxfWriterContext& ctx, const Hatch& h) {
  if (!h.associative) return false;
  for (const HatchBoundaryPath& p : h.boundary_paths) {
    if (h.is_mpolygon || !ctx.written_handles.empty()) {
      for (const Handle s : p.source_handles)
        if (s != 0 && (h.is_mpolygon || ctx.written_handles.contains(s))) return true;
    } else if (!p.source_handles.empty()) {
      return true;
    }
  }
  return false;
}

WriteResult write_pattern(DxfGroupWriter& w, const Hatch& h) {
  DXF_TRY(w.write_double(52, h.pattern_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_double(41, h.pattern_scale));
  DXF_TRY(w.write_i16(77, h.pattern_double ? 1 : 0));
  DXF_TRY(w.write_i16(78, dxf_count_i16(h.pattern.lines.size())));
  for (const HatchPatternLine& line : h.pattern.lines) {
    DXF_TRY(w.write_double(53, line.angle * kDxfDegreesPerRadian));
    DXF_TRY(w.write_double(43, line.base_x));
    DXF_TRY(w.write_double(44, line.base_y));
    DXF_TRY(w.write_double(45, line.offset_x));
    DXF_TRY(w.write_double(46, line.offset_y));
    DXF_TRY(w.write_i16(79, dxf_count_i16(line.dashes.size())));
    for (const double dash : line.dashes) DXF_TRY(w.write_double(49, dash));
  }
  return {};
}

WriteResult write_hatch_record(DxfWriterContext& ctx, const Hatch& h, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, h.is_mpolygon ? "MPOLYGON" : "HATCH"));
  DXF_TRY(write_entity_common(ctx, h.common, owner));
  DXF_TRY(w.write_string(100, h.is_mpolygon ? "AcDbMPolygon" : "AcDbHatch"));
  if (h.is_mpolygon) DXF_TRY(w.write_i16(75, h.hatch_style));
  DXF_TRY(w.write_point(10, 0.0, 0.0, h.elevation));
  DXF_TRY(write_vec(w, 210, h.normal));
  DXF_TRY(w.write_string(2, h.pattern.name));
  DXF_TRY(w.write_i16(70, h.solid_fill ? 1 : 0));
  DXF_TRY(w.write_i16(71, associativity(ctx, h) ? 1 : 0));
  DXF_TRY(w.write_i32(91, dxf_count_i32(h.boundary_paths.size())));
  for (const HatchBoundaryPath& p : h.boundary_paths) DXF_TRY(write_hatch_path(ctx, p));
  DXF_TRY(w.write_i16(75, h.hatch_style));
  DXF_TRY(w.write_i16(76, h.pattern_type));
  if (!h.solid_fill) DXF_TRY(write_pattern(w, h));
  if (h.is_mpolygon) {
    DXF_TRY(w.write_color(62, h.mpolygon_fill_color));
    DXF_TRY(w.write_double(11, h.mpolygon_offset.x));
    DXF_TRY(w.write_double(21, h.mpolygon_offset.y));
    // The second path list has no DXF form: its count is written as none.
    DXF_TRY(w.write_i32(99, 0));
  } else {
    if (any_path_derived(h)) DXF_TRY(w.write_double(47, h.pixel_size));
    DXF_TRY(w.write_i32(98, dxf_count_i32(h.seed_points.size())));
    for (const Vector2& seed : h.seed_points) DXF_TRY(w.write_point2(10, seed.x, seed.y));
  }
  return write_hatch_gradient(w, h);
}

// The viewport status of group 68: as the file gave it, else the number of an enabled viewport
// that is on (−1 when it is not the active one), else 0.
std::int16_t viewport_status_value(const Viewport& v, std::int16_t id) {
  namespace vs = viewport_status;
  if (v.status_override) return *v.status_override;
  if (v.status[vs::always_enabled] && !v.status[vs::viewport_off]) return v.not_active ? -1 : id;
  return 0;
}

std::uint32_t viewport_flag_word(const Viewport& v, bool grid_bits) {
  namespace vs = viewport_status;
  // The packer's order: non-rectangular clipping, off, always enabled, then bits 0 to 14.
  bool stored[18] = {v.status[vs::non_rectangular_clip], v.status[vs::viewport_off], v.status[vs::always_enabled]};
  for (std::size_t bit = 0; bit <= vs::zoom_locked; ++bit) stored[3 + bit] = v.status[bit];
  std::uint32_t word = pack_viewport_status_flags(stored);
  if (grid_bits)
    for (std::size_t bit = vs::viewport_off + 1; bit < vs::count; ++bit)
      if (v.status[bit]) word |= 1u << bit;
  return word;
}

WriteResult write_viewport_record(DxfWriterContext& ctx, const Viewport& v, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  std::int16_t id = v.viewport_id;
  if (id == 0)
    if (const auto it = ctx.viewport_ids.find(v.common.handle); it != ctx.viewport_ids.end()) id = it->second;
  DXF_TRY(w.write_string(0, "VIEWPORT"));
  DXF_TRY(write_entity_common(ctx, v.common, owner));
  DXF_TRY(w.write_string(100, "AcDbViewport"));
  DXF_TRY(write_vec(w, 10, v.center));
  DXF_TRY(w.write_double(40, v.width));
  DXF_TRY(w.write_double(41, v.height));
  DXF_TRY(w.write_i16(68, viewport_status_value(v, id)));
  DXF_TRY(w.write_i16(69, id));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(viewport_flag_word(v, ctx.at_least(CadVersion::AC1021)))));
  DXF_TRY(w.write_point2(12, v.view_center.x, v.view_center.y));
  DXF_TRY(w.write_point2(13, v.snap_base.x, v.snap_base.y));
  DXF_TRY(w.write_point2(14, v.snap_spacing.x, v.snap_spacing.y));
  DXF_TRY(w.write_point2(15, v.grid_spacing.x, v.grid_spacing.y));
  DXF_TRY(write_vec(w, 16, v.view_direction));
  DXF_TRY(write_vec(w, 17, v.view_target));
  DXF_TRY(w.write_double(42, v.lens_length));
  DXF_TRY(w.write_double(43, v.front_clip));
  DXF_TRY(w.write_double(44, v.back_clip));
  DXF_TRY(w.write_double(45, v.view_height));
  DXF_TRY(w.write_double(50, v.snap_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_double(51, v.twist_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(v.circle_sides)));
  // Layers and a clipping entity the file does not hold are not referred to.
  for (const Handle layer : retain_written_handles(ctx, v.frozen_layers)) DXF_TRY(w.write_handle(331, layer));
  if (v.clip_boundary_handle != 0 && handle_is_written(ctx, v.clip_boundary_handle))
    DXF_TRY(w.write_handle(340, v.clip_boundary_handle));
  DXF_TRY(w.write_byte(281, v.render_mode));
  if (v.ucs_per_viewport) DXF_TRY(w.write_i16(71, 1));
  if (!dxf_all_zero(v.ucs_origin)) DXF_TRY(write_vec(w, 110, v.ucs_origin));
  if (!dxf_all_zero(v.ucs_x_axis)) DXF_TRY(write_vec(w, 111, v.ucs_x_axis));
  if (!dxf_all_zero(v.ucs_y_axis)) DXF_TRY(write_vec(w, 112, v.ucs_y_axis));
  if (dxf_differs(v.elevation, 0.0)) DXF_TRY(w.write_double(146, v.elevation));
  if (v.grid_major != 0) DXF_TRY(w.write_i16(61, static_cast<std::int16_t>(v.grid_major)));
  if (ctx.at_least(CadVersion::AC1018)) DXF_TRY(w.write_i16(170, static_cast<std::int16_t>(v.shade_plot_mode)));
  return {};
}

}  // namespace

WriteResult write_hatch_path(DxfWriterContext& ctx, const HatchBoundaryPath& path) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(path.flags)));
  if ((path.flags & kHatchPathPolyline) == 0) DXF_TRY(w.write_i32(93, dxf_count_i32(path.edges.size())));
  for (const HatchEdge& edge : path.edges) DXF_TRY(write_hatch_boundary_paths(w, ctx.version, edge));
  const std::vector<Handle> sources =
      ctx.written_handles.empty() ? path.source_handles : retain_written_handles(ctx, path.source_handles);
  DXF_TRY(w.write_i32(97, dxf_count_i32(sources.size())));
  for (const Handle s : sources) DXF_TRY(w.write_handle(330, s));
  return {};
}

WriteResult write_hatch_gradient(DxfGroupWriter& w, const Hatch& h) {
  if (!h.gradient) return {};
  DXF_TRY(w.write_i32(450, 1));
  DXF_TRY(w.write_i32(451, static_cast<std::int32_t>(h.gradient_reserved)));
  DXF_TRY(w.write_double(460, h.gradient_angle));
  DXF_TRY(w.write_double(461, h.gradient_shift));
  DXF_TRY(w.write_i32(452, h.gradient_single_color ? 1 : 0));
  DXF_TRY(w.write_double(462, h.gradient_tint));
  DXF_TRY(w.write_i32(453, dxf_count_i32(h.gradient_colors.size())));
  for (const GradientColor& c : h.gradient_colors) {
    DXF_TRY(w.write_double(463, c.value));
    DXF_TRY(w.write_color(63, c.color));
    if (c.color.kind == CadColor::Kind::Rgb)
      DXF_TRY(w.write_i32(421, (c.color.bytes[0] << 16) | (c.color.bytes[1] << 8) | c.color.bytes[2]));
  }
  return w.write_string(470, h.gradient_name);
}

WriteResult write_hatch_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  return write_hatch_record(ctx, *std::get<Boxed<Hatch>>(entity.record()), owner);
}

WriteResult write_viewport_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  return write_viewport_record(ctx, *std::get<Boxed<Viewport>>(entity.record()), owner);
}

}  // namespace dravelin
