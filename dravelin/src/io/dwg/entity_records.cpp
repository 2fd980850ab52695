// The entity branch of the record dispatch: each decoded kind becomes its codec entity, or the
// side entry the builder joins later (attributes, vertices, polylines, sequence ends).

#include <algorithm>
#include <cmath>
#include <limits>

#include "dravelin/src/io/dwg/dimension_readers.hpp"
#include "dravelin/src/io/dwg/entity_constructors.hpp"
#include "dravelin/src/io/dwg/entity_readers.hpp"
#include "dravelin/src/io/dwg/hatch_readers.hpp"
#include "dravelin/src/io/dwg/object_constructors.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/record_access.hpp"
#include "dravelin/src/io/dwg/record_completion.hpp"
#include "dravelin/src/io/dwg/text_readers.hpp"

namespace dravelin {

namespace {

Vector3 v3(const DwgPoint3& p) { return {p.x, p.y, p.z}; }

// Scale factors are never stored with a magnitude below 1e-12.
double usable_scale(double s) { return std::fabs(s) < 1e-12 ? 1e-12 : s; }

SmoothSurfaceType smooth_surface_of(std::int16_t curve_type) {
  switch (curve_type) {
    case 5: return SmoothSurfaceType::QuadraticBSpline;
    case 6: return SmoothSurfaceType::CubicBSpline;
    case 8: return SmoothSurfaceType::Bezier;
    default: return SmoothSurfaceType::None;
  }
}

// Alignments out of range read as the defaults; the alignment point is there whenever either
// alignment as stored is not 0.
struct TextAlignment {
  std::uint8_t horizontal = 0, vertical = 0;
  bool has_alignment_point = false;
};
TextAlignment alignment_of(const DwgTextData& d) {
  TextAlignment a;
  a.horizontal = d.horizontal_alignment >= 0 && d.horizontal_alignment < 6
                     ? static_cast<std::uint8_t>(d.horizontal_alignment)
                     : 0;
  a.vertical = d.vertical_alignment >= 1 && d.vertical_alignment <= 3 ? static_cast<std::uint8_t>(d.vertical_alignment)
                                                                       : 0;
  a.has_alignment_point = d.horizontal_alignment != 0 || d.vertical_alignment != 0;
  return a;
}

TextEntity text_entity_of(const DwgTextData& d, const DwgHandleNames& names) {
  TextEntity t = new_text_entity();
  const TextAlignment a = alignment_of(d);
  t.horizontal_alignment = a.horizontal;
  t.vertical_alignment = a.vertical;
  if (a.has_alignment_point) t.alignment_point = v3(d.alignment_point);
  t.insertion_point = v3(d.insert_point);
  t.normal = v3(d.normal);
  t.thickness = d.thickness;
  t.oblique_angle = d.oblique_angle;
  t.rotation = d.rotation;
  t.height = d.height;
  t.width_factor = d.width_factor;
  t.generation_flags = d.generation_flags;
  t.value = d.text_value;
  t.style_name = text_style_name_by_handle(names, d.style_handle);
  return t;
}

std::uint16_t line_count_of(const std::string& value) {
  std::size_t n = 1;
  for (std::size_t p = value.find("\\P"); p != std::string::npos; p = value.find("\\P", p + 2)) ++n;
  return static_cast<std::uint16_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint16_t>::max()));
}

void fill_attribute(AttributeFields& a, const DwgAttributeData& d, const DwgHandleNames& names) {
  const TextAlignment al = alignment_of(d.text);
  a.horizontal_alignment = al.horizontal;
  a.vertical_alignment = al.vertical;
  a.insertion_point = v3(d.text.insert_point);
  a.alignment_point = v3(d.text.alignment_point);
  a.normal = v3(d.text.normal);
  a.oblique_angle = d.text.oblique_angle;
  a.rotation = d.text.rotation;
  a.height = d.text.height;
  a.width_factor = d.text.width_factor;
  a.generation_flags = static_cast<std::uint16_t>(d.text.generation_flags);
  a.style_name = text_style_name_by_handle(names, d.text.style_handle);
  const auto flags = split_attribute_flags(d.flags);
  a.invisible = flags[0];
  a.constant = flags[1];
  a.verify = flags[2];
  a.preset = flags[3];
  a.flag_16 = flags[4];
  a.flag_128 = flags[5];
  a.field_length = static_cast<std::uint16_t>(d.field_length);
  a.lock_position = d.lock_position;
  a.attribute_type = d.attribute_type == 2 || d.attribute_type == 4 ? d.attribute_type : 0;
  a.is_multiline = d.attribute_type > 1;
  a.line_count = line_count_of(a.value);
  if (d.multiline_text) a.embedded_mtext = Boxed<MText>(new_embedded_mtext(*d.multiline_text, names));
}

