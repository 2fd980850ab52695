#pragma once
// The kind's own part of the geometric entity records, read after the common entity data:
// points, lines, circles, arcs, ellipses, faces, solids and traces, shapes, rays and xlines, the
// heavy polylines with their vertices, block references, light polylines, splines, viewports, and
// the raw hatch and multi-polygon records (read by hatch_readers.hpp). Each
// reader returns the values as stored; none fails: problems stay recorded in the record reader
// and the values read after them are zeros (a DD keeps its default).

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dravelin/src/entities/hatch.hpp"
#include "dravelin/src/entities/lwpolyline.hpp"
#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

struct DwgPointData {
  DwgPoint3 location;
  double thickness = 0.0;
  DwgPoint3 normal;
  double x_axis_angle = 0.0;
};
struct DwgLineData {
  DwgPoint3 start_point, end_point;
  double thickness = 0.0;
  DwgPoint3 normal;
};
struct DwgCircleData {
  DwgPoint3 center;
  double radius = 0.0;
  double thickness = 0.0;
  DwgPoint3 normal;
};
struct DwgArcData {
  DwgPoint3 center;
  double radius = 0.0;
  double thickness = 0.0;
  DwgPoint3 normal;
  double start_angle = 0.0, end_angle = 0.0;
};
struct DwgEllipseData {
  DwgPoint3 center, major_axis, normal;
  double axis_ratio = 0.0, start_parameter = 0.0, end_parameter = 0.0;
};
struct DwgFaceData {
  std::array<DwgPoint3, 4> corners{};
  std::int16_t invisible_edges = 0;
};
struct DwgSolidData {
  double thickness = 0.0;
  double elevation = 0.0;
  std::array<std::array<double, 2>, 4> corners{};
  DwgPoint3 normal;
};
struct DwgShapeData {
  DwgPoint3 insert_point;
  double size = 0.0, rotation = 0.0, width_factor = 0.0, oblique_angle = 0.0, thickness = 0.0;
  std::int16_t shape_number = 0;
  DwgPoint3 normal;
  std::uint64_t style_handle = 0;
};
struct DwgRayData {
  DwgPoint3 base_point, direction;
};

DwgPointData read_dwg_point(DwgMergedReader& r);
DwgLineData read_dwg_line(DwgMergedReader& r, DwgVersionClass vc);
DwgCircleData read_dwg_circle(DwgMergedReader& r);
DwgArcData read_dwg_arc(DwgMergedReader& r);
DwgEllipseData read_dwg_ellipse(DwgMergedReader& r);
DwgFaceData read_dwg_3dface(DwgMergedReader& r, DwgVersionClass vc);
DwgSolidData read_dwg_solid_trace(DwgMergedReader& r);
DwgShapeData read_dwg_shape(DwgMergedReader& r);
DwgRayData read_dwg_ray(DwgMergedReader& r);

// Heavy polylines and their vertex records.
struct DwgVertex2dData {
  std::uint8_t flags = 0;
  DwgPoint3 point;
  double start_width = 0.0, end_width = 0.0, bulge = 0.0;
  std::int32_t vertex_id = 0;
  double tangent_direction = 0.0;
};
struct DwgVertexData {
  std::uint8_t flags = 0;
  DwgPoint3 point;
};
struct DwgFaceRecordData {
  std::array<std::int16_t, 4> vertex_indices{};
};
struct DwgPolyline2dData {
  std::int16_t flags = 0, curve_type = 0;
  double start_width = 0.0, end_width = 0.0, thickness = 0.0, elevation = 0.0;
  DwgPoint3 normal;
  std::int32_t owned_count = 0;
};
struct DwgPolyline3dData {
  std::uint8_t curve_flags = 0, closed_flags = 0;
  std::int32_t owned_count = 0;
};
struct DwgPolylineMeshData {
  std::int16_t flags = 0, curve_type = 0, m_vertex_count = 0, n_vertex_count = 0, m_density = 0, n_density = 0;
  std::int32_t owned_count = 0;
};
struct DwgPolylinePfaceData {
  std::uint16_t vertex_count = 0, face_count = 0;
  std::int32_t owned_count = 0;
};

DwgVertex2dData read_dwg_vertex_2d(DwgMergedReader& r, DwgVersionClass vc);
DwgVertexData read_dwg_vertex_mesh(DwgMergedReader& r);
DwgFaceRecordData read_dwg_pface_face(DwgMergedReader& r);
DwgPolyline2dData read_dwg_polyline_2d(DwgMergedReader& r, DwgVersionClass vc);
DwgPolyline3dData read_dwg_polyline_3d(DwgMergedReader& r, DwgVersionClass vc);
DwgPolylineMeshData read_dwg_polyline_mesh(DwgMergedReader& r, DwgVersionClass vc);
DwgPolylinePfaceData read_dwg_polyline_pface(DwgMergedReader& r, DwgVersionClass vc);

