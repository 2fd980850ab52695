#pragma once
// One entity of every kind that carries geometry, each with a raw record as the DWG reader
// leaves it, with values off the axes so that no transform leaves them by accident.

#include <memory>
#include <string>
#include <vector>

#include "dravelin/src/entities/entity_type.hpp"

namespace dravelin_test {

using namespace dravelin;

inline std::shared_ptr<const RawRecordCache> some_raw_record() {
  return std::make_shared<const RawRecordCache>(RawRecordCache{{0xAA, 0xBB}, 13, 0, 5});
}

struct NamedEntity {
  std::string name;
  EntityType entity;
};

inline std::vector<NamedEntity> geometric_samples() {
  const Vector3 tilted = normalized(Vector3{0.3, -0.4, 0.8});
  std::vector<NamedEntity> out;

  PointEntity point;
  point.location = {1, 2, 3};
  point.normal = tilted;
  point.x_axis_angle = 0.4;
  out.push_back({"POINT", point});

  LineEntity line;
  line.start = {1, 2, 3};
  line.end = {-4, 5, 7};
  out.push_back({"LINE", line});

  out.push_back({"RAY", new_ray_entity({1, -2, 3}, {1, 2, 2})});
  out.push_back({"XLINE", new_xline_entity({-1, 2, 0.5}, {0, 1, 1})});

  CircleEntity circle;
  circle.center = {1, 2, 3};
  circle.radius = 2.5;
  circle.normal = tilted;
  circle.thickness = 0.5;
  out.push_back({"CIRCLE", circle});

  ArcEntity arc;
  arc.center = {-1, 2, 0.5};
  arc.radius = 3;
  arc.start_angle = 0.3;
  arc.end_angle = 2.0;
  arc.normal = tilted;
  out.push_back({"ARC", arc});

  EllipseEntity ellipse;
  ellipse.center = {1, 1, 1};
  ellipse.major_axis = {3, 1, 0};
  ellipse.axis_ratio = 0.4;
  ellipse.start_parameter = 0.5;
  ellipse.end_parameter = 4.0;
  out.push_back({"ELLIPSE", ellipse});

  SimplePolyline3D simple;
  simple.vertices = {{{0, 0, 0}, 1}, {{1, 2, 3}, 0}, {{-2, 1, 4}, 0}};
  out.push_back({"simple POLYLINE", simple});

  Polyline2D p2 = new_polyline_2d();
  p2.vertices = {{.location = {1, 2, 0.5}, .bulge = 0.4}, {.location = {4, 3, 0.5}, .bulge = -0.2},
                 {.location = {2, 6, 0.5}}};
  p2.normal = tilted;
  p2.elevation = 0.5;
  out.push_back({"2D POLYLINE", p2});

  Polyline3D p3 = new_polyline_3d();
  p3.vertices = {{"0", 0, {1, 2, 3}, 32}, {"0", 0, {3, -1, 2}, 32}};
  out.push_back({"3D POLYLINE", p3});

  LwPolyline lw;
  lw.vertices = {{.x = 1, .y = 2, .bulge = 0.5}, {.x = 4, .y = 2}, {.x = 4, .y = 6, .bulge = -0.25}};
  lw.elevation = 5;
  lw.normal = tilted;
  out.push_back({"LWPOLYLINE", lw});

  TextEntity text = new_text_entity();
  text.value = "Label";
  text.insertion_point = {1, 2, 0.25};
  text.alignment_point = Vector3{4, 2, 0.25};
  text.horizontal_alignment = 2;
  text.height = 2;
  text.rotation = 0.3;
  text.normal = tilted;
  out.push_back({"TEXT", text});

  MText mtext = new_mtext_entity();
  mtext.value = "Note";
  mtext.insertion_point = {2, 3, 1};
  mtext.rotation = 0.6;
  mtext.rect_height = 4;
  out.push_back({"MTEXT", mtext});

  Solid solid = new_solid_from_corners({0, 0, 1}, {2, 0, 1}, {0, 1, 1}, {2, 1.5, 1});
  solid.normal = tilted;
  out.push_back({"SOLID", solid});

  Face3d face = new_3dface({0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 0.5});
  face.invisible_edges = 0b0101;
  out.push_back({"3DFACE", face});

  Attribute attribute = new_attribute_entity("TAG", "Value");
  attribute.insertion_point = {1, 1, 0};
  attribute.alignment_point = {3, 1, 0};
  attribute.horizontal_alignment = 1;
  attribute.rotation = 0.2;
  Insert insert = new_insert("BLK", {3, 4, 0.5});
  insert.rotation = 0.7;
  insert.scale = {1.5, 2, 1};
  insert.normal = tilted;
  insert.column_count = 2;
  insert.column_spacing = 3;
  insert.row_spacing = -2;
  insert.attributes.push_back(attribute);
  out.push_back({"INSERT", insert});

  out.push_back({"BLOCK", new_block_entity("BLK", {1, 2, 3})});

  AttributeDefinition definition = new_attribute_definition("TAG", "Value?", "x");
  definition.insertion_point = {2, 0, 1};
  definition.alignment_point = {5, 0, 1};
  definition.vertical_alignment = 3;
  definition.normal = tilted;
  MText embedded = new_text_entity_from_parts("x", {2, 0, 1});
  definition.embedded_mtext = embedded;
  out.push_back({"ATTDEF", definition});
  out.push_back({"ATTRIB", attribute});

  PolyfaceMesh polyface = new_polyface_mesh();
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 1}, Vector3{0, 1, 2}}) {
    polyface.vertices.push_back({.common = {}, .location = p, .flags = 192});
  }
  polyface.faces.push_back({.common = {}, .color = std::nullopt, .flags = 128, .indices = {1, -2, 3, 4}});
  polyface.faces.push_back({.common = {}, .color = std::nullopt, .flags = 128, .indices = {1, 3, 4, 0}});
  out.push_back({"polyface POLYLINE", polyface});

  PolygonMesh grid = new_polygon_mesh();
  grid.m_vertex_count = 2;
  grid.n_vertex_count = 2;
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 1}, Vector3{0, 1, 0}, Vector3{1, 1, 2}}) {
    grid.vertices.push_back({.common = {}, .location = p, .flags = 64});
  }
  out.push_back({"polygon mesh POLYLINE", grid});

  for (NamedEntity& n : out) n.entity.common_mut().raw_record = some_raw_record();
  return out;
}

}  // namespace dravelin_test