// The handles a polyline lists after its record, from 2004 on.
std::vector<Handle> owned_handles_of(DwgMergedReader& r, std::int32_t count) {
  return read_handle_list(r, 0, std::clamp<std::int64_t>(count, 0, 16777216));
}

SplineEntity spline_of(DwgSplineData&& d) {
  SplineEntity s = new_spline();
  s.scenario = static_cast<std::int32_t>(d.scenario);
  s.spline_flags = static_cast<std::uint32_t>(d.spline_flags);
  s.knot_parameterization = d.knot_parameterization;
  s.degree = d.degree;
  s.rational = d.rational;
  s.closed = d.closed;
  s.periodic = d.periodic;
  s.flag_512 = (d.spline_flags & 2) != 0;
  s.knot_tolerance = d.knot_tolerance;
  s.control_point_tolerance = d.control_tolerance;
  s.fit_tolerance = d.fit_tolerance;
  s.start_tangent = v3(d.start_tangent);
  s.end_tangent = v3(d.end_tangent);
  s.knots = std::move(d.knots);
  s.control_points.reserve(d.control_points.size());
  for (const DwgPoint3& p : d.control_points) s.control_points.push_back(v3(p));
  s.weights = std::move(d.weights);
  s.fit_points.reserve(d.fit_points.size());
  for (const DwgPoint3& p : d.fit_points) s.fit_points.push_back(v3(p));
  return s;
}

// A dimension record read and given its meaning: the kind built from its points, then the shared
// part from the data every record holds, the definition point mirroring the kind's primary point.
DimensionType dimension_of(std::uint16_t type_code, DwgMergedReader& r, DwgVersionClass vc,
                           const DwgHandleNames& names) {
  DwgDimensionData data;
  DimensionType d;
  switch (type_code) {
    case 20: {
      data = read_dwg_dimension_ordinate(r, vc);
      const auto& k = std::get<DwgOrdinateDimensionData>(data.kind);
      d = new_dimension_ordinate(v3(k.feature_point), v3(k.leader_end_point), k.is_x_type);
      std::get<OrdinateDimension>(d.kind).origin = v3(k.definition_point);
      break;
    }
    case 21: {
      data = read_dwg_dimension_linear(r, vc);
      const auto& k = std::get<DwgLinearDimensionData>(data.kind);
      d = new_dimension_linear(v3(k.first_extension_point), v3(k.second_extension_point), k.rotation);
      auto& linear = std::get<LinearDimension>(d.kind);
      linear.dimension_line_point = v3(k.definition_point);
      linear.oblique_angle = k.oblique_angle;
      break;
    }
    case 22: {
      data = read_dwg_dimension_aligned(r, vc);
      const auto& k = std::get<DwgAlignedDimensionData>(data.kind);
      d = new_dimension_aligned(v3(k.first_extension_point), v3(k.second_extension_point));
      auto& aligned = std::get<AlignedDimension>(d.kind);
      aligned.dimension_line_point = v3(k.definition_point);
      aligned.oblique_angle = k.oblique_angle;
      break;
    }
    case 23: {
      data = read_dwg_dimension_angular_3pt(r, vc);
      const auto& k = std::get<DwgAngular3PointDimensionData>(data.kind);
      d = new_dimension_entity(5);
      auto& angular = std::get<Angular3PointDimension>(d.kind);
      angular.arc_point = v3(k.definition_point);
      angular.first_point = v3(k.first_extension_point);
      angular.second_point = v3(k.second_extension_point);
      angular.vertex = v3(k.angle_vertex);
      break;
    }
    case 24: {
      data = read_dwg_dimension_angular_2line(r, vc);
      const auto& k = std::get<DwgAngular2LineDimensionData>(data.kind);
      d = new_dimension_entity(2);
      auto& angular = std::get<Angular2LineDimension>(d.kind);
      angular.arc_point = {k.arc_point[0], k.arc_point[1], 0.0};
      angular.first_line_start = v3(k.first_line_start);
      angular.first_line_end = v3(k.first_line_end);
      angular.second_line_start = v3(k.second_line_start);
      angular.second_line_end = v3(k.definition_point);
      break;
    }
    case 25:
    case 26: {
      data = read_dwg_dimension_radial(r, vc);
      const auto& k = std::get<DwgRadialDimensionData>(data.kind);
      // A radius record stores the centre (10), then the point on the curve (15); a diameter
      // record the point on the curve (15), then the far end of the diameter (10).
      if (type_code == 25) {
        d = new_dimension_radius(v3(k.first_point), v3(k.second_point));
        std::get<RadialDimension>(d.kind).leader_length = k.leader_length;
      } else {
        d = new_dimension_diameter(v3(k.first_point), v3(k.second_point));
        std::get<DiametricDimension>(d.kind).leader_length = k.leader_length;
      }
      break;
    }
    case 0xFFED: {
      data = read_dwg_large_radial_dimension(r, vc);
      const auto& k = std::get<DwgLargeRadialDimensionData>(data.kind);
      d = new_dimension_entity(9);
      auto& large = std::get<LargeRadialDimension>(d.kind);
      large.center = v3(k.definition_point);
      large.chord_point = v3(k.chord_point);
      large.leader_length = k.leader_length;
      large.jog_point = v3(k.jog_point);
      large.override_center = v3(k.override_center);
      break;
    }
    default: {
      data = read_dwg_arc_dimension(r, vc);
      const auto& k = std::get<DwgArcDimensionData>(data.kind);
      d = new_dimension_entity(8);
      auto& arc = std::get<ArcDimension>(d.kind);
      arc.arc_point = v3(k.definition_point);
      arc.first_point = v3(k.first_extension_point);
      arc.second_point = v3(k.second_extension_point);
      arc.arc_center = v3(k.arc_center);
      arc.is_partial = k.is_partial;
      arc.start_parameter = k.arc_start_angle;
      arc.end_parameter = k.arc_end_angle;
      arc.has_leader = k.has_leader;
      arc.first_leader_point = v3(k.leader_point_1);
      arc.second_leader_point = v3(k.leader_point_2);
      break;
    }
  }
  DimensionGeometry& g = dimension_geometry(d);
  convert_dimension_record(data.common, g, names);
  g.definition_point = primary_point(d);
  return d;
}

