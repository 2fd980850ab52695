#include "dravelin/src/io/dwg/entity_readers.hpp"

#include <cmath>

#include "dravelin/src/io/dwg/record_access.hpp"

namespace dravelin {

namespace {

bool before_2000(DwgVersionClass vc) { return vc == DwgVersionClass::AC12; }

}  // namespace

DwgPointData read_dwg_point(DwgMergedReader& r) {
  DwgPointData d;
  d.location = read_3bd(r);
  d.thickness = r.main.read_bit_thickness();
  d.normal = r.main.read_bit_extrusion();
  d.x_axis_angle = r.main.read_bit_double();
  return d;
}

DwgLineData read_dwg_line(DwgMergedReader& r, DwgVersionClass vc) {
  DwgLineData d;
  if (before_2000(vc)) {
    d.start_point = read_3bd(r);
    d.end_point = read_3bd(r);
  } else {
    const bool z_is_zero = r.main.read_bit();
    d.start_point.x = r.main.read_raw_double();
    d.end_point.x = read_default_double(r, d.start_point.x);
    d.start_point.y = r.main.read_raw_double();
    d.end_point.y = read_default_double(r, d.start_point.y);
    if (!z_is_zero) {
      d.start_point.z = r.main.read_raw_double();
      d.end_point.z = read_default_double(r, d.start_point.z);
    }
  }
  d.thickness = r.main.read_bit_thickness();
  d.normal = r.main.read_bit_extrusion();
  return d;
}

DwgCircleData read_dwg_circle(DwgMergedReader& r) {
  DwgCircleData d;
  d.center = read_3bd(r);
  d.radius = r.main.read_bit_double();
  d.thickness = r.main.read_bit_thickness();
  d.normal = r.main.read_bit_extrusion();
  return d;
}

DwgArcData read_dwg_arc(DwgMergedReader& r) {
  DwgArcData d;
  d.center = read_3bd(r);
  d.radius = r.main.read_bit_double();
  d.thickness = r.main.read_bit_thickness();
  d.normal = r.main.read_bit_extrusion();
  d.start_angle = r.main.read_bit_double();
  d.end_angle = r.main.read_bit_double();
  return d;
}

DwgEllipseData read_dwg_ellipse(DwgMergedReader& r) {
  DwgEllipseData d;
  d.center = read_3bd(r);
  d.major_axis = read_3bd(r);
  d.normal = read_3bd(r);  // a full point even where other kinds store an extrusion bit
  d.axis_ratio = r.main.read_bit_double();
  d.start_parameter = r.main.read_bit_double();
  d.end_parameter = r.main.read_bit_double();
  return d;
}

DwgFaceData read_dwg_3dface(DwgMergedReader& r, DwgVersionClass vc) {
  DwgFaceData d;
  if (before_2000(vc)) {
    for (auto& c : d.corners) c = read_3bd(r);
    d.invisible_edges = r.main.read_bit_short();
    return d;
  }
  const bool no_flags = r.main.read_bit();
  const bool z_is_zero = r.main.read_bit();
  d.corners[0].x = r.main.read_raw_double();
  d.corners[0].y = r.main.read_raw_double();
  if (!z_is_zero) d.corners[0].z = r.main.read_raw_double();
  for (std::size_t i = 1; i < 4; ++i) {
    const DwgPoint3& p = d.corners[i - 1];
    d.corners[i].x = read_default_double(r, p.x);
    d.corners[i].y = read_default_double(r, p.y);
    d.corners[i].z = read_default_double(r, p.z);
  }
  if (!no_flags) d.invisible_edges = r.main.read_bit_short();
  return d;
}

DwgSolidData read_dwg_solid_trace(DwgMergedReader& r) {
  DwgSolidData d;
  d.thickness = r.main.read_bit_thickness();
  d.elevation = r.main.read_bit_double();
  for (auto& c : d.corners) c = r.main.read_2raw_double();
  d.normal = r.main.read_bit_extrusion();
  return d;
}

DwgShapeData read_dwg_shape(DwgMergedReader& r) {
  DwgShapeData d;
  d.insert_point = read_3bd(r);
  d.size = r.main.read_bit_double();
  d.rotation = r.main.read_bit_double();
  d.width_factor = r.main.read_bit_double();
  d.oblique_angle = r.main.read_bit_double();
  d.thickness = r.main.read_bit_double();  // a plain bit double, not the thickness code
  d.shape_number = r.main.read_bit_short();
  d.normal = read_3bd(r);
  d.style_handle = r.read_handle_reference();
  return d;
}

DwgRayData read_dwg_ray(DwgMergedReader& r) {
  DwgRayData d;
  d.base_point = read_3bd(r);
  d.direction = read_3bd(r);
  return d;
}

DwgVertex2dData read_dwg_vertex_2d(DwgMergedReader& r, DwgVersionClass vc) {
  DwgVertex2dData d;
  d.flags = r.main.read_byte();
  d.point = read_3bd(r);
  d.start_width = r.main.read_bit_double();
  if (d.start_width < 0) {
    // A negative start width stands for both widths.
    d.start_width = d.end_width = std::fabs(d.start_width);
  } else {
    d.end_width = r.main.read_bit_double();
  }
  d.bulge = r.main.read_bit_double();
  if (vc == DwgVersionClass::AC24) d.vertex_id = r.main.read_bit_long();
  d.tangent_direction = r.main.read_bit_double();
  return d;
}

DwgVertexData read_dwg_vertex_mesh(DwgMergedReader& r) {
  DwgVertexData d;
  d.flags = r.main.read_byte();
  d.point = read_3bd(r);
  return d;
}

DwgFaceRecordData read_dwg_pface_face(DwgMergedReader& r) {
  DwgFaceRecordData d;
  for (auto& i : d.vertex_indices) i = r.main.read_bit_short();
  return d;
}

namespace {

std::int32_t owned_count_of(DwgMergedReader& r, DwgVersionClass vc) {
  return vc >= DwgVersionClass::AC18 ? r.main.read_bit_long() : 0;
}

}  // namespace

DwgPolyline2dData read_dwg_polyline_2d(DwgMergedReader& r, DwgVersionClass vc) {
  DwgPolyline2dData d;
  d.flags = r.main.read_bit_short();
  d.curve_type = r.main.read_bit_short();
  d.start_width = r.main.read_bit_double();
  d.end_width = r.main.read_bit_double();
  d.thickness = r.main.read_bit_thickness();
  d.elevation = r.main.read_bit_double();
  d.normal = r.main.read_bit_extrusion();
  d.owned_count = owned_count_of(r, vc);
  return d;
}

DwgPolyline3dData read_dwg_polyline_3d(DwgMergedReader& r, DwgVersionClass vc) {
  DwgPolyline3dData d;
  d.curve_flags = r.main.read_byte();
  d.closed_flags = r.main.read_byte();
  d.owned_count = owned_count_of(r, vc);
  return d;
}

DwgPolylineMeshData read_dwg_polyline_mesh(DwgMergedReader& r, DwgVersionClass vc) {
  DwgPolylineMeshData d;
  d.flags = r.main.read_bit_short();
  d.curve_type = r.main.read_bit_short();
  d.m_vertex_count = r.main.read_bit_short();
  d.n_vertex_count = r.main.read_bit_short();
  d.m_density = r.main.read_bit_short();
  d.n_density = r.main.read_bit_short();
  d.owned_count = owned_count_of(r, vc);
  return d;
}

DwgPolylinePfaceData read_dwg_polyline_pface(DwgMergedReader& r, DwgVersionClass vc) {
  DwgPolylinePfaceData d;
  d.vertex_count = static_cast<std::uint16_t>(r.main.read_bit_short());
  d.face_count = static_cast<std::uint16_t>(r.main.read_bit_short());
  d.owned_count = owned_count_of(r, vc);
  return d;
}

DwgInsertData read_dwg_insert(DwgMergedReader& r, DwgVersionClass vc) {
  DwgInsertData d;
  d.insert_point = read_3bd(r);
  if (before_2000(vc)) {
    d.x_scale = r.main.read_bit_double();
    d.y_scale = r.main.read_bit_double();
    d.z_scale = r.main.read_bit_double();
  } else {
    switch (r.main.read_2bits()) {
      case 0:
        d.x_scale = r.main.read_raw_double();
        d.y_scale = read_default_double(r, d.x_scale);
        d.z_scale = read_default_double(r, d.x_scale);
        break;
      case 1:
        d.x_scale = 1.0;
        d.y_scale = read_default_double(r, 1.0);
        d.z_scale = read_default_double(r, 1.0);
        break;
      case 2: d.x_scale = d.y_scale = d.z_scale = r.main.read_raw_double(); break;
      default: d.x_scale = d.y_scale = d.z_scale = 1.0; break;
    }
  }
  d.rotation = r.main.read_bit_double();
  d.normal = read_3bd(r);
  d.attributes_follow = r.main.read_bit();
  d.block_handle = r.read_handle_reference();
  return d;
}

DwgMInsertData read_dwg_minsert(DwgMergedReader& r, DwgVersionClass vc) {
  DwgMInsertData d;
  d.insert = read_dwg_insert(r, vc);
  d.column_count = r.main.read_bit_short();
  d.row_count = r.main.read_bit_short();
  d.column_spacing = r.main.read_bit_double();
  d.row_spacing = r.main.read_bit_double();
  return d;
}

DwgLwPolylineData read_dwg_lwpolyline(DwgMergedReader& r, DwgVersionClass vc, bool plain_points) {
  DwgLwPolylineData d;
  const bool plain = plain_points || before_2000(vc);
  d.flags = static_cast<std::uint16_t>(r.main.read_bit_short());
  if (d.flags & 0x0004) d.constant_width = r.main.read_bit_double();
  if (d.flags & 0x0008) d.elevation = r.main.read_bit_double();
  if (d.flags & 0x0002) d.thickness = r.main.read_bit_double();
  if (d.flags & 0x0001) d.normal = read_3bd(r);
  const std::int64_t n = r.check_item_count(r.main.read_bit_long(), plain ? 128 : 4);
  const std::int64_t bulges = d.flags & 0x0010 ? r.check_record_array_count(r.main.read_bit_long()) : 0;
  const std::int64_t ids = d.flags & 0x0400 ? r.check_record_array_count(r.main.read_bit_long()) : 0;
  const std::int64_t widths = d.flags & 0x0020 ? r.check_record_array_count(r.main.read_bit_long()) : 0;
  // Each count is bounded by the record's bits, so the sum cannot overflow.
  const std::int64_t point_bits = n == 0 ? 0 : plain ? 128 * n : 128 + 4 * (n - 1);
  (void)r.check_item_count(2 * bulges + 2 * ids + 4 * widths + point_bits, 1);
  if (bulges > n || ids > n || widths > n) r.record_first_error("LWPOLYLINE optional array exceeds vertex count");
  // After any recorded error the entity keeps its header values and no vertices; every later read
  // of the main stream gives zeros, so the loops end there.
  if (r.first_stream_error()) return d;
  d.vertices.resize(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n && !r.main.has_error(); ++i) {
    LwVertex& v = d.vertices[static_cast<std::size_t>(i)];
    if (plain || i == 0) {
      v.x = r.main.read_raw_double();
      v.y = r.main.read_raw_double();
    } else {
      const LwVertex& p = d.vertices[static_cast<std::size_t>(i - 1)];
      v.x = read_default_double(r, p.x);
      v.y = read_default_double(r, p.y);
    }
  }
  for (std::int64_t i = 0; i < bulges && !r.main.has_error(); ++i) {
    const double b = r.main.read_bit_double();
    if (i < n) d.vertices[static_cast<std::size_t>(i)].bulge = b;
  }
  for (std::int64_t i = 0; i < ids && !r.main.has_error(); ++i) {
    const std::int32_t id = r.main.read_bit_long();
    if (i < n) d.vertices[static_cast<std::size_t>(i)].id = id;
  }
  for (std::int64_t i = 0; i < widths && !r.main.has_error(); ++i) {
    const double s = r.main.read_bit_double();
    const double e = r.main.read_bit_double();
    if (i < n) {
      d.vertices[static_cast<std::size_t>(i)].start_width = s;
      d.vertices[static_cast<std::size_t>(i)].end_width = e;
    }
  }
  return d;
}

DwgSplineData read_dwg_spline(DwgMergedReader& r, CadVersion version) {
  DwgSplineData d;
  d.scenario = static_cast<std::uint32_t>(r.main.read_bit_long());
  if (version >= CadVersion::AC1027) {
    d.spline_flags = r.main.read_bit_long();
    d.knot_parameterization = r.main.read_bit_long();
    d.scenario = (d.spline_flags & 0x08) && d.knot_parameterization != 15 ? 2 : 1;
  }
  d.degree = r.main.read_bit_long();
  if (d.scenario == 1) {
    d.rational = r.main.read_bit();
    d.closed = r.main.read_bit();
    d.periodic = r.main.read_bit();
    d.knot_tolerance = r.main.read_bit_double();
    d.control_tolerance = r.main.read_bit_double();
    const std::int64_t knots = r.check_record_array_count(r.main.read_bit_long());
    const std::int64_t points = r.check_record_array_count(r.main.read_bit_long());
    const bool weighted = r.main.read_bit();
    d.knots.reserve(static_cast<std::size_t>(knots));
    for (std::int64_t i = 0; i < knots && !r.main.has_error(); ++i) d.knots.push_back(r.main.read_bit_double());
    d.control_points.reserve(static_cast<std::size_t>(points));
    if (weighted) d.weights.reserve(static_cast<std::size_t>(points));
    for (std::int64_t i = 0; i < points && !r.main.has_error(); ++i) {
      d.control_points.push_back(read_3bd(r));
      if (weighted) d.weights.push_back(r.main.read_bit_double());
    }
    return d;
  }
  d.fit_tolerance = r.main.read_bit_double();
  d.start_tangent = read_3bd(r);
  d.end_tangent = read_3bd(r);
  const std::int64_t fits = r.check_record_array_count(r.main.read_bit_long());
  d.fit_points.reserve(static_cast<std::size_t>(fits));
  for (std::int64_t i = 0; i < fits && !r.main.has_error(); ++i) d.fit_points.push_back(read_3bd(r));
  d.closed = (d.spline_flags & 0x04) != 0;
  return d;
}

DwgViewportData read_dwg_viewport(DwgMergedReader& r, DwgVersionClass vc) {
  DwgViewportData d;
  d.center = read_3bd(r);
  d.width = r.main.read_bit_double();
  d.height = r.main.read_bit_double();
  if (before_2000(vc)) return d;
  d.view_target = read_3bd(r);
  d.view_direction = read_3bd(r);
  d.twist_angle = r.main.read_bit_double();
  d.view_height = r.main.read_bit_double();
  d.lens_length = r.main.read_bit_double();
  d.front_clip_z = r.main.read_bit_double();
  d.back_clip_z = r.main.read_bit_double();
  d.snap_angle = r.main.read_bit_double();
  d.view_center = r.main.read_2raw_double();
  d.snap_base = r.main.read_2raw_double();
  d.snap_spacing = r.main.read_2raw_double();
  d.grid_spacing = r.main.read_2raw_double();
  d.circle_sides = r.main.read_bit_short();
  if (vc >= DwgVersionClass::AC21) d.grid_major = r.main.read_bit_short();
  // As many layer handles follow the record as this says.
  d.frozen_layer_count = r.read_checked_count();
  d.status_flags = r.main.read_bit_long();
  d.style_sheet = r.read_variable_text();
  d.render_mode = r.main.read_byte();
  d.ucs_at_origin = r.main.read_bit();
  d.ucs_per_viewport = r.main.read_bit();
  d.ucs_origin = read_3bd(r);
  d.ucs_x_axis = read_3bd(r);
  d.ucs_y_axis = read_3bd(r);
  d.ucs_elevation = r.main.read_bit_double();
  d.ucs_ortho_type = r.main.read_bit_short();
  if (vc >= DwgVersionClass::AC18) d.shade_plot_mode = r.main.read_bit_short();
  if (vc >= DwgVersionClass::AC21) {
    d.default_lighting = r.main.read_bit();
    d.default_lighting_type = r.main.read_byte();
    d.brightness = r.main.read_bit_double();
    d.contrast = r.main.read_bit_double();
    d.ambient_color = r.read_cmc_color_only();
  }
  return d;
}

}  // namespace dravelin