// Block references. The attribute bookkeeping after these fields is left to the caller.
struct DwgInsertData {
  DwgPoint3 insert_point;
  double x_scale = 0.0, y_scale = 0.0, z_scale = 0.0;
  double rotation = 0.0;
  DwgPoint3 normal;
  bool attributes_follow = false;
  std::uint64_t block_handle = 0;
};
struct DwgMInsertData {
  DwgInsertData insert;
  std::int16_t column_count = 0, row_count = 0;
  double column_spacing = 0.0, row_spacing = 0.0;
};

DwgInsertData read_dwg_insert(DwgMergedReader& r, DwgVersionClass vc);
DwgMInsertData read_dwg_minsert(DwgMergedReader& r, DwgVersionClass vc);

// Light polylines: the stored flag word and optional values, and the vertices.
struct DwgLwPolylineData {
  std::uint16_t flags = 0;
  double constant_width = 0.0, elevation = 0.0, thickness = 0.0;
  DwgPoint3 normal{0.0, 0.0, 1.0};
  std::vector<LwVertex> vertices;
};

// The plain-points form (every point two raw doubles) is that of entities embedded in other records.
DwgLwPolylineData read_dwg_lwpolyline(DwgMergedReader& r, DwgVersionClass vc, bool plain_points);
inline DwgLwPolylineData read_dwg_lwpolyline_record(DwgMergedReader& r, DwgVersionClass vc) {
  return read_dwg_lwpolyline(r, vc, false);
}
inline DwgLwPolylineData read_dwg_lwpolyline_plain(DwgMergedReader& r, DwgVersionClass vc) {
  return read_dwg_lwpolyline(r, vc, true);
}

struct DwgSplineData {
  std::uint32_t scenario = 0;  // 1 control points, else fit points
  std::int32_t degree = 0;
  std::int32_t spline_flags = 0;
  std::int32_t knot_parameterization = 0;
  bool rational = false, closed = false, periodic = false;
  double knot_tolerance = 0.0, control_tolerance = 0.0, fit_tolerance = 0.0;
  DwgPoint3 start_tangent, end_tangent;
  std::vector<double> knots;
  std::vector<DwgPoint3> control_points;
  std::vector<double> weights;  // one per control point when weighted, else empty
  std::vector<DwgPoint3> fit_points;
};

DwgSplineData read_dwg_spline(DwgMergedReader& r, CadVersion version);

// What every dimension record holds before the points of its kind (read by dimension_readers.hpp).
struct DwgDimensionCommon {
  std::uint8_t version = 0;  // from 2010 on
  DwgPoint3 normal;
  DwgPoint3 text_midpoint;  // z: the elevation
  std::uint8_t dimension_flags = 0;
  std::string user_text;
  double text_rotation = 0.0, horizontal_direction = 0.0;
  DwgPoint3 insert_scale;
  double insert_rotation = 0.0;
  std::int16_t attachment = 0;  // from 2000 on
  std::int16_t line_spacing_style = 1;
  double line_spacing_factor = 1.0;
  double actual_measurement = 0.0;
  bool spare_flag = false, flip_arrow_1 = false, flip_arrow_2 = false;  // from 2007 on
  std::array<double, 2> clone_insert_point{};
  std::uint64_t style_handle = 0;
  std::uint64_t block_handle = 0;
};

// The points of each kind, in record order. The two points of a radius or diameter record are
// kept in that order; what each means is the conversion's to say.
struct DwgOrdinateDimensionData {
  DwgPoint3 definition_point, feature_point, leader_end_point;
  bool is_x_type = false;  // the type byte is 1
};
struct DwgLinearDimensionData {
  DwgPoint3 first_extension_point, second_extension_point, definition_point;
  double oblique_angle = 0.0, rotation = 0.0;
};
struct DwgAlignedDimensionData {
  DwgPoint3 first_extension_point, second_extension_point, definition_point;
  double oblique_angle = 0.0;
};
struct DwgAngular3PointDimensionData {
  DwgPoint3 definition_point, first_extension_point, second_extension_point, angle_vertex;
};
struct DwgAngular2LineDimensionData {
  std::array<double, 2> arc_point{};
  DwgPoint3 first_line_start, first_line_end, second_line_start, definition_point;
};
struct DwgRadialDimensionData {
  DwgPoint3 first_point, second_point;
  double leader_length = 0.0;
};
struct DwgLargeRadialDimensionData {
  DwgPoint3 definition_point, chord_point;
  double leader_length = 0.0;
  DwgPoint3 jog_point, override_center;
};
struct DwgArcDimensionData {
  DwgPoint3 definition_point, first_extension_point, second_extension_point, arc_center;
  bool is_partial = false;
  double arc_start_angle = 0.0, arc_end_angle = 0.0;
  bool has_leader = false;
  DwgPoint3 leader_point_1, leader_point_2;
};