// A hatch or multi-polygon record in the model's form, then the boundary-object handles its paths
// announced, which follow in the handle stream: zeros are read and dropped. A count the handle
// stream cannot hold leaves the reader's error, and the caller keeps nothing of the record.
Hatch hatch_of(DwgMergedReader& r, DwgVersionClass vc, bool mpolygon, CadEntityCommon&& common) {
  DwgHatchData d = read_dwg_hatch(r, vc, mpolygon);
  Hatch h = new_hatch_entity();
  h.common = std::move(common);
  h.is_mpolygon = mpolygon;
  h.gradient = d.is_gradient;
  h.gradient_reserved = static_cast<std::uint32_t>(d.gradient_reserved);
  h.gradient_angle = d.gradient_angle;
  h.gradient_shift = d.gradient_shift;
  h.gradient_single_color = d.single_color_gradient;
  h.gradient_tint = d.gradient_tint;
  h.gradient_colors = convert_hatch_gradient_colors(std::move(d.gradient_colors));
  h.gradient_name = std::move(d.gradient_name);
  h.elevation = d.elevation;
  h.normal = v3(d.normal);
  h.pattern = new_hatch_pattern(d.pattern_name);
  h.pattern.lines = std::move(d.pattern_lines);
  h.pattern_angle = d.pattern_angle;
  h.pattern_scale = d.pattern_scale;
  h.pattern_double = d.pattern_double;
  h.solid_fill = d.solid_fill;
  h.associative = d.associative;
  h.hatch_style = d.hatch_style == 1 || d.hatch_style == 2 ? static_cast<std::uint8_t>(d.hatch_style) : 0;
  h.pattern_type = d.pattern_type == 0 || d.pattern_type == 2 ? static_cast<std::uint8_t>(d.pattern_type) : 1;
  h.pixel_size = d.pixel_size;
  h.seed_points = std::move(d.seed_points);
  std::vector<std::int32_t> counts;
  counts.reserve(d.paths.size());
  for (const DwgHatchPath& p : d.paths) counts.push_back(p.boundary_handle_count);
  h.boundary_paths = convert_hatch_paths(std::move(d.paths));
  if (mpolygon) {
    h.mpolygon_fill_color = d.fill_color;
    h.mpolygon_offset = {d.x_direction[0], d.x_direction[1]};
    h.degenerate_paths = convert_hatch_paths(std::move(d.mpolygon_loops));
  }
  for (std::size_t i = 0; i < h.boundary_paths.size() && i < counts.size(); ++i) {
    std::vector<Handle>& sources = h.boundary_paths[i].source_handles;
    for (std::int32_t k = 0; k < counts[i] && !r.first_stream_error(); ++k)
      if (const Handle source = r.read_handle_reference(); source != 0) sources.push_back(source);
  }
  return h;
}

