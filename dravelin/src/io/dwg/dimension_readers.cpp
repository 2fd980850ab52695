#include "dravelin/src/io/dwg/dimension_readers.hpp"

#include "dravelin/src/io/dwg/record_access.hpp"

namespace dravelin {

DwgDimensionCommon read_dimension_common(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionCommon d;
  if (vc >= DwgVersionClass::AC24) d.version = r.main.read_byte();
  d.normal = read_3bd(r);
  const auto midpoint = r.main.read_2raw_double();
  d.text_midpoint.x = midpoint[0];
  d.text_midpoint.y = midpoint[1];
  d.text_midpoint.z = r.main.read_bit_double();
  d.dimension_flags = r.main.read_byte();
  d.user_text = r.read_variable_text();
  d.text_rotation = r.main.read_bit_double();
  d.horizontal_direction = r.main.read_bit_double();
  d.insert_scale = read_3bd(r);
  d.insert_rotation = r.main.read_bit_double();
  if (vc >= DwgVersionClass::AC15) {
    d.attachment = r.main.read_bit_short();
    d.line_spacing_style = r.main.read_bit_short();
    d.line_spacing_factor = r.main.read_bit_double();
    d.actual_measurement = r.main.read_bit_double();
  }
  if (vc >= DwgVersionClass::AC21) {
    d.spare_flag = r.main.read_bit();
    d.flip_arrow_1 = r.main.read_bit();
    d.flip_arrow_2 = r.main.read_bit();
  }
  const auto clone = r.main.read_2raw_double();
  d.clone_insert_point = {clone[0], clone[1]};
  d.style_handle = r.read_handle_reference();
  d.block_handle = r.read_handle_reference();
  return d;
}

DwgDimensionData read_dwg_dimension_ordinate(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgOrdinateDimensionData k;
  k.definition_point = read_3bd(r);
  k.feature_point = read_3bd(r);
  k.leader_end_point = read_3bd(r);
  k.is_x_type = r.main.read_byte() == 1;
  d.kind = k;
  return d;
}

DwgDimensionData read_dwg_dimension_linear(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgLinearDimensionData k;
  k.first_extension_point = read_3bd(r);
  k.second_extension_point = read_3bd(r);
  k.definition_point = read_3bd(r);
  k.oblique_angle = r.main.read_bit_double();
  k.rotation = r.main.read_bit_double();
  d.kind = k;
  return d;
}

DwgDimensionData read_dwg_dimension_aligned(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgAlignedDimensionData k;
  k.first_extension_point = read_3bd(r);
  k.second_extension_point = read_3bd(r);
  k.definition_point = read_3bd(r);
  k.oblique_angle = r.main.read_bit_double();
  d.kind = k;
  return d;
}

DwgDimensionData read_dwg_dimension_angular_3pt(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgAngular3PointDimensionData k;
  k.definition_point = read_3bd(r);
  k.first_extension_point = read_3bd(r);
  k.second_extension_point = read_3bd(r);
  k.angle_vertex = read_3bd(r);
  d.kind = k;
  return d;
}

DwgDimensionData read_dwg_dimension_angular_2line(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgAngular2LineDimensionData k;
  const auto arc = r.main.read_2raw_double();
  k.arc_point = {arc[0], arc[1]};
  k.first_line_start = read_3bd(r);
  k.first_line_end = read_3bd(r);
  k.second_line_start = read_3bd(r);
  k.definition_point = read_3bd(r);
  d.kind = k;
  return d;
}

DwgDimensionData read_dwg_dimension_radial(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgRadialDimensionData k;
  k.first_point = read_3bd(r);
  k.second_point = read_3bd(r);
  k.leader_length = r.main.read_bit_double();
  d.kind = k;
  return d;
}

DwgDimensionData read_dwg_large_radial_dimension(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgLargeRadialDimensionData k;
  k.definition_point = read_3bd(r);
  k.chord_point = read_3bd(r);
  k.leader_length = r.main.read_bit_double();
  k.jog_point = read_3bd(r);
  k.override_center = read_3bd(r);
  d.kind = k;
  return d;
}

DwgDimensionData read_dwg_arc_dimension(DwgMergedReader& r, DwgVersionClass vc) {
  DwgDimensionData d{read_dimension_common(r, vc), {}};
  DwgArcDimensionData k;
  k.definition_point = read_3bd(r);
  k.first_extension_point = read_3bd(r);
  k.second_extension_point = read_3bd(r);
  k.arc_center = read_3bd(r);
  k.is_partial = r.main.read_bit();
  k.arc_start_angle = r.main.read_bit_double();
  k.arc_end_angle = r.main.read_bit_double();
  k.has_leader = r.main.read_bit();
  k.leader_point_1 = read_3bd(r);
  k.leader_point_2 = read_3bd(r);
  d.kind = k;
  return d;
}

}  // namespace dravelin