struct DwgDimensionData {
  DwgDimensionCommon common;
  std::variant<DwgOrdinateDimensionData, DwgLinearDimensionData, DwgAlignedDimensionData,
               DwgAngular3PointDimensionData, DwgAngular2LineDimensionData, DwgRadialDimensionData,
               DwgLargeRadialDimensionData, DwgArcDimensionData>
      kind;
};

// One boundary path of a hatch as stored: the vertices of a polyline path, or the edges of an
// edge path (never a polyline edge), and how many boundary-object handles follow the record.
struct DwgHatchPath {
  std::uint32_t flags = 0;
  bool closed = false;
  std::vector<HatchVertex> polyline;
  std::vector<HatchEdge> edges;
  std::int32_t boundary_handle_count = 0;
};

struct DwgGradientColor {
  double value = 0.0;
  CmcColor color;
};

// HATCH and MPOLYGON share one layout; what only one of them stores keeps its default in the other.
struct DwgHatchData {
  bool is_mpolygon = false;
  std::uint16_t mpolygon_version = 0;
  // From 2004 on.
  bool is_gradient = false;
  std::int32_t gradient_reserved = 0;
  double gradient_angle = 0.0, gradient_shift = 0.0, gradient_tint = 0.0;
  bool single_color_gradient = false;
  std::vector<DwgGradientColor> gradient_colors;
  std::string gradient_name;
  double elevation = 0.0;
  DwgPoint3 normal;
  std::string pattern_name;
  bool solid_fill = false;
  bool associative = false;  // HATCH only
  std::vector<DwgHatchPath> paths;
  std::int16_t hatch_style = 0;  // HATCH only
  std::int16_t pattern_type = 0;
  // A solid fill stores none of the pattern values.
  double pattern_angle = 0.0, pattern_scale = 1.0;
  bool pattern_double = false;
  std::vector<HatchPatternLine> pattern_lines;
  double pixel_size = 0.0;            // HATCH with a derived path
  std::vector<Vector2> seed_points;   // HATCH only
  CadColor fill_color;                // MPOLYGON only
  std::array<double, 2> x_direction{};  // MPOLYGON only
  std::vector<DwgHatchPath> mpolygon_loops;
};

// The hatch part of the hatch view and scale context objects: their pattern lines, two values
// and their loops, each path converted to the model's form.
struct DwgHatchContextLoop {
  std::uint32_t flags = 0;
  bool path_absent = false;
  HatchBoundaryPath path;
};
struct DwgHatchContextData {
  std::vector<HatchPatternLine> pattern_lines;
  double value_after_lines = 0.0;
  DwgPoint3 vector_after_lines;
  std::vector<DwgHatchContextLoop> loops;
};

// A VIEWPORT record's values; before 2000 only the frame (centre, width, height) is stored, and
// what a release does not store keeps the value given here.
struct DwgViewportData {
  DwgPoint3 center;
  double width = 0.0, height = 0.0;
  DwgPoint3 view_target, view_direction;
  double twist_angle = 0.0, view_height = 0.0, lens_length = 0.0, front_clip_z = 0.0, back_clip_z = 0.0,
         snap_angle = 0.0;
  std::array<double, 2> view_center{}, snap_base{}, snap_spacing{}, grid_spacing{};
  std::int16_t circle_sides = 0;
  std::int16_t grid_major = 0;  // from 2007 on
  std::int32_t frozen_layer_count = 0;
  std::int32_t status_flags = 0;
  std::string style_sheet;
  std::uint8_t render_mode = 0;
  bool ucs_at_origin = false, ucs_per_viewport = false;
  DwgPoint3 ucs_origin, ucs_x_axis, ucs_y_axis;
  double ucs_elevation = 0.0;
  std::int16_t ucs_ortho_type = 0;
  std::int16_t shade_plot_mode = 0;  // from 2004 on
  // From 2007 on.
  bool default_lighting = false;
  std::uint8_t default_lighting_type = 0;
  double brightness = 0.0, contrast = 0.0;
  CadColor ambient_color = CadColor::by_block();
};

// The frozen-layer count is checked against what the record holds: a count it cannot hold reads
// as 0, with the message kept.
DwgViewportData read_dwg_viewport(DwgMergedReader& r, DwgVersionClass vc);

}  // namespace dravelin