// A viewport record with the handles that follow it by release. Before 2000 the record stores
// only its frame; the rest keeps the defaults until the view settings of its extended data come.
Viewport viewport_of(DwgMergedReader& r, DwgVersionClass vc, CadEntityCommon&& common) {
  const DwgViewportData d = read_dwg_viewport(r, vc);
  Viewport v = new_viewport_entity();
  v.common = std::move(common);
  v.center = v3(d.center);
  v.width = d.width;
  v.height = d.height;
  if (vc >= DwgVersionClass::AC15) {
    const auto plane = [](const std::array<double, 2>& p) { return Vector3{p[0], p[1], 0.0}; };
    v.view_target = v3(d.view_target);
    v.view_direction = v3(d.view_direction);
    v.twist_angle = d.twist_angle;
    v.view_height = d.view_height;
    v.lens_length = d.lens_length;
    v.front_clip = d.front_clip_z;
    v.back_clip = d.back_clip_z;
    v.snap_angle = d.snap_angle;
    v.view_center = plane(d.view_center);
    v.snap_base = plane(d.snap_base);
    v.snap_spacing = plane(d.snap_spacing);
    v.grid_spacing = plane(d.grid_spacing);
    v.circle_sides = static_cast<std::uint16_t>(d.circle_sides);
    v.status = split_viewport_status_flags(static_cast<std::uint32_t>(d.status_flags));
    v.style_sheet = d.style_sheet;
    v.render_mode = d.render_mode < 7 ? d.render_mode : 0;
    v.ucs_at_origin = d.ucs_at_origin;
    v.ucs_per_viewport = d.ucs_per_viewport;
    v.ucs_origin = v3(d.ucs_origin);
    v.ucs_x_axis = v3(d.ucs_x_axis);
    v.ucs_y_axis = v3(d.ucs_y_axis);
    v.elevation = d.ucs_elevation;
    v.ortho_type = static_cast<std::uint16_t>(d.ucs_ortho_type);
  }
  if (vc >= DwgVersionClass::AC18) v.shade_plot_mode = static_cast<std::uint16_t>(d.shade_plot_mode);
  if (vc >= DwgVersionClass::AC21) {
    v.grid_major = static_cast<std::uint16_t>(d.grid_major);
    v.default_lighting = d.default_lighting;
    v.lighting_type = d.default_lighting_type;
    v.brightness = d.brightness;
    v.contrast = d.contrast;
    v.ambient_color = d.ambient_color;
  }
  for (std::int32_t i = 0; i < d.frozen_layer_count && !r.first_stream_error(); ++i)
    if (const Handle layer = r.read_handle_reference(); layer != 0) v.frozen_layers.push_back(layer);
  if (vc == DwgVersionClass::AC12) {
    (void)r.read_handle_reference();
    return v;
  }
  v.clip_boundary_handle = r.read_handle_reference();
  if (vc == DwgVersionClass::AC15) (void)r.read_handle_reference();
  v.named_ucs_handle = r.read_handle_reference();
  v.base_ucs_handle = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC21) {
    v.background_handle = r.read_handle_reference();
    v.visual_style_handle = r.read_handle_reference();
    v.shade_plot_handle = r.read_handle_reference();
    v.sun_handle = r.read_handle_reference();
  }
  return v;
}

}  // namespace

