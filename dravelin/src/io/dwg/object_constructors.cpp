#include "dravelin/src/io/dwg/object_constructors.hpp"

#include <cmath>

namespace dravelin {

DictionaryVariable new_dictionary_var(std::string_view name, std::string_view value) {
  DictionaryVariable v;
  v.name = std::string(name);
  v.value = std::string(value);
  v.schema_number = 0;
  return v;
}

AnnotationScale new_scale(std::string_view name, double paper_units, double drawing_units) {
  AnnotationScale s;
  s.name = std::string(name);
  s.paper_units = paper_units;
  s.drawing_units = drawing_units;
  s.unit_scale = std::abs(paper_units - drawing_units) < 1e-10;
  return s;
}

Layout new_layout(std::string_view name) {
  Layout l;
  l.name = std::string(name);
  l.limits_min = Vector2{0.0, 0.0};
  l.limits_max = Vector2{0.0, 0.0};
  l.insertion_base = Vector3{};
  l.extents_min = Vector3{};
  l.extents_max = Vector3{12.0, 9.0, 0.0};
  l.elevation = 0.0;
  l.ucs_origin = Vector3{};
  l.ucs_x_axis = Vector3{1.0, 0.0, 0.0};
  l.ucs_y_axis = Vector3{0.0, 1.0, 0.0};
  l.layout_flags = 0;
  l.tab_order = 0;
  l.ucs_ortho_type = 0;
  return l;
}

ImageDefinition new_image_definition(std::string_view file_name) {
  ImageDefinition d;
  d.file_name = std::string(file_name);
  return d;
}

PlotSettings new_plot_settings(std::string_view page_setup_name) {
  PlotSettings p;
  p.values = PlotSettingsValues{};
  p.values.page_setup_name = std::string(page_setup_name);
  return p;
}

MLineStyle new_mline_style(std::string_view name) {
  MLineStyle m;
  m.name = std::string(name);
  m.fill_color = CadColor{CadColor::Kind::ByLayer, {}};
  m.flags = 0;
  m.start_angle = 1.5707963267948966;
  m.end_angle = 1.5707963267948966;
  return m;
}

HatchPattern new_hatch_pattern(std::string_view name) {
  HatchPattern p;
  p.name = std::string(name);
  return p;
}

}  // namespace dravelin