bool read_dwg_entity_data(const DwgReadContext& context, std::uint16_t type_number, std::uint16_t type_code,
                          DwgMergedReader& r, CadEntityCommon common, DwgRecordBatch& batch,
                          const DwgHandleNames& names, const DwgClassMaps& classes) {
  const DwgVersionClass vc = context.version_class;
  const CadVersion version = context.version;
  const Handle handle = common.handle;
  const Handle owner = common.owner;
  // A record whose reader holds an error after its data adds nothing.
  const auto clean = [&] { return !r.first_stream_error(); };
  const auto push = [&](EntityType e) {
    if (clean()) batch.entities.push_back(std::make_shared<EntityType>(std::move(e)));
  };
  switch (type_code) {
    case 1: {
      TextEntity t = text_entity_of(read_dwg_text(r, vc), names);
      t.common = std::move(common);
      push(std::move(t));
      return true;
    }
    case 2:
    case 3: {
      const DwgAttributeData d = type_code == 2 ? read_dwg_attrib(r, vc, version) : read_dwg_attdef(r, vc, version);
      if (type_code == 2) {
        Attribute a = new_attribute_entity(d.tag, d.text.text_value);
        fill_attribute(a, d, names);
        a.common = std::move(common);
        if (clean()) batch.attributes[owner].push_back(std::move(a));
      } else {
        AttributeDefinition a = new_attribute_definition(d.tag, d.prompt, d.text.text_value);
        fill_attribute(a, d, names);
        a.common = std::move(common);
        push(std::move(a));
      }
      return true;
    }
    case 4: {
      BlockBegin b = new_block_entity(r.read_variable_text(), Vector3{});
      b.common = std::move(common);
      push(std::move(b));
      return true;
    }
    case 5: {
      BlockEnd b = new_block_end();
      b.common = std::move(common);
      push(std::move(b));
      return true;
    }
    case 6:
      if (clean()) batch.seqend_owners[owner] = handle;
      return true;
    case 7:
    case 8: {
      DwgMInsertData d;
      if (type_code == 8) d = read_dwg_minsert(r, vc);
      else d.insert = read_dwg_insert(r, vc);
      std::optional<Handle> view_rep;
      if (type_code == 7) {
        const auto dxf = classes.dxf_names.find(type_number);
        if (dxf != classes.dxf_names.end() && is_block_reference_class(dxf->second)) {
          const Handle extra = r.read_handle_reference();
          if (extra != 0) view_rep = extra;
        }
      }
      Insert e = new_insert(block_name_by_handle(names, d.insert.block_handle), v3(d.insert.insert_point));
      e.common = std::move(common);
      e.view_rep_handle = view_rep;
      e.scale = {usable_scale(d.insert.x_scale), usable_scale(d.insert.y_scale), usable_scale(d.insert.z_scale)};
      e.rotation = d.insert.rotation;
      e.normal = v3(d.insert.normal);
      if (type_code == 8) {
        e.is_multiple = true;
        e.column_count = static_cast<std::uint16_t>(d.column_count);
        e.row_count = static_cast<std::uint16_t>(d.row_count);
        e.column_spacing = d.column_spacing;
        e.row_spacing = d.row_spacing;
      }
      push(std::move(e));
      return true;
    }
    case 10: {
      const DwgVertex2dData d = read_dwg_vertex_2d(r, vc);
      Vertex2D v;
      v.location = v3(d.point);
      v.start_width = d.start_width;
      v.end_width = d.end_width;
      v.bulge = d.bulge;
      v.tangent_direction = d.tangent_direction;
      v.id = d.vertex_id;
      v.flags = d.flags;
      if (clean()) batch.vertices[owner].push_back(DwgVertexRecord{handle, type_code, v});
      return true;
    }
    case 11:
    case 12:
    case 13: {
      const DwgVertexData d = read_dwg_vertex_mesh(r);
      PolyfaceVertex v;
      v.common = std::move(common);
      v.location = v3(d.point);
      v.flags = d.flags;
      if (clean()) batch.vertices[owner].push_back(DwgVertexRecord{handle, type_code, std::move(v)});
      return true;
    }
    case 14: {
      const DwgFaceRecordData d = read_dwg_pface_face(r);
      PolyfaceFace f;
      f.common = std::move(common);
      f.indices = d.vertex_indices;
      if (clean()) batch.vertices[owner].push_back(DwgVertexRecord{handle, type_code, std::move(f)});
      return true;
    }
    case 15:
    case 16:
    case 29:
    case 30: {
      std::shared_ptr<EntityType> entity;
      DwgPolylineKind kind = DwgPolylineKind::two_d;
      std::int32_t owned = 0;
      if (type_code == 15) {
        const DwgPolyline2dData d = read_dwg_polyline_2d(r, vc);
        Polyline2D p = new_polyline_2d();
        p.common = std::move(common);
        p.flags = static_cast<std::uint16_t>(d.flags);
        p.smooth_surface = smooth_surface_of(d.curve_type);
        p.start_width = d.start_width;
        p.end_width = d.end_width;
        p.thickness = d.thickness;
        p.elevation = d.elevation;
        p.normal = v3(d.normal);
        owned = d.owned_count;
        entity = std::make_shared<EntityType>(std::move(p));
      } else if (type_code == 16) {
        const DwgPolyline3dData d = read_dwg_polyline_3d(r, vc);
        Polyline3D p = new_polyline_3d();
        p.common = std::move(common);
        p.closed = (d.closed_flags & 1) != 0;
        p.spline_fit = d.curve_flags != 0;
        p.smooth_surface = d.curve_flags == 1   ? SmoothSurfaceType::QuadraticBSpline
                           : d.curve_flags == 2 ? SmoothSurfaceType::CubicBSpline
                                                : SmoothSurfaceType::None;
        owned = d.owned_count;
        kind = DwgPolylineKind::three_d;
        entity = std::make_shared<EntityType>(std::move(p));
      } else if (type_code == 29) {
        const DwgPolylinePfaceData d = read_dwg_polyline_pface(r, vc);
        PolyfaceMesh p = new_polyface_mesh();
        p.common = std::move(common);
        owned = d.owned_count;
        kind = DwgPolylineKind::polyface;
        entity = std::make_shared<EntityType>(std::move(p));
      } else {
        const DwgPolylineMeshData d = read_dwg_polyline_mesh(r, vc);
        PolygonMesh p = new_polygon_mesh();
        p.common = std::move(common);
        p.flags = static_cast<std::uint16_t>(d.flags & (1 | 2 | 4 | 16 | 32 | 128));
        p.smooth_surface = static_cast<std::uint16_t>(smooth_surface_of(d.curve_type));
        p.m_vertex_count = static_cast<std::uint16_t>(d.m_vertex_count);
        p.n_vertex_count = static_cast<std::uint16_t>(d.n_vertex_count);
        p.m_density = static_cast<std::uint16_t>(d.m_density);
        p.n_density = static_cast<std::uint16_t>(d.n_density);
        owned = d.owned_count;
        kind = DwgPolylineKind::polygon_mesh;
        entity = std::make_shared<EntityType>(std::move(p));
      }
      std::vector<Handle> listed = owned_handles_of(r, owned);
      if (clean()) {
        batch.owned_handles[handle] = std::move(listed);
        batch.pending_polylines.push_back(DwgPendingPolyline{std::move(entity), handle, kind});
      }
      return true;
    }
    case 17: {
      const DwgArcData d = read_dwg_arc(r);
      ArcEntity e;
      e.common = std::move(common);
      e.center = v3(d.center);
      e.radius = d.radius;
      e.thickness = d.thickness;
      e.normal = v3(d.normal);
      e.start_angle = d.start_angle;
      e.end_angle = d.end_angle;
      push(std::move(e));
      return true;
    }
    case 18: {
      const DwgCircleData d = read_dwg_circle(r);
      CircleEntity e;
      e.common = std::move(common);
      e.center = v3(d.center);
      e.radius = d.radius;
      e.thickness = d.thickness;
      e.normal = v3(d.normal);
      push(std::move(e));
      return true;
    }
    case 19: {
      const DwgLineData d = read_dwg_line(r, vc);
      LineEntity e;
      e.common = std::move(common);
      e.start = v3(d.start_point);
      e.end = v3(d.end_point);
      e.thickness = d.thickness;
      e.normal = v3(d.normal);
      push(std::move(e));
      return true;
    }
    case 27: {
      const DwgPointData d = read_dwg_point(r);
      PointEntity e;
      e.common = std::move(common);
      e.location = v3(d.location);
      e.thickness = d.thickness;
      e.normal = v3(d.normal);
      e.x_axis_angle = d.x_axis_angle;
      push(std::move(e));
      return true;
    }
    case 28: {
      const DwgFaceData d = read_dwg_3dface(r, vc);
      Face3d e = new_3dface(v3(d.corners[0]), v3(d.corners[1]), v3(d.corners[2]), v3(d.corners[3]));
      e.common = std::move(common);
      e.invisible_edges = static_cast<std::uint8_t>(d.invisible_edges & 0xFF);
      push(std::move(e));
      return true;
    }
    case 31:
    case 32: {
      const DwgSolidData d = read_dwg_solid_trace(r);
      const auto corner = [&](std::size_t i) { return Vector3{d.corners[i][0], d.corners[i][1], d.elevation}; };
      Solid e = new_solid_from_corners(corner(0), corner(1), corner(2), corner(3));
      e.common = std::move(common);
      e.thickness = d.thickness;
      e.normal = v3(d.normal);
      e.is_trace = type_code == 32;
      push(std::move(e));
      return true;
    }
    case 33: {
      const DwgShapeData d = read_dwg_shape(r);
      Shape e = new_shape();
      e.common = std::move(common);
      e.insertion_point = v3(d.insert_point);
      e.size = d.size;
      e.rotation = d.rotation;
      e.width_factor = d.width_factor;
      e.oblique_angle = d.oblique_angle;
      e.thickness = d.thickness;
      e.shape_number = d.shape_number;
      e.normal = v3(d.normal);
      e.style_handle = d.style_handle;
      if (const auto style = lookup_name_by_handle(names.text_styles, d.style_handle)) e.style_name = *style;
      push(std::move(e));
      return true;
    }
    case 35: {
      const DwgEllipseData d = read_dwg_ellipse(r);
      EllipseEntity e;
      e.common = std::move(common);
      e.center = v3(d.center);
      e.major_axis = v3(d.major_axis);
      e.normal = v3(d.normal);
      e.axis_ratio = d.axis_ratio;
      e.start_parameter = d.start_parameter;
      e.end_parameter = d.end_parameter;
      push(std::move(e));
      return true;
    }
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 0xFFED:
    case 0xFFEE: {
      DimensionType d = dimension_of(type_code, r, vc, names);
      std::visit([&](auto& k) { k.common = std::move(common); }, d.kind);
      push(EntityType(std::move(d)));
      return true;
    }
    case 36:
    case 0xFFF1: {
      SplineEntity spline = spline_of(read_dwg_spline(r, version));
      if (type_code == 36) {
        spline.common = std::move(common);
        push(std::move(spline));
        return true;
      }
      // A helix is its whole spline, then its own values; a record that fails in either adds
      // nothing, never a spline without its helix.
      HelixEntity helix = new_helix_entity();
      helix.common = std::move(common);
      helix.spline = std::move(spline);
      helix.major_release = r.main.read_bit_long();
      helix.maintenance_release = r.main.read_bit_long();
      helix.axis_base_point = v3(read_3bd(r));
      helix.start_point = v3(read_3bd(r));
      helix.axis_vector = v3(read_3bd(r));
      helix.radius = r.main.read_bit_double();
      helix.turns = r.main.read_bit_double();
      helix.turn_height = r.main.read_bit_double();
      helix.handedness = r.main.read_bit() ? 1 : 0;
      const std::uint8_t constraint = r.main.read_byte();
      helix.constraint = constraint == 1 || constraint == 2 ? constraint : 0;
      push(EntityType(Boxed<HelixEntity>(std::move(helix))));
      return true;
    }
    case 40:
    case 41: {
      const DwgRayData d = read_dwg_ray(r);
      EntityType e = new_ray_xline(type_code == 41, v3(d.base_point), v3(d.direction));
      e.common_mut() = std::move(common);
      push(std::move(e));
      return true;
    }
    case 44: {
      const DwgMTextData d = read_dwg_mtext(r, vc, version);
      push(EntityType(Boxed<MText>(convert_mtext_record(d, std::move(common), names))));
      return true;
    }
    case 34:
      push(EntityType(Boxed<Viewport>(viewport_of(r, vc, std::move(common)))));
      return true;
    case 78:
    case 0xFFE4:
      push(EntityType(Boxed<Hatch>(hatch_of(r, vc, type_code == 0xFFE4, std::move(common)))));
      return true;
    case 77: {
      DwgLwPolylineData d = read_dwg_lwpolyline_record(r, vc);
      LwPolyline e;
      e.common = std::move(common);
      e.vertices = std::move(d.vertices);
      e.closed = (d.flags & 0x200) != 0;
      e.continuous_linetype = (d.flags & 0x100) != 0;
      e.constant_width = d.constant_width;
      e.elevation = d.elevation;
      e.thickness = d.thickness;
      e.normal = v3(d.normal);
      push(std::move(e));
      return true;
    }
    default: return false;
  }
}

}  // namespace dravelin
